/*
 * Tokenises a cycle-upload item list. The lexer advances an offset through a text bounded by its
 * length, and CycleList_Parse drives it: skip space, read a name, optionally read an index in
 * parentheses, then accept one comma. Blanks and underscore-continued lines are skipped between
 * tokens, but a bare line feed is an error. Each parse failure goes through Refused, which traces
 * it with the offset reached; items read before the failure stay counted.
 */
#include "core/cycle_list.h"

#include <climits>

#include "base/errors.h"
#include "base/trace.h"

namespace quelvo {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

int32_t Refused(const CycleList_Lexer &lex, int32_t rc) {
  const char *what = rc == err::kWordTooLong    ? "a name or number too long"
                     : rc == err::kTooManyItems ? "one item too many"
                     : rc == err::kNullArgument ? "no text"
                                                : "a character that cannot stand there";
  return Trace_Fail(rc, "item list", nullptr, "%s at offset %zu", what, lex.position());
}

}  // namespace

int32_t CycleList_NumberValue(const char *token) {
  const bool negative = *token == '-';
  if (negative) ++token;
  long long v = 0;
  for (; IsDigit(*token); ++token) {
    v = v * 10 + (*token - '0');
    // Held at INT_MAX + 1 after each digit, so no run of digits overflows. That value becomes
    // INT_MIN when negated and is cut to INT_MAX otherwise: "-99999999999" gives INT_MIN,
    // "99999999999" gives INT_MAX. A lone "-" gives 0.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  return static_cast<int32_t>(v);
}

int32_t CycleList_Lexer::SkipSpace() {
  if (!text_) return err::kNullArgument;
  while (pos_ < end_) {
    const char c = text_[pos_];
    if (IsBlank(c)) {
      ++pos_;
    } else if (c == '_' && pos_ + 1 < end_ && (IsBlank(text_[pos_ + 1]) || text_[pos_ + 1] == '\n')) {
      ++pos_;  // continuation: the rest of this line is blank, the list goes on below
      while (pos_ < end_ && IsBlank(text_[pos_])) ++pos_;
      // Only one line feed is taken, so an empty line right after the continuation meets a bare
      // line feed and fails.
      if (pos_ < end_ && text_[pos_] == '\n') {
        ++pos_;
        ++lines_;
      }
    } else if (c == '\n') {
      return err::kBadChar;
    } else {
      return err::kOk;
    }
  }
  return err::kTextEnd;
}

int32_t CycleList_Lexer::ReadName(char out[kCycleNameSize]) {
  if (!text_) return err::kNullArgument;
  if (pos_ >= end_ || !(IsLetter(text_[pos_]) || text_[pos_] == '_')) return err::kBadChar;
  size_t n = 0;
  while (pos_ < end_ && IsNameChar(text_[pos_])) {
    // Stops one short so the zero fits: 47 characters pass, and a 48th is refused.
    if (n + 1 >= kCycleNameSize) return err::kWordTooLong;
    out[n++] = Upper(text_[pos_++]);
  }
  out[n] = '\0';
  return err::kOk;
}

int32_t CycleList_Lexer::ReadIndex(int32_t *out) {
  if (!text_) return err::kNullArgument;
  if (Peek() != '(') return err::kBadChar;
  ++pos_;
  while (pos_ < end_ && IsBlank(text_[pos_])) ++pos_;
  int32_t value = 0;
  // A minus or digit starts the number, which goes on with digits and dots; anything else here
  // leaves the index 0.
  if (pos_ < end_ && (IsDigit(text_[pos_]) || text_[pos_] == '-')) {
    char number[kCycleNumberSize];
    size_t n = 0;
    do {
      if (n + 1 >= kCycleNumberSize) return err::kWordTooLong;
      number[n++] = text_[pos_++];
    } while (pos_ < end_ && (IsDigit(text_[pos_]) || text_[pos_] == '.'));
    number[n] = '\0';
    value = CycleList_NumberValue(number);
  }
  // Whatever else stands before ")" is passed over; an unclosed "(" is an error.
  for (size_t scanned = 0; pos_ < end_ && scanned < kCycleIndexScan; ++pos_, ++scanned) {
    if (text_[pos_] == ')') {
      ++pos_;
      *out = value;
      return err::kOk;
    }
  }
  return err::kBadChar;
}

int32_t CycleList_Parse(const char *text, size_t length, CycleListItem *items, size_t capacity,
                        size_t *count) {
  CycleList_Lexer lex(text, length);
  *count = 0;
  for (;;) {
    int32_t rc = lex.SkipSpace();
    // The text ending where an item could start ends the list, so an empty text, or one ending in
    // a comma, succeeds.
    if (rc == err::kTextEnd) return err::kOk;
    if (rc != err::kOk) return Refused(lex, rc);
    // Checked before an item is read, so exactly `capacity` items succeed and only one more is
    // refused.
    if (*count == capacity) return Refused(lex, err::kTooManyItems);
    CycleListItem &item = items[*count];
    item.index = 0;
    if ((rc = lex.ReadName(item.name)) != err::kOk) return Refused(lex, rc);
    rc = lex.SkipSpace();
    if (rc == err::kOk && lex.Peek() == '(') {
      if ((rc = lex.ReadIndex(&item.index)) != err::kOk) return Refused(lex, rc);
      rc = lex.SkipSpace();
    }
    // The item counts once its name is read, with or without an index; without a comma the next
    // pass reads the next name, so separators are optional.
    ++*count;
    if (rc == err::kOk && lex.Peek() == ',') lex.Take();
    else if (rc != err::kOk && rc != err::kTextEnd) return Refused(lex, rc);
  }
}

}  // namespace quelvo
