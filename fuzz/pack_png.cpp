// The PNG reader of the picture converter, from any bytes.
#include "pack_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::CheckPicture("png", data, size);
  return 0;
}
