/*
 * Holds the simulated controller's identity, digital points, analogue channels and per-axis words
 * behind one mutex, and turns requests into reads and writes of them. Serve builds the argument
 * reader, takes the lock and dispatches on the code, handing word requests to Word while the lock
 * is still held. The other public methods are the local side, each taking the same lock for one
 * field. Every index from a request or a caller is range-checked first: requests get
 * kStatusParamRange, setters do nothing, and getters return false or zero.
 */
#include "io_state.h"

#include "request_args.h"

namespace qmcsim {

// Construction goes through Reset, so the starting state is set in one place only.
IoState::IoState() { Reset(); }

void IoState::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  // The point vectors get their size here, so after any Reset every index below kPoints is valid.
  in_.assign(kPoints, false);
  out_.assign(kPoints, false);
  da_.fill(0);
  ad_.fill(0);
  enabled_.fill(false);
  for (int a = 0; a < kAxes; ++a) {
    // Axis 3, for example, reports 0x103.
    features_[static_cast<size_t>(a)] = 0x100 | a;  // a servo axis, numbered
    AxisState s{};
    // Byte 0 of each 17-byte state is the axis number, and the other 16 bytes start at zero.
    s[0] = static_cast<uint8_t>(a);
    states_[static_cast<size_t>(a)] = s;
  }
  test_number_ = 0;
  test_block_.clear();
}

std::optional<CommandReply> IoState::Serve(const CommandRequest &req) {
  const Args a(req.args);
  std::lock_guard<std::mutex> lock(mu_);
  CommandReply r;
  // Reads a two-byte index at `at` and returns it only when both bytes are present and it is below
  // `size`, otherwise -1. For kChannels, a value of 16 gives -1.
  auto point = [&](size_t at, int size) -> int {
    const int n = a.U16(at);
    return a.Has(at, 2) && n < size ? n : -1;
  };
  switch (req.code) {
    case 111: r.data.assign(id_.ip.begin(), id_.ip.end()); return r;
    case 112: PutLe32(r.data, static_cast<uint32_t>(id_.client_id)); return r;
    case 113: PutLe32(r.data, static_cast<uint32_t>(id_.soft_id)); return r;
    // 114, the hardware id, is the file store's: firmware packages are checked against it.
    case 115:
      PutLe32(r.data, static_cast<uint32_t>(id_.version));
      PutField(r.data, id_.version_text, 16);
      PutLe32(r.data, static_cast<uint32_t>(id_.build));
      return r;
    case 116: PutLe32(r.data, static_cast<uint32_t>(id_.error)); return r;
    case 117: {
      // The axis here is one byte, unlike the two-byte index of 119, so a value such as 200 is
      // read but then refused by the range check.
      const int axis = a.Has(6, 1) ? a.U8(6) : -1;
      if (axis < 0 || axis >= kAxes) return Refuse(kStatusParamRange);
      PutLe32(r.data, static_cast<uint32_t>(features_[static_cast<size_t>(axis)]));
      return r;
    }
    case 118: PutLe32(r.data, static_cast<uint32_t>(id_.chip_id)); return r;
    case 119: {
      const int axis = point(6, kAxes);
      if (axis < 0 || !a.Has(8, 1)) return Refuse(kStatusParamRange);
      enabled_[static_cast<size_t>(axis)] = a.U8(8) != 0;
      return r;
    }
    case 120: {
      const int n = point(6, kPoints);
      if (n < 0 || !a.Has(8, 1)) return Refuse(kStatusParamRange);
      out_[static_cast<size_t>(n)] = a.U8(8) != 0;
      return r;
    }
    case 121:
    case 122: {
      const int n = point(6, kPoints);
      if (n < 0) return Refuse(kStatusParamRange);
      r.data.push_back((req.code == 121 ? in_ : out_)[static_cast<size_t>(n)] ? 1 : 0);
      return r;
    }
    case 123:
    case 124:
    case 125: return Word(req);
    case 126: {
      // The channel follows the four-byte float: the value is at byte 6 and the channel at byte
      // 10.
      const int ch = point(10, kChannels);
      if (ch < 0) return Refuse(kStatusParamRange);
      da_[static_cast<size_t>(ch)] = a.F32(6);
      return r;
    }
    case 127:
    case 128: {
      const int ch = point(6, kChannels);
      if (ch < 0) return Refuse(kStatusParamRange);
      // 127 reads back what 126 set, and 128 reads the inputs given through SetAIn.
      PutF32(r.data, (req.code == 127 ? da_ : ad_)[static_cast<size_t>(ch)]);
      return r;
    }
    case 129: {
      const int axis = a.Has(6, 1) ? a.U8(6) : -1;
      if (axis < 0 || axis >= kAxes) return Refuse(kStatusParamRange);
      const AxisState &s = states_[static_cast<size_t>(axis)];
      r.data.assign(s.begin(), s.end());
      return r;
    }
    case 220:
      // Only a packet of exactly 30 bytes is taken.
      if (a.PacketLength() != 30) return Refuse(kStatusParamRange);
      test_number_ = a.I32(6);
      // The arguments from byte 4 on are kept, and SoftwareTest returns them with the number.
      test_block_.assign(req.args.begin() + 4, req.args.end());
      return r;
    // Unknown codes get no reply at all, unlike bad arguments, which get a refusal.
    default: return std::nullopt;
  }
}

// Caller holds mu_.
CommandReply IoState::Word(const CommandRequest &req) {
  const Args a(req.args);
  // Only 123 carries the word itself (at byte 10), hence its longer packet.
  const size_t need = req.code == 123 ? 14 : 10;
  const int first = a.U16(6), last = a.U16(8);
  // Refuses reversed ranges, ranges over 32 points and ranges past the last point. With first 10,
  // last 41 spans 32 points and passes, while last 42 is refused.
  if (a.PacketLength() != need || last < first || last - first >= 32 || last >= kPoints)
    return Refuse(kStatusParamRange);
  std::vector<bool> &bits = req.code == 124 ? in_ : out_;
  CommandReply r;
  if (req.code == 123) {
    const uint32_t word = static_cast<uint32_t>(a.I32(10));
    // Bit i of the word goes to point first+i. With first 8, last 10 and word 0b101, points 8 and
    // 10 go on and point 9 goes off.
    for (int p = first; p <= last; ++p) bits[static_cast<size_t>(p)] = (word >> (p - first)) & 1u;
    return r;
  }
  uint32_t word = 0;
  for (int p = first; p <= last; ++p)
    if (bits[static_cast<size_t>(p)]) word |= 1u << (p - first);
  PutLe32(r.data, word);
  return r;
}

void IoState::SetIdentity(const Identity &id) {
  std::lock_guard<std::mutex> lock(mu_);
  id_ = id;
}
Identity IoState::GetIdentity() const {
  std::lock_guard<std::mutex> lock(mu_);
  return id_;
}
void IoState::SetInput(int point, bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  if (point >= 0 && point < kPoints) in_[static_cast<size_t>(point)] = on;
}
bool IoState::Output(int point) const {
  std::lock_guard<std::mutex> lock(mu_);
  return point >= 0 && point < kPoints && out_[static_cast<size_t>(point)];
}
void IoState::SetAIn(int channel, float v) {
  std::lock_guard<std::mutex> lock(mu_);
  if (channel >= 0 && channel < kChannels) ad_[static_cast<size_t>(channel)] = v;
}
float IoState::DaOut(int channel) const {
  std::lock_guard<std::mutex> lock(mu_);
  return channel >= 0 && channel < kChannels ? da_[static_cast<size_t>(channel)] : 0.0f;
}
void IoState::SetAxisFeatures(int axis, int32_t word) {
  std::lock_guard<std::mutex> lock(mu_);
  if (axis >= 0 && axis < kAxes) features_[static_cast<size_t>(axis)] = word;
}
bool IoState::AxisEnabled(int axis) const {
  std::lock_guard<std::mutex> lock(mu_);
  return axis >= 0 && axis < kAxes && enabled_[static_cast<size_t>(axis)];
}
void IoState::SetAxisState(int axis, const AxisState &state) {
  std::lock_guard<std::mutex> lock(mu_);
  if (axis >= 0 && axis < kAxes) states_[static_cast<size_t>(axis)] = state;
}
// Both are returned by value, so the caller holds copies after the lock is released.
std::pair<int32_t, std::vector<uint8_t>> IoState::SoftwareTest() const {
  std::lock_guard<std::mutex> lock(mu_);
  return {test_number_, test_block_};
}

}  // namespace qmcsim
