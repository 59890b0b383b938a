/*
 * Converts between seconds since 1970 and local calendar fields for the date-time cell and its
 * pickers. ToLocal and FromLocal wrap localtime_r and mktime. WithLocalDate and WithLocalTimeOfDay
 * replace one half of a local time and convert back. The cell formats its text from its stored
 * time with FormatGridTime.
 */
#include "gridcelldatetime.h"

#include <cerrno>
#include <ctime>

#include "gridcellcombo.h"
#include "gridcore.h"

IMPLEMENT_GRID_CELL(CGridCellDateTime, CGridCell)

namespace {

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

bool ToLocal(int64_t time, std::tm* out) {
  const time_t t = static_cast<time_t>(time);
  // An int64_t that time_t cannot hold has no local time.
  if (static_cast<int64_t>(t) != time) return false;
  return localtime_r(&t, out) != nullptr;
}

// Back from local time; the original when the fields name no time.
int64_t FromLocal(std::tm tm, int64_t original) {
  // -1 lets mktime work out daylight saving for the new fields.
  tm.tm_isdst = -1;
  errno = 0;
  const time_t t = mktime(&tm);
  // errno tells a failure apart from the valid result -1, one second before 1970.
  if (t == static_cast<time_t>(-1) && errno != 0) return original;
  return static_cast<int64_t>(t);
}

}  // namespace

std::string FormatGridTime(int64_t time, const char* format) {
  std::tm tm{};
  if (!ToLocal(time, &tm)) return std::string();
  char buffer[128];
  const size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
  return std::string(buffer, n);
}

int64_t WithLocalDate(int64_t original, int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return original;
  std::tm tm{};
  if (!ToLocal(original, &tm)) return original;
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  return FromLocal(tm, original);
}

int64_t WithLocalTimeOfDay(int64_t original, int hour, int minute, int second) {
  // Second 60 is let through for a leap second.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) return original;
  std::tm tm{};
  if (!ToLocal(original, &tm)) return original;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return FromLocal(tm, original);
}

CGridCellDateTime::CGridCellDateTime() : m_tmValue(Now()), m_dwCellStyle(DTS_SHORTDATEFORMAT) {}

CGridCellDateTime::CGridCellDateTime(uint32_t style) : m_tmValue(0), m_dwCellStyle(style) { Init(style); }

void CGridCellDateTime::Init(uint32_t style) {
  m_dwCellStyle = style;
  SetTime(Now());
  SetFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void CGridCellDateTime::SetTime(int64_t time) {
  m_tmValue = time;
  // Other styles leave the text as it was.
  if (m_dwCellStyle == DTS_TIMEFORMAT)
    SetText(FormatGridTime(time, "%X"));
  else if (m_dwCellStyle == DTS_SHORTDATEFORMAT)
    SetText(FormatGridTime(time, "%x"));
}

std::string CGridCellDateTime::PickedText(int64_t time, uint32_t style) {
  return FormatGridTime(time, style == DTS_TIMEFORMAT ? "%X" : "%x");
}

GridSize CGridCellDateTime::GetContentSize(IGridDC* dc) { return WithButtonRoom(*this, CGridCell::GetContentSize(dc), false); }

bool CGridCellDateTime::Edit(int row, int col, GridRect rect, GridPoint, unsigned id, unsigned ch) {
  if (ForwardToOpenEditor(ch)) return true;
  GridEditorRequest request =
      EditorRequest(m_dwCellStyle == DTS_TIMEFORMAT ? GRID_EDITOR_TIME : GRID_EDITOR_DATE, row, col, rect, id, ch);
  // The picker is always asked for up-down arrows on top of the cell's style, and it starts at the
  // stored time.
  request.style = m_dwCellStyle | DTS_UPDOWN;
  request.time = m_tmValue;
  return OpenEditor(request);
}
