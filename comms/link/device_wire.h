// How a device call crosses from the library to a device served by another
// process: one Unix stream socket per opened device, a fixed head each way,
// descriptors (the shared area's memfd, an event's eventfd) beside the head
// as SCM_RIGHTS. Both sides read heads only through the parsers below, which
// refuse anything out of bounds.
//
//   request: u32 op, u32 code (event number for kEvent), u32 input length,
//            u32 output capacity, then the input bytes
//   reply:   u32 result (0 done, 1 failed), u32 output length, u64 value
//            (the area size for kMap), then the output bytes
//
// All little-endian.
#pragma once
#include <sys/types.h>

#include <cstdint>

namespace quelvo {

enum class DeviceOp : uint32_t { kCall = 1, kMap = 2, kEvent = 3 };

constexpr uint32_t kDeviceWireHead = 16;

struct DeviceRequestHead {
  DeviceOp op = DeviceOp::kCall;
  uint32_t code = 0;
  uint32_t in_len = 0;
  uint32_t out_cap = 0;
};

struct DeviceReplyHead {
  bool ok = false;
  uint32_t out_len = 0;
  uint64_t value = 0;
};

void DeviceWire_PutRequest(const DeviceRequestHead &h, uint8_t out[kDeviceWireHead]);
void DeviceWire_PutReply(const DeviceReplyHead &h, uint8_t out[kDeviceWireHead]);
// False for an unknown op or lengths above kDeviceMaxCallBytes.
bool DeviceWire_ParseRequest(const uint8_t in[kDeviceWireHead], DeviceRequestHead *out);
// False for an unknown result or an output longer than `out_cap`.
bool DeviceWire_ParseReply(const uint8_t in[kDeviceWireHead], uint32_t out_cap, DeviceReplyHead *out);

// Socket helpers both sides use. Each returns false on an error, a closed
// peer or (for the bounded forms) the time running out.
bool DeviceWire_SendAll(int fd, const uint8_t *p, uint32_t n, int passed_fd, int timeout_ms);
bool DeviceWire_RecvAll(int fd, uint8_t *p, uint32_t n, int *passed_fd, int timeout_ms);
// What one receive finds now, at most `n` bytes, without waiting: the count,
// 0 when the peer closed, -1 with errno set (EAGAIN: nothing yet). A
// descriptor beside the bytes goes to *passed_fd while that is -1 and is
// closed otherwise.
ssize_t DeviceWire_RecvSome(int fd, uint8_t *p, uint32_t n, int *passed_fd);

}  // namespace quelvo
