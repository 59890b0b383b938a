/*
 * Turns a time into the numeric fields of the locale's date or time-of-day text and edits them key
 * by key. The constructor prints a probe time and finds where each probe number landed, which
 * gives the field order, the widths and the separators. It then fills the fields from the local
 * time. Every editing call goes through Settle, which clamps the current field and each day and
 * resets the typing state kept between calls. Text, Span and FieldAt rebuild the shown string, and
 * Time writes the fields back.
 */
#include "datetimefields.h"

#include <algorithm>
#include <ctime>

#include "gridcelldatetime.h"

namespace {

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month of 0, as while a month is being typed, gets 31 days.
  if (month < 1 || month > 12) return 31;
  return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Where each field stands in the locale's text of a probe time whose
// fields all differ: "1999" or "99", "11" and "22" in a date, "13", "45"
// and "56" in a time of day.
struct Found {
  size_t at;
  size_t length;
  char what;
};

// Takes the first match that overlaps no field already found, so one digit run never counts as two
// fields.
bool FindFree(const std::string& text, const std::string& digits, char what, std::vector<Found>* found) {
  for (size_t at = text.find(digits); at != std::string::npos; at = text.find(digits, at + 1)) {
    const bool overlaps = std::any_of(found->begin(), found->end(), [&](const Found& f) {
      return at < f.at + f.length && f.at < at + digits.size();
    });
    if (!overlaps) {
      found->push_back({at, digits.size(), what});
      return true;
    }
  }
  return false;
}

std::vector<Found> Layout(const std::string& text, CDateTimeFields::Kind kind) {
  std::vector<Found> found;
  // "11/22/99" gives Y at 6 (length 2, as "1999" is absent), M at 0 and D at 3, sorted to M, D, Y.
  // A missing field, as in a 12-hour time with no "13", empties the result.
  const bool ok = kind == CDateTimeFields::Kind::kDate
                      ? (FindFree(text, "1999", 'Y', &found) || FindFree(text, "99", 'Y', &found)) &&
                            FindFree(text, "11", 'M', &found) && FindFree(text, "22", 'D', &found)
                      : FindFree(text, "13", 'h', &found) && FindFree(text, "45", 'm', &found) &&
                            FindFree(text, "56", 's', &found);
  if (!ok) return {};
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.at < b.at; });
  return found;
}

std::string ProbeText(const char* format) {
  std::tm probe{};
  probe.tm_year = 1999 - 1900;
  probe.tm_mon = 10;
  probe.tm_mday = 22;
  probe.tm_hour = 13;
  probe.tm_min = 45;
  probe.tm_sec = 56;
  probe.tm_wday = 1;
  probe.tm_yday = 325;
  char buffer[128];
  const size_t n = std::strftime(buffer, sizeof buffer, format, &probe);
  return std::string(buffer, n);
}

}  // namespace

CDateTimeFields::CDateTimeFields(Kind kind, int64_t time) : m_nKind(kind), m_tmBase(time) {
  std::tm tm{};
  time_t t = static_cast<time_t>(time);
  // A time outside time_t, or with no local time, gives way to the current time, in m_tmBase too.
  if (static_cast<int64_t>(t) != time || !localtime_r(&t, &tm)) {
    t = std::time(nullptr);
    m_tmBase = static_cast<int64_t>(t);
    localtime_r(&t, &tm);
  }
  const bool date = kind == Kind::kDate;
  std::string probe = ProbeText(date ? "%x" : "%X");
  std::vector<Found> layout = Layout(probe, kind);
  if (layout.empty()) {
    probe = date ? "1999-11-22" : "13:45:56";
    layout = Layout(probe, kind);
  }
  m_strLead = probe.substr(0, layout.front().at);
  const int year = tm.tm_year + 1900;
  for (size_t i = 0; i < layout.size(); ++i) {
    const Found& f = layout[i];
    const size_t end = f.at + f.length;
    // For "11/22/99" the after texts are "/", "/" and "" and the lead is empty. Widths come from
    // the probe digits, so only a four-digit year is wider than 2.
    const size_t next = i + 1 < layout.size() ? layout[i + 1].at : probe.size();
    int value = 0;
    switch (f.what) {
      case 'Y': value = year; break;
      case 'M': value = tm.tm_mon + 1; break;
      case 'D': value = tm.tm_mday; break;
      case 'h': value = tm.tm_hour; break;
      case 'm': value = tm.tm_min; break;
      // A leap second's 60 is kept to 59.
      default: value = std::min(tm.tm_sec, 59); break;
    }
    m_arFields.push_back({f.what, static_cast<int>(f.length), value, probe.substr(end, next - end)});
  }
}

int CDateTimeFields::ValueOf(char what) const {
  for (const Field& f : m_arFields)
    if (f.what == what) return f.value;
  return 0;
}

// The largest number the digits typed into a field may make.
int CDateTimeFields::TypedMax(const Field& f) const {
  if (f.what == 'Y') return f.width == 2 ? 99 : 9999;
  return Max(f);
}

// What the digits typed into a field mean: a two-digit year is one of
// 1969 to 2068.
int CDateTimeFields::TypedValue(const Field& f) const {
  // Typed 68 gives 2068, 69 gives 1969, and 5 gives 2005.
  if (f.what == 'Y' && f.width == 2) return m_nTypedValue < 69 ? 2000 + m_nTypedValue : 1900 + m_nTypedValue;
  return m_nTypedValue;
}

int CDateTimeFields::Min(const Field& f) const {
  switch (f.what) {
    case 'M':
    case 'D': return 1;
    default: return 0;
  }
}

int CDateTimeFields::Max(const Field& f) const {
  switch (f.what) {
    case 'Y': return 9999;
    case 'M': return 12;
    case 'D': return DaysIn(ValueOf('Y'), ValueOf('M'));
    case 'h': return 23;
    default: return 59;
  }
}

// A field as shown: its value (a two-digit year's last two digits), led by
// zeros up to its width.
std::string CDateTimeFields::Digits(const Field& f) {
  // Year 2005 of width 2 shows "05"; month 7 shows "07".
  std::string digits = std::to_string(f.what == 'Y' && f.width == 2 ? f.value % 100 : f.value);
  if (static_cast<int>(digits.size()) < f.width) digits.insert(0, f.width - digits.size(), '0');
  return digits;
}

std::string CDateTimeFields::Text() const {
  std::string text = m_strLead;
  for (const Field& f : m_arFields) text += Digits(f) + f.after;
  return text;
}

std::pair<size_t, size_t> CDateTimeFields::Span(int field) const {
  size_t at = m_strLead.size();
  for (int i = 0; i < Count(); ++i) {
    const Field& f = m_arFields[static_cast<size_t>(i)];
    const size_t length = Digits(f).size();
    // In "11/22/99" field 1 spans 3 to 5; a field past the last gives an empty span at the end.
    if (i == field) return {at, at + length};
    at += length + f.after.size();
  }
  return {at, at};
}

int CDateTimeFields::FieldAt(size_t offset) const {
  for (int i = 0; i + 1 < Count(); ++i) {
    const auto span = Span(i);
    const size_t gap = m_arFields[static_cast<size_t>(i)].after.size();
    // A field owns its digits and the first half, rounded down, of the gap after it, so a lone "/"
    // goes to the next field.
    if (offset < span.second + gap / 2) return i;
  }
  return Count() - 1;
}

void CDateTimeFields::Settle() {
  Field& f = m_arFields[static_cast<size_t>(m_nCurrent)];
  // Only the current field can have been typed out of range. Each day is then cut to its month: 31
  // becomes 28 once month 2 of 2001 is set.
  f.value = std::max(Min(f), std::min(f.value, Max(f)));
  for (Field& day : m_arFields)
    if (day.what == 'D') day.value = std::min(day.value, Max(day));
  m_nTyped = 0;
  m_nTypedValue = 0;
}

void CDateTimeFields::Select(int field) {
  if (field < 0 || field >= Count()) return;
  Settle();
  m_nCurrent = field;
}

void CDateTimeFields::Next() {
  Settle();
  m_nCurrent = (m_nCurrent + 1) % Count();
}

void CDateTimeFields::Previous() {
  Settle();
  // Adding Count keeps the modulo non-negative: with 3 fields, field 0 goes to 2.
  m_nCurrent = (m_nCurrent + Count() - 1) % Count();
}

void CDateTimeFields::Advance() {
  Settle();
  if (m_nCurrent + 1 < Count()) ++m_nCurrent;
}

void CDateTimeFields::Step(int delta) {
  Settle();
  Field& f = m_arFields[static_cast<size_t>(m_nCurrent)];
  const int low = Min(f), high = Max(f);
  int value = f.value + delta;
  // Years stop at 0 and 9999; other fields wrap, so month 12 plus 1 gives 1. The second Settle
  // cuts a day that a month or year step made too big.
  if (f.what == 'Y')
    value = std::max(low, std::min(value, high));
  else if (value > high)
    value = low;
  else if (value < low)
    value = high;
  f.value = value;
  Settle();
}

bool CDateTimeFields::Type(unsigned ch) {
  if (ch == '\b') {
    Erase();
    return true;
  }
  if (ch < ' ' || ch == 0x7f) return false;
  if (ch < '0' || ch > '9') {
    if (m_nTyped > 0) Advance();
    return true;
  }
  Field& f = m_arFields[static_cast<size_t>(m_nCurrent)];
  const int digit = static_cast<int>(ch - '0');
  const int longer = m_nTypedValue * 10 + digit;
  // A digit that makes the number too big starts it over. For an hour, "2" stays current because
  // 20 fits in 23. Then "5" makes 25, so 5 starts over, and since 50 exceeds 23 the field is done.
  if (m_nTyped == 0 || longer > TypedMax(f)) {
    m_nTypedValue = digit;
    m_nTyped = 1;
  } else {
    m_nTypedValue = longer;
    ++m_nTyped;
  }
  f.value = TypedValue(f);
  if (m_nTyped >= f.width || m_nTypedValue * 10 > TypedMax(f)) Advance();
  return true;
}

void CDateTimeFields::Erase() {
  if (m_nTyped == 0) return;
  // Only this field's typed digits are undone; with none left the value is 0 until Settle clamps
  // it.
  m_nTypedValue /= 10;
  --m_nTyped;
  Field& f = m_arFields[static_cast<size_t>(m_nCurrent)];
  f.value = TypedValue(f);
}

int64_t CDateTimeFields::Time() const {
  // Settling a copy keeps this call const while Time still sees clamped values.
  CDateTimeFields settled = *this;
  settled.Settle();
  if (m_nKind == Kind::kDate)
    return WithLocalDate(m_tmBase, settled.ValueOf('Y'), settled.ValueOf('M'), settled.ValueOf('D'));
  return WithLocalTimeOfDay(m_tmBase, settled.ValueOf('h'), settled.ValueOf('m'), settled.ValueOf('s'));
}
