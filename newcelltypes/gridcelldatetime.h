// CGridCellDateTime: a cell that holds a point in time beside its text.
// Its style picks the text: the local date ("%x") for
// DTS_SHORTDATEFORMAT, the local time of day ("%X") for DTS_TIMEFORMAT,
// none for other styles (the text is then the owner's). Editing opens a
// picker the toolkit layer registers: a time-of-day picker for
// DTS_TIMEFORMAT, a date picker otherwise. The picker reports its time to
// the grid with its text, and the grid hands the time to the cell it finds
// there once it takes the text; nothing else writes the cell's time.
#pragma once

#include <cstdint>
#include <string>

#include "gridcell.h"

constexpr uint32_t DTS_SHORTDATEFORMAT = 0;
constexpr uint32_t DTS_UPDOWN = 1;
constexpr uint32_t DTS_LONGDATEFORMAT = 4;
constexpr uint32_t DTS_TIMEFORMAT = 9;

// A time (seconds since 1970, UTC) as local time through strftime. Empty
// when the time has no local time or the result is longer than 127 bytes.
std::string FormatGridTime(int64_t time, const char* format);

// The times a date picker and a time picker give: only the date, or only
// the time of day, of the original changes (in local time). A time that
// cannot be converted, or fields out of their range (years 1 to 9999),
// give the original.
int64_t WithLocalDate(int64_t original, int year, int month, int day);
int64_t WithLocalTimeOfDay(int64_t original, int hour, int minute, int second);

class CGridCellDateTime : public CGridCell {
  DECLARE_GRID_CELL(CGridCellDateTime)

 public:
  // The current time; text and format as they were (a cell made by class
  // keeps the text of the cell it replaces).
  CGridCellDateTime();
  explicit CGridCellDateTime(uint32_t style);

  // Style, the current time and a centred single-line format.
  void Init(uint32_t style);
  // Stores the time and formats the text by the style.
  void SetTime(int64_t time);
  int64_t GetTime() const { return m_tmValue; }
  uint32_t GetStyle() const { return m_dwCellStyle; }
  // Stores a picked time; the text is the grid's to set.
  void TakePickedTime(int64_t time) { m_tmValue = time; }

  // The text a picker reports for a time: as SetTime formats it, the date
  // for every style but DTS_TIMEFORMAT.
  static std::string PickedText(int64_t time, uint32_t style);

  GridSize GetContentSize(IGridDC* dc) override;
  bool Edit(int row, int col, GridRect rect, GridPoint point, unsigned id, unsigned ch) override;

 private:
  int64_t m_tmValue;
  uint32_t m_dwCellStyle;
};
