/*
 * Writes frames in RTU or Modbus TCP framing and cuts received bytes back into frames. FrameReader
 * keeps unparsed bytes in buf_ across Feed calls. For RTU it hunts for frames by length and CRC
 * and counts dropped bytes in skipped_. For TCP it trusts the MBAP length field.
 */
#include "wire.h"

#include <cstdint>

#include "link/crc16.h"

namespace qmcsim {

void PutLe16(std::vector<uint8_t> &v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}

void PutLe32(std::vector<uint8_t> &v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

void PutBe16(std::vector<uint8_t> &v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}

std::vector<uint8_t> EncodeFrame(Framing framing, const Frame &frame) {
  std::vector<uint8_t> out;
  EncodeFrameInto(framing, frame, out);
  return out;
}

void EncodeFrameInto(Framing framing, const Frame &frame, std::vector<uint8_t> &out) {
  out.clear();
  out.reserve(frame.data.size() + 8);
  if (framing == Framing::kTcp) {
    PutBe16(out, frame.transaction);
    PutBe16(out, 0);
    // The MBAP length counts unit and function plus data, so 3 data bytes give 5.
    PutBe16(out, static_cast<uint16_t>(frame.data.size() + 2));
  }
  out.push_back(frame.unit);
  out.push_back(frame.function);
  out.insert(out.end(), frame.data.begin(), frame.data.end());
  if (framing == Framing::kRtu) {
    // The CRC covers unit, function and data and is sent low byte first.
    uint16_t crc = quelvo::Crc16Modbus(out.data(), out.size());
    out.push_back(static_cast<uint8_t>(crc));
    out.push_back(static_cast<uint8_t>(crc >> 8));
  }
}

FrameReader::FrameReader(Framing framing, uint8_t unit) : framing_(framing), unit_(unit) {}

bool FrameReader::Feed(const uint8_t *bytes, size_t n, std::vector<Frame> &out) {
  if (framing_ == Framing::kTcp) {
    buf_.insert(buf_.end(), bytes, bytes + n);
    return ParseTcp(out);
  }
  // A frame is never spread over seconds: what is left over is a fragment.
  const auto now = std::chrono::steady_clock::now();
  // Leftover bytes older than 2 s are dropped and counted as skipped before the new bytes are
  // appended.
  if (!buf_.empty() && now - last_rx_ >= std::chrono::milliseconds(2000)) {
    skipped_ += buf_.size();
    buf_.clear();
  }
  last_rx_ = now;
  buf_.insert(buf_.end(), bytes, bytes + n);
  ParseRtu(out);
  return true;
}

size_t FrameReader::RtuLength(size_t at) const {
  const size_t have = buf_.size() - at;
  const uint8_t *b = buf_.data() + at;
  if (have == 0) return 0;
  if (!AcceptsUnit(b[0])) return SIZE_MAX;
  if (have < 2) return 0;
  switch (b[1]) {
    // These are fixed-length requests: unit, function, two 2-byte fields and the CRC.
    case 1: case 2: case 3: case 4: case kFnWriteCoil: case kFnWriteRegister:
      return 8;
    case kFnWriteCoils: case kFnWriteRegisters:
      // The byte count sits at offset 6, after unit, function, address and quantity. A count of 4
      // gives 7 + 4 + 2 = 13 bytes.
      return have < 7 ? 0 : 9u + b[6];
    case kFnCommand: {
      if (have < 4) return 0;
      size_t p = Le16(b + 2);
      // The command packet's own length field includes its 6-byte header, and unit, function and
      // CRC add 4. A packet of length 9 makes a 13-byte frame.
      if (p < 6 || p + 4 > kMaxFrame) return SIZE_MAX;
      return p + 4;
    }
    default:
      return SIZE_MAX;
  }
}

void FrameReader::ParseRtu(std::vector<Frame> &out) {
  size_t at = 0;
  for (;;) {
    size_t len = RtuLength(at);
    // A need for more bytes stops the scan. A SIZE_MAX start is not waited for but skipped below.
    if (len == 0 || (len != SIZE_MAX && buf_.size() - at < len)) break;
    const uint8_t *b = buf_.data() + at;
    uint16_t crc = len == SIZE_MAX ? 0 : quelvo::Crc16Modbus(b, len - 2);
    if (len == SIZE_MAX || b[len - 2] != static_cast<uint8_t>(crc) || b[len - 1] != static_cast<uint8_t>(crc >> 8)) {
      ++skipped_;  // not a frame start: hunt from the next byte
      ++at;
      continue;
    }
    Frame f;
    f.unit = b[0];
    f.function = b[1];
    f.data.assign(b + 2, b + len - 2);
    out.push_back(std::move(f));
    at += len;
  }
  // Only the consumed prefix is removed, so an incomplete frame at the end waits for the next
  // Feed.
  buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(at));
}

bool FrameReader::ParseTcp(std::vector<Frame> &out) {
  size_t pos = 0;
  while (buf_.size() - pos >= 6) {
    const uint8_t *h = buf_.data() + pos;
    size_t len = Be16(h + 4);  // unit, function and data
    // A bad length returns false with buf_ untouched, since no later byte can be known to start a
    // header.
    if (len < 2 || len + 6 > kMaxFrame) return false;
    if (buf_.size() - pos < len + 6) break;
    Frame f;
    f.transaction = Be16(h);
    f.unit = h[6];
    f.function = h[7];
    f.data.assign(h + 8, h + 6 + len);
    out.push_back(std::move(f));
    pos += len + 6;
  }
  buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos));
  return true;
}

}  // namespace qmcsim
