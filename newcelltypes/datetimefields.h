// CDateTimeFields: what the date and time pickers of the grid edit, without
// a toolkit. A date shows as the locale writes its date ("%x"), a time of
// day as it writes its time ("%X"; a 24-hour "HH:MM:SS" where that has no
// 24-hour hour): numeric fields with the locale's own text between them.
// One field is current. The keys of a picker act on it:
//   Left, Right      the previous or next field (round the ends)
//   Up, Down         one more or one less, round its range (years stop at
//                    their ends; a day beyond its month's last becomes that)
//   digits           typed into the field: the first replaces its value,
//                    the next ones add to it; the field is done, and the
//                    next one current, once no further digit could fit
//   other text       after digits typed into a field, ends that field
//   Backspace        takes back the last digit typed into the field
// A two-digit year typed in means one of 1969 to 2068; Up and Down step
// the whole year.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CDateTimeFields {
 public:
  enum class Kind { kDate, kTime };

  // The local date or time of day of time (seconds since 1970, UTC); the
  // current time when time has no local time.
  CDateTimeFields(Kind kind, int64_t time);

  Kind GetKind() const { return m_nKind; }
  // What the picker shows.
  std::string Text() const;
  int Count() const { return static_cast<int>(m_arFields.size()); }
  int Current() const { return m_nCurrent; }
  // Byte range [first, second) of a field in Text().
  std::pair<size_t, size_t> Span(int field) const;
  // The field at a byte offset of Text(): the nearest one for the text
  // between fields.
  int FieldAt(size_t offset) const;

  void Select(int field);
  void Next();
  void Previous();
  void Step(int delta);
  // False for a character the picker has no use for.
  bool Type(unsigned ch);
  void Erase();

  // The time edited: the original with the picked date (or time of day)
  // put in, in local time.
  int64_t Time() const;

 private:
  struct Field {
    char what;  // 'Y' year, 'M' month, 'D' day, 'h' hour, 'm' minute, 's' second
    int width;  // digits shown
    int value;  // the whole year for a year
    std::string after;  // the locale's text after the field
  };
  static std::string Digits(const Field& f);
  int Min(const Field& f) const;
  int Max(const Field& f) const;
  int TypedMax(const Field& f) const;
  int TypedValue(const Field& f) const;
  int ValueOf(char what) const;
  // Brings the current field into its range after typing, and the day
  // into its month.
  void Settle();
  void Advance();

  Kind m_nKind;
  int64_t m_tmBase;
  std::string m_strLead;  // the locale's text before the first field
  std::vector<Field> m_arFields;
  int m_nCurrent = 0;
  int m_nTyped = 0;  // digits typed into the current field so far
  int m_nTypedValue = 0;  // and the number they make
};
