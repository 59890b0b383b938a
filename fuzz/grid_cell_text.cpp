// The texts the extra grid cells read: a check list (options named by a
// text, under any list separator), a digits-only value, link words under a
// point, and times of any value formatted and recombined. The input is a
// script: separator, options, the cell text, a point and a time.
#include <cstdlib>
#include <string>
#include <vector>

#include "checkcombotext.h"
#include "fuzz_input.h"
#include "gridcelldatetime.h"
#include "gridcellnumeric.h"
#include "gridcore.h"
#include "grid_measure_dc.h"
#include "gridurlcell.h"

namespace {

std::string Piece(fuzz::FuzzInput &in, size_t most) {
  const fuzz::Bytes b = in.Take(in.Byte() % (most + 1));
  return std::string(b.begin(), b.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::FuzzInput in(data, size);
  SetListSeparator(Piece(in, 12));
  std::vector<std::string> options(in.Byte() % 6);
  for (std::string &option : options) option = Piece(in, 8);
  const int x = static_cast<int16_t>(in.Word()), align = in.Byte() % 3;
  const int64_t time = static_cast<int64_t>((static_cast<uint64_t>(in.Long()) << 32) | in.Long());
  const fuzz::Bytes rest = in.Rest();
  const std::string text(rest.begin(), rest.end());

  const std::vector<bool> ticks = TicksFromText(options, text);
  if (ticks.size() != options.size()) abort();
  const std::string joined = JoinChecked(options, ticks);
  if (TicksFromText(options, joined).size() != options.size()) abort();
  if (CGridCellNumeric::IsDigitsText(text) && text.find_first_not_of("0123456789") != std::string::npos) abort();

  CGridCore grid(3, 3);
  grid.SetColumnWidth(1, 300);
  if (!grid.SetCellType(1, 1, CGridURLCell::GetThisClass())) abort();
  auto *cell = static_cast<CGridURLCell *>(grid.GetCell(1, 1));
  cell->SetText(text);
  cell->SetFormat(align == 0 ? DT_LEFT : align == 1 ? DT_CENTER : DT_RIGHT);
  GridMeasureDC dc;
  GridRect rect;
  grid.GetCellRect(1, 1, &rect);
  cell->Draw(&dc, 1, 1, rect);
  std::string link;
  if (cell->HitTestLink(dc, GridPoint{x, 5}, &link) && GridLinkTarget(link).empty() && link.find("://") == std::string::npos)
    abort();

  FormatGridTime(time, "%x");
  FormatGridTime(time, "%X");
  WithLocalDate(time, static_cast<int>(time >> 40), static_cast<int>(time & 0xFF), static_cast<int>((time >> 8) & 0xFF));
  WithLocalTimeOfDay(time, static_cast<int>(time & 0x1F), static_cast<int>((time >> 8) & 0x3F), 0);
  return 0;
}
