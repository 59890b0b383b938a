/* A C program built from nothing but what pkg-config says about an
 * installed quelvo: the header compiles as C, the library links and loads. */
#include <quelvo.h>
#include <stdio.h>
#include <string.h>

int main(void) {
  char version[16];
  if (QMC_GetDllVersion(version) != QMC_ERR_OK) return 1;
  if (QMC_Close((QMC_HANDLE)0) != QMC_ERR_HANDLE) return 2;
  if (QMC_GetErrcodeDescription(QMC_ERR_TOO_MANY) == NULL) return 3;
  printf("quelvo %s\n", version);
  return strchr(version, '.') ? 0 : 4;
}
