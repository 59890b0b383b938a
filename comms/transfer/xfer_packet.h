// Little-endian fields of the transfer packets, and the exchange every step
// of a transfer makes: a transport error or the reply's status.
#pragma once
#include <cstdint>
#include <cstring>

#include "base/errors.h"
#include "base/le_bytes.h"
#include "core/req_core.h"
#include "link/conn_transact.h"

namespace quelvo {

// Writes `name` (or one zero byte for none) with its zero at `at`; returns
// the packet length it ends at.
inline uint32_t Xfer_PutName(CommandPacket &p, uint32_t at, const char *name) {
  const size_t n = name ? std::strlen(name) : 0;
  if (n) std::memcpy(p.bytes + at, name, n);
  p.bytes[at + n] = 0;
  return static_cast<uint32_t>(at + n + 1);
}

inline int32_t Xfer_Exchange(ConnRecord &rec, const CommandPacket &p, ReplyPacket &r) {
  const int32_t rc = Conn_Transact(rec, p.bytes, r.bytes);
  return rc != 0 ? rc : r.Status();
}

// The controller's state of an interrupted transfer (request 148).
struct XferResumeState {
  uint32_t held = 0;    // bytes it took
  uint32_t total = 0;
  uint32_t code = 0;
  uint16_t stream = 0;  // the RAM download's stream value
  uint16_t last = 0;    // last chunk taken; 0xFFFF: none to go on from
};

// 20009 when the link closed; 213 for any other failure (a short reply too).
inline int32_t Xfer_ReadResumeState(ConnRecord &rec, XferResumeState &out) {
  uint8_t state[kReqExtSpecSize];
  const int32_t rc = Req_QueryExtSpec(rec, state);
  if (rc == err::kHandle) return rc;
  if (rc != err::kOk) return err::kTransferResume;
  out.held = GetLe32(state + 10);
  out.total = GetLe32(state + 14);
  out.code = GetLe32(state + 18);
  out.stream = GetLe16(state + 22);
  out.last = GetLe16(state + 26);
  return err::kOk;
}

// Chunk numbers run 1 ... 0xFFFE, then 1 again.
inline uint16_t Xfer_NextChunk(uint16_t counter) {
  return counter + 1u >= 0xFFFFu ? 1 : static_cast<uint16_t>(counter + 1u);
}

}  // namespace quelvo
