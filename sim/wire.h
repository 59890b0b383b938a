// Byte-level reading and writing of the controller's wire format, as the
// controller (the slave) sees it: requests arrive, replies and pushes leave.
// This is a reading of the framing of its own, kept apart from the library's
// engine on purpose, so that a misreading on either side shows up in tests.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qmcsim {

enum class Framing { kRtu, kTcp };

constexpr uint8_t kFnReadCoils = 1;
constexpr uint8_t kFnReadRegisters = 3;
constexpr uint8_t kFnWriteCoil = 5;
constexpr uint8_t kFnWriteRegister = 6;
constexpr uint8_t kFnWriteCoils = 15;
constexpr uint8_t kFnWriteRegisters = 16;
constexpr uint8_t kFnCommand = 72;  // carries one command packet and its reply
constexpr uint8_t kFnPush = 73;     // packets the controller sends unasked
constexpr uint8_t kBroadcastUnit = 254;
constexpr size_t kMaxFrame = 2048;  // what the master's receive buffer holds

// Little-endian fields of the command packets, big-endian Modbus fields.
inline uint16_t Le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t Be16(const uint8_t *p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
void PutLe16(std::vector<uint8_t> &v, uint16_t x);
void PutLe32(std::vector<uint8_t> &v, uint32_t x);
void PutBe16(std::vector<uint8_t> &v, uint16_t x);

// One frame without its framing: MBAP header or CRC removed.
struct Frame {
  uint16_t transaction = 0;  // Modbus TCP only: echoed in the reply
  uint8_t unit = 0;
  uint8_t function = 0;
  std::vector<uint8_t> data;  // the bytes after the function byte
};

// The bytes of one frame on the wire: RTU with its CRC (low byte first), or
// Modbus TCP with its 6-byte MBAP header.
std::vector<uint8_t> EncodeFrame(Framing framing, const Frame &frame);
// The same into `out` (its old contents replaced, its room reused).
void EncodeFrameInto(Framing framing, const Frame &frame, std::vector<uint8_t> &out);

// Cuts a received byte stream into request frames.
//  RTU: hunts for a frame start (a unit byte it accepts, a function it knows,
//  a length that fits, a CRC that checks), skipping one byte at a time
//  otherwise; bytes after 2 s of silence start afresh.
//  TCP: takes the MBAP length field; a length that cannot be a frame
//  means the stream cannot be resynchronised and Feed returns false.
class FrameReader {
 public:
  FrameReader(Framing framing, uint8_t unit);
  bool Feed(const uint8_t *bytes, size_t n, std::vector<Frame> &out);
  size_t Pending() const { return buf_.size(); }
  uint64_t Skipped() const { return skipped_; }  // bytes dropped while hunting (RTU)

 private:
  bool AcceptsUnit(uint8_t u) const { return u == unit_ || u == kBroadcastUnit; }
  // Length of the RTU frame at the start of the buffer: 0 = need more bytes,
  // SIZE_MAX = no frame can start here.
  size_t RtuLength(size_t at) const;
  void ParseRtu(std::vector<Frame> &out);
  bool ParseTcp(std::vector<Frame> &out);

  Framing framing_;
  uint8_t unit_;
  std::vector<uint8_t> buf_;
  uint64_t skipped_ = 0;
  std::chrono::steady_clock::time_point last_rx_{};
};

}  // namespace qmcsim
