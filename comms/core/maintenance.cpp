/*
 * Sends the MAC address requests: setting passes the text with its zero byte as one blob, and
 * getting copies the reply's bytes into the caller's 14-byte buffer.
 */
#include "core/maintenance.h"

#include <cstring>

#include "base/errors.h"
#include "core/req_core.h"
#include "link/conn_table.h"

namespace quelvo {

int32_t Maint_SetMac(ConnRecord &rec, const char *mac) {
  if (!mac) return err::kArgument;
  const size_t n = strnlen(mac, kReqAreaSize);
  // The text plus its zero byte must fit the request area after its header.
  if (n + 1 > kReqAreaSize - kReqHeader) return err::kArgument;
  return Req_Blob(rec, kReqSetMac, mac, static_cast<uint32_t>(n + 1));
}

int32_t Maint_GetMac(ConnRecord &rec, char *mac14) {
  if (!mac14) return err::kArgument;
  char got[kMacTextSize];
  uint16_t n = 0;
  const int32_t rc = Req_GetData(rec, kReqGetMac, got, kMacTextSize, &n);
  if (rc != err::kOk) return rc;
  std::memcpy(mac14, got, n);
  // A reply of exactly 14 bytes fills mac14 and leaves it unterminated.
  if (n < kMacTextSize) mac14[n] = '\0';
  return err::kOk;
}

}  // namespace quelvo
