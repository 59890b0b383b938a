/*
 * Turns the text list of a cycle-upload request into items (upper-cased name, optional first
 * index, count, type) and packs element values into the bytes of a pushed block. ParseCycleList
 * drives a Lexer over the text, and ReadIndex splits a parenthesised part into at most three
 * fields that ReadFirst, ReadCount and ReadType check. CycleTypeFlags and CycleTypeWidth describe
 * each item's type in the 427 reply, and CycleBytes sizes its share of a block. PutCycleElement
 * expects that share zero-filled, because bit elements are only ever set, never cleared.
 */
#include "cycle_list.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace qmcsim {
namespace {

// A name longer than this is a syntax error.
constexpr size_t kMaxName = 47;
// Keeps a count within the 16-bit field the 427 reply carries it in.
constexpr int kMaxCount = 65535;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

struct TypeName {
  const char *name;
  CycleType type;
};
// Matched exactly, so only lower-case spellings count: "F32" is no type.
constexpr TypeName kTypes[] = {{"f64", CycleType::kF64}, {"f32", CycleType::kF32}, {"i64", CycleType::kI64},
                               {"u64", CycleType::kU64}, {"i32", CycleType::kI32}, {"u32", CycleType::kU32},
                               {"i16", CycleType::kI16}, {"u16", CycleType::kU16}, {"i8", CycleType::kI8},
                               {"u8", CycleType::kU8},   {"bit", CycleType::kBit}};

// Holds a reference to the text, which must outlive the lexer; i_ is the read position.
class Lexer {
 public:
  explicit Lexer(const std::string &text) : t_(text) {}

  // Skips blanks and "_" line continuations; false at a bare line feed.
  bool Skip() {
    while (i_ < t_.size()) {
      const char c = t_[i_];
      if (IsBlank(c)) {
        ++i_;
      } else if (c == '_' && i_ + 1 < t_.size() && (IsBlank(t_[i_ + 1]) || t_[i_ + 1] == '\n')) {
        for (++i_; i_ < t_.size() && IsBlank(t_[i_]);) ++i_;
        if (i_ < t_.size() && t_[i_] == '\n') ++i_;
      } else {
        return c != '\n';
      }
    }
    // Reaching the end is not an error; callers test End() next.
    return true;
  }
  bool End() const { return i_ >= t_.size(); }
  char Peek() const { return i_ < t_.size() ? t_[i_] : '\0'; }
  void Take() { ++i_; }
  // The longest run of characters `in` accepts (possibly empty).
  template <typename Pred>
  std::string Run(Pred in) {
    const size_t from = i_;
    while (i_ < t_.size() && in(t_[i_])) ++i_;
    return t_.substr(from, i_ - from);
  }

 private:
  const std::string &t_;
  size_t i_ = 0;
};

// A number token's integer part: "-12.5" is -12; saturated to 32 bits.
bool ReadFirst(const std::string &field, long &out) {
  // For "-12.5" the later characters pass the digit-or-dot test, the loop below stops at the dot
  // with v = 12, and out is -12. Capping v at INT_MAX + 1 lets a negative value reach INT_MIN
  // while a positive one is clamped to INT_MAX.
  if (field.empty() || !(IsDigit(field[0]) || field[0] == '-')) return false;
  for (size_t k = 1; k < field.size(); ++k)
    if (!(IsDigit(field[k]) || field[k] == '.')) return false;
  long v = 0;
  for (size_t k = field[0] == '-' ? 1 : 0; k < field.size() && IsDigit(field[k]); ++k)
    v = std::min<long>(v * 10 + (field[k] - '0'), long{INT_MAX} + 1);
  out = field[0] == '-' ? -v : std::min<long>(v, INT_MAX);
  return true;
}

bool ReadCount(const std::string &field, int &out) {
  // Five digits at most, so stoi cannot overflow; "0" and "70000" fail the range check.
  if (field.empty() || field.size() > 5) return false;
  for (char c : field)
    if (!IsDigit(c)) return false;
  out = std::stoi(field);
  return out >= 1 && out <= kMaxCount;
}

bool ReadType(const std::string &field, CycleType &out) {
  for (const TypeName &t : kTypes) {
    if (field == t.name) {
      out = t.type;
      return true;
    }
  }
  return false;
}

// "(" already taken: first [, count] [, type] ")".
bool ReadIndex(Lexer &lex, CycleItem &item) {
  std::vector<std::string> fields;
  for (;;) {
    if (!lex.Skip()) return false;
    fields.push_back(lex.Run([](char c) { return IsLetter(c) || IsDigit(c) || c == '.' || c == '-'; }));
    if (!lex.Skip()) return false;
    const char c = lex.Peek();
    lex.Take();
    if (c == ')') break;
    // A comma after the third field fails, so the list never holds more than three fields.
    if (c != ',' || fields.size() == 3) return false;
  }
  item.indexed = true;
  if (!ReadFirst(fields[0], item.first)) return false;
  for (size_t k = 1; k < fields.size(); ++k) {
    const bool last = k + 1 == fields.size();
    // The second field may be a count or, when it is the last, a type; a third must be a type.
    // "(3,u8)" keeps the default count, "(3,4,f32)" sets both, and "(3,u8,4)" fails.
    if (!(last && ReadType(fields[k], item.type)) && !(k == 1 && ReadCount(fields[k], item.count))) return false;
  }
  return true;
}

// NaN gives 0, values from 2^64 up give all ones, values from 2^63 up stay unsigned, and values
// below -2^63 give 1 << 63. The caller keeps the low bytes, so 300 stored as u8 is 0x2C.
uint64_t IntegerBits(double v) {
  if (std::isnan(v)) return 0;
  v = std::trunc(v);
  if (v >= 18446744073709551616.0) return UINT64_MAX;
  if (v >= 9223372036854775808.0) return static_cast<uint64_t>(v);
  if (v < -9223372036854775808.0) return uint64_t{1} << 63;
  return static_cast<uint64_t>(static_cast<int64_t>(v));
}

}  // namespace

CycleParse ParseCycleList(const std::string &text, std::vector<CycleItem> &items) {
  Lexer lex(text);
  for (;;) {
    if (!lex.Skip()) return CycleParse::kSyntax;
    if (lex.End()) return CycleParse::kOk;
    if (!(IsLetter(lex.Peek()) || lex.Peek() == '_')) return CycleParse::kSyntax;
    // Tested only once another name follows, so exactly kCycleMaxItems items still parse.
    if (items.size() == kCycleMaxItems) return CycleParse::kTooMany;
    CycleItem item;
    for (char c : lex.Run([](char c) { return IsLetter(c) || IsDigit(c) || c == '_'; })) item.name += Upper(c);
    if (item.name.size() > kMaxName || !lex.Skip()) return CycleParse::kSyntax;
    if (lex.Peek() == '(') {
      lex.Take();
      if (!ReadIndex(lex, item) || !lex.Skip()) return CycleParse::kSyntax;
    }
    items.push_back(item);
    // The comma is optional: "A B" gives two items, and a trailing comma is accepted.
    if (lex.Peek() == ',') lex.Take();
  }
}

uint8_t CycleTypeFlags(CycleType type) {
  switch (type) {
    case CycleType::kF64:
    // 0x80 marks floating types and 0x40 unsigned ones; every other type, bit included, gets 0.
    case CycleType::kF32: return 0x80;
    case CycleType::kU64:
    case CycleType::kU32:
    case CycleType::kU16:
    case CycleType::kU8: return 0x40;
    default: return 0;
  }
}

uint8_t CycleTypeWidth(CycleType type) {
  switch (type) {
    case CycleType::kF64:
    case CycleType::kI64:
    case CycleType::kU64: return 64;
    case CycleType::kI16:
    case CycleType::kU16: return 16;
    case CycleType::kI8:
    case CycleType::kU8: return 8;
    case CycleType::kBit: return 1;
    default: return 32;
  }
}

size_t CycleBytes(CycleType type, int count) {
  // Rounds the bits up to whole bytes: ten bits take 2 bytes, three u16 elements take 6.
  return (static_cast<size_t>(count) * CycleTypeWidth(type) + 7) / 8;
}

void PutCycleElement(CycleType type, int k, double value, uint8_t *at) {
  const size_t index = static_cast<size_t>(k);
  if (type == CycleType::kBit) {
    // Element k sets bit k % 8 of byte k / 8, so k = 10 sets bit 2 of byte 1.
    if (value != 0) at[index / 8] = static_cast<uint8_t>(at[index / 8] | (1u << (index % 8)));
    return;
  }
  const size_t bytes = CycleTypeWidth(type) / 8;
  uint64_t bits = 0;
  if (type == CycleType::kF64) {
    std::memcpy(&bits, &value, 8);
  } else if (type == CycleType::kF32) {
    // Past the float range a value travels as an infinity of its sign.
    const float inf = std::numeric_limits<float>::infinity();
    const float f = std::isfinite(value) && std::fabs(value) > FLT_MAX ? (value > 0 ? inf : -inf)
                                                                        : static_cast<float>(value);
    uint32_t word;
    std::memcpy(&word, &f, 4);
    bits = word;
  } else {
    bits = IntegerBits(value);
  }
  uint8_t *p = at + index * bytes;
  // Little-endian, low byte first.
  for (size_t b = 0; b < bytes; ++b) p[b] = static_cast<uint8_t>(bits >> (8 * b));
}

}  // namespace qmcsim
