// The item list of a cycle-upload subscription: names, each with an optional
// index in parentheses, separated by commas or nothing, e.g.
// "DPOS(0), DPOS(1) MPOS(0)". A line may be continued with "_" at its end.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvo {

constexpr size_t kCycleNameSize = 48;     // 47 characters and the zero
constexpr size_t kCycleNumberSize = 32;   // 31 characters and the zero
constexpr size_t kCycleIndexScan = 10241; // most characters scanned for ")"

// Reads the list a character class at a time; never looks past `length`.
class CycleList_Lexer {
 public:
  CycleList_Lexer(const char *text, size_t length) : text_(text), end_(length) {}

  // Skips blanks, tabs, carriage returns and "_"-continued line ends.
  // 0 with more text ahead, 3202 at the end, 3203 at a bare line feed,
  // 3206 without text.
  int32_t SkipSpace();
  char Peek() const { return pos_ < end_ ? text_[pos_] : '\0'; }
  void Take() { ++pos_; }
  // A name (letter or "_", then letters, digits, "_"), upper-cased into
  // `out`. 3201 when longer than 47 characters, 3203 when none starts here.
  int32_t ReadName(char out[kCycleNameSize]);
  // At "(": the number inside (0 when it cannot be read), then everything
  // through ")". 3201 for a number over 31 characters, 3203 without ")".
  int32_t ReadIndex(int32_t *out);
  int lines() const { return lines_; }
  size_t position() const { return pos_; }

 private:
  const char *text_;
  size_t end_;
  size_t pos_ = 0;
  int lines_ = 0;
};

struct CycleListItem {
  char name[kCycleNameSize];  // upper case
  int32_t index;              // 0 when the item has no index
};

// Parses a whole list into at most `capacity` items: 0 at the end of the
// text, 20037 when it holds more items, else the lexer's code.
int32_t CycleList_Parse(const char *text, size_t length, CycleListItem *items, size_t capacity,
                        size_t *count);

// The integer prefix of a number token ("-12.5" is -12), saturated to the
// 32-bit range; locale-independent.
int32_t CycleList_NumberValue(const char *token);

}  // namespace quelvo
