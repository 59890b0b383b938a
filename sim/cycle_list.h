// The item list of a cycle-upload subscription (request 427) as this
// controller reads it:
//   list  = item { [","] item }      a comma after the last item is allowed
//   item  = name [ "(" first [ "," count ] [ "," type ] ")" ]
//   name  = a letter or "_", then letters, digits and "_"; at most 47
//   first = a digit or "-", then digits and "."; its integer part counts
//   count = elements from `first` on (1 to 65535, default 1)
//   type  = f64 f32 i64 u64 i32 u32 i16 u16 i8 u8 bit: how the elements
//           travel (default: f64 for a named global, else f32)
// Blanks, tabs and carriage returns may stand between tokens; "_" followed
// by a blank, tab, carriage return or line feed continues the list on the
// next line; any other line feed is an error.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qmcsim {

enum class CycleType : uint8_t { kDefault, kF64, kF32, kI64, kU64, kI32, kU32, kI16, kU16, kI8, kU8, kBit };

struct CycleItem {
  std::string name;  // upper case
  bool indexed = false;  // "(...)" followed the name
  long first = 0;
  int count = 1;
  CycleType type = CycleType::kDefault;
};

constexpr size_t kCycleMaxItems = 32;

enum class CycleParse { kOk, kSyntax, kTooMany };

// Appends the items of `text` (on a failure, those read before it).
CycleParse ParseCycleList(const std::string &text, std::vector<CycleItem> &items);

// The type flags and element width the enable reply gives for a type (not
// kDefault): bit 7 floating point, bit 6 unsigned; width 1 for a bit.
uint8_t CycleTypeFlags(CycleType type);
uint8_t CycleTypeWidth(CycleType type);
// Bytes `count` elements of `type` take in a block.
size_t CycleBytes(CycleType type, int count);
// Writes element `k` of an item holding `value` into its block bytes
// (`at` points at the item's first byte): integers are truncated and wrap
// to their width, as a C conversion through a 64-bit integer does (NaN
// gives 0); a bit is set for any value but 0.
void PutCycleElement(CycleType type, int k, double value, uint8_t *at);

}  // namespace qmcsim
