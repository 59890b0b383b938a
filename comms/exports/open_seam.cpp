/*
 * Sends two requests by handle through Req_Blob: a command text including its ending zero, and a
 * cycle-upload disable for every channel, after marking the link's own cycle channels inactive.
 */
#include "exports/open_seam.h"

#include <cstring>

#include "core/req_core.h"
#include "link/conn_table.h"

namespace quelvo {
namespace {

constexpr uint16_t kReqDirect = 5;
constexpr uint16_t kReqCycleUp = 427;

}  // namespace

int32_t Seam_DirectCommand(QMC_HANDLE h, const char *text) {
  // The length counts the zero, so "AB" is sent as 3 bytes.
  return Req_Blob(h, kReqDirect, text, static_cast<uint32_t>(std::strlen(text) + 1));
}

int32_t Seam_CycleUpDisableAll(QMC_HANDLE h) {
  {
    ConnRef r = Conn_UseOpen(h);
    if (r)
      for (CycleChannel &c : r->cycle) c.active.store(false);
  }
  // channel 0xFF (every channel), disable, parameter 0, empty item list
  const uint8_t args[7] = {0xFF, 0, 0, 0, 0, 0, 0};
  return Req_Blob(h, kReqCycleUp, args, sizeof args);
}

}  // namespace quelvo
