// Reads a fuzz input as a little script: bytes, words and byte strings taken
// from the front, each a plain function of the input so a crash replays
// exactly. Past the end every read gives zeros, so any input is a script.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;

class FuzzInput {
 public:
  FuzzInput(const uint8_t *data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t Word() {
    const uint16_t lo = Byte();
    return static_cast<uint16_t>(lo | (Byte() << 8));
  }
  uint32_t Long() {
    const uint32_t lo = Word();
    return lo | (static_cast<uint32_t>(Word()) << 16);
  }
  Bytes Take(size_t n) {
    if (n > size_ - pos_) n = size_ - pos_;
    Bytes out(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return out;
  }
  Bytes Rest() { return Take(size_ - pos_); }

  // Hands `bytes` on in pieces of 1 to 64 bytes whose sizes the input picks
  // (all that is left at once when it runs out). Each piece is a buffer of
  // its own, so the sanitizer sees any read past a piece.
  template <typename Sink>
  void Chunked(const Bytes &bytes, Sink sink) {
    size_t at = 0;
    while (at < bytes.size()) {
      size_t n = empty() ? bytes.size() - at : Byte() % 64 + 1u;
      if (n > bytes.size() - at) n = bytes.size() - at;
      const Bytes piece(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
      sink(piece.data(), piece.size());
      at += n;
    }
  }

 private:
  const uint8_t *data_;
  size_t size_;
  size_t pos_ = 0;
};

// The whole input as a zero-terminated text (it may hold zeros of its own).
inline std::string AsText(const uint8_t *data, size_t size) {
  return std::string(reinterpret_cast<const char *>(data), size);
}

}  // namespace fuzz
