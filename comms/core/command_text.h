// The text channel to the controller's interpreter: command text streamed
// into its command buffer in slices that fit the buffer's free space, the
// reply text collected in pieces, and the one-request direct command.
#pragma once
#include <cstdint>

#include "link/conn_record.h"

namespace quelvo {

enum : uint16_t {
  kReqTextSlice = 2,   // a slice of command text, raw bytes
  kReqTextFree = 3,    // free bytes of the command buffer
  kReqTextDirect = 5,  // a command executed at once, reply text back
};

constexpr uint32_t kDirectTextMax = 2040;  // text and its zero byte

// The whole reply text into `reply`, zero-terminated when room is left;
// written on success, and on 20030 (a reply beyond `size` bytes) with the
// text that fitted; any other failure leaves it alone. `reply` may be null
// with `size` 0: the reply text is read and dropped.
int32_t CmdText_Execute(ConnRecord &rec, const char *text, uint32_t timeout_ms, char *reply, uint32_t size);
int32_t CmdText_ExecuteNoAck(ConnRecord &rec, const char *text, uint32_t timeout_ms);
int32_t CmdText_WaitDone(ConnRecord &rec, uint32_t timeout_ms);
int32_t CmdText_GetReceive(ConnRecord &rec, char *buffer, uint32_t size, uint32_t *length, uint8_t *finished);
// A count, not an error code: 0 when the request fails or reports no room,
// 20009 for a bad handle.
int32_t CmdText_RemainSpace(ConnRecord &rec);
int32_t CmdText_Direct(ConnRecord &rec, const char *text, char *reply, uint32_t size);

}  // namespace quelvo
