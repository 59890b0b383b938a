// Reading the arguments of a command packet and building reply data, for the
// request families served outside the controller core. Every read is checked
// against the packet's length: a short packet is answered, never overrun.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "controller.h"
#include "wire.h"

namespace qmcsim {

class Args {
 public:
  // `args` are the packet bytes after its 6-byte head; offsets below are
  // packet offsets, as the requests are described.
  explicit Args(const std::vector<uint8_t> &args) : a_(args) {}
  size_t PacketLength() const { return a_.size() + 6; }
  bool Has(size_t packet_offset, size_t n) const { return packet_offset >= 6 && packet_offset - 6 + n <= a_.size(); }
  uint8_t U8(size_t at) const { return Has(at, 1) ? a_[at - 6] : 0; }
  uint16_t U16(size_t at) const { return Has(at, 2) ? Le16(&a_[at - 6]) : 0; }
  int16_t I16(size_t at) const { return static_cast<int16_t>(U16(at)); }
  int32_t I32(size_t at) const { return Has(at, 4) ? static_cast<int32_t>(Le32(&a_[at - 6])) : 0; }
  float F32(size_t at) const {
    uint32_t bits = static_cast<uint32_t>(I32(at));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  // A zero-terminated text from `at` that ends exactly at the packet's end;
  // false when it is missing, unterminated or followed by more bytes.
  bool Text(size_t at, std::string *out) const {
    if (!Has(at, 1) || a_.back() != 0) return false;
    out->assign(a_.begin() + static_cast<std::ptrdiff_t>(at - 6), a_.end() - 1);
    return out->find('\0') == std::string::npos;
  }

 private:
  const std::vector<uint8_t> &a_;
};

inline void PutF32(std::vector<uint8_t> &v, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutLe32(v, bits);
}

// A fixed-size text field: the text cut or padded with zero bytes.
inline void PutField(std::vector<uint8_t> &v, const std::string &text, size_t size) {
  for (size_t i = 0; i < size; ++i) v.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

inline CommandReply Refuse(uint32_t status) { return CommandReply{true, status, {}}; }
inline CommandReply Done() { return CommandReply{}; }

}  // namespace qmcsim
