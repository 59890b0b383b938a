// A cell's line as every reader takes it, and the text layout over it: any
// bytes, any format flags and rectangle. The line as shown is well-formed,
// within the bound, shown as it is, and the same for the line with its
// replacement characters written in; the layout draws and measures only
// lines as shown, each within the rectangle's rules, and always returns.
// The input: format (4 bytes), width and height (2 bytes each), then the
// text.
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "grid_measure_dc.h"
#include "gridline.h"
#include "gridutf8.h"
#include "textlayout.h"

namespace {

// Everything the layout hands the text engine is a line as shown,
// perhaps with "..." after it.
class CheckingDC : public GridMeasureDC {
  void Seen(const std::string &text) override {
    if (!GridIsWellFormedUtf8(text) || text.size() > kGridLineMostBytes + 3) abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint32_t format = in.Long();
  const int width = in.Word() % 700, height = in.Word() % 200;
  const fuzz::Bytes rest = in.Rest();
  const std::string text(rest.begin(), rest.end());

  for (bool dropBreaks : {false, true}) {
    const std::string shown = GridShownLine(text, dropBreaks);
    if (!GridIsWellFormedUtf8(shown) || shown.size() > kGridLineMostBytes) abort();
    if (GridShownLine(shown) != shown) abort();
    if (!dropBreaks && GridShownLine(GridWellFormedUtf8(text)) != shown) abort();
  }
  std::string holder;
  const std::string &shownText = GridShownText(text, &holder);
  if (!GridIsWellFormedUtf8(shownText)) abort();

  CheckingDC dc;
  GridRect rect{3, 5, 3 + width, 5 + height};
  GridDrawText(dc, text, rect, format & ~DT_CALCRECT);
  GridRect bound{0, 0, width, 0};
  GridDrawText(dc, text, bound, format | DT_CALCRECT);
  if (bound.Height() > kGridTextExtentLimit) abort();
  const GridRect place{0, 0, width, 20};
  for (const std::string &line : GridLayoutLines(dc, text, width, format, 8)) {
    const GridLineSpan span = GridPlaceLine(dc, line, place, format);
    if (span.end > line.size()) abort();
  }
  GridTextExtent(dc, text);
  return 0;
}
