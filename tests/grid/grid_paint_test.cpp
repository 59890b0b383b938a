#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fake_host.h"
#include "textlayout.h"

namespace {
// 5 x 4 with one fixed row and column, rows 20 pixels, columns 50, each
// cell's text "row,col"; everything fits in 400 x 300.
void Fill(CGridCore& g) {
  g.SetRowCount(5);
  g.SetColumnCount(4);
  g.SetFixedRowCount(1);
  g.SetFixedColumnCount(1);
  for (int r = 0; r < 5; ++r) g.SetRowHeight(r, 20);
  for (int c = 0; c < 4; ++c) g.SetColumnWidth(c, 50);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c) g.SetItemText(r, c, std::to_string(r) + "," + std::to_string(c));
}

bool HasFill(const FakeDC& dc, GridRect r, COLORREF c) {
  for (const DrawOp& op : dc.Of(DrawOp::Fill))
    if (op.rect == r && op.colour == c) return true;
  return false;
}
}  // namespace

TEST(GridPaint, CellsLinesAndHighlights) {
  TestGrid t;
  Fill(t.grid);
  IGridPlatform& sys = t.platform;
  t.grid.SetItemState(2, 2, t.grid.GetItemState(2, 2) | CELL_STATE_SELECTED);
  t.grid.SetFocusCell(3, 1);
  t.grid.SetCellBackColour(4, 3, GridRGB(255, 0, 0));
  t.grid.SetCellTextColour(4, 3, GridRGB(0, 0, 255));

  FakeDC dc(GridRect{0, 0, 400, 300});
  t.grid.OnDraw(&dc);

  // Every cell's text, each at its cell with the default margin of 7.
  std::set<std::string> texts;
  for (const DrawOp& op : dc.Of(DrawOp::Text)) texts.insert(op.text);
  EXPECT_EQ(texts.size(), 20u);
  const DrawOp* body = dc.TextOp("1,1");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->rect.left, 50 + 7);

  // Grid lines only across the scrolling part.
  std::vector<DrawOp> lines;
  for (const DrawOp& op : dc.Of(DrawOp::Line))
    if (op.colour == 0xC0C0C0) lines.push_back(op);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0].rect, (GridRect{99, 20, 99, 100}));
  EXPECT_EQ(lines[3].rect, (GridRect{50, 39, 200, 39}));

  // Selected: filled with the highlight, text in the highlight text colour.
  EXPECT_TRUE(HasFill(dc, GridRect{100, 40, 150, 60}, sys.SysColour(COLOR_HIGHLIGHT)));
  EXPECT_EQ(dc.TextOp("2,2")->colour, sys.SysColour(COLOR_HIGHLIGHTTEXT));
  // Focus, not selected, default colour: no fill, a frame in the text colour.
  EXPECT_FALSE(HasFill(dc, GridRect{50, 60, 100, 80}, sys.SysColour(COLOR_WINDOW)));
  EXPECT_TRUE(HasFill(dc, GridRect{50, 60, 99, 61}, sys.SysColour(COLOR_WINDOWTEXT)));
  // A back colour of its own is always filled.
  EXPECT_TRUE(HasFill(dc, GridRect{150, 80, 200, 100}, GridRGB(255, 0, 0)));
  EXPECT_EQ(dc.TextOp("4,3")->colour, GridRGB(0, 0, 255));
  // Fixed cells in line with the focus are sunken (dark along the top),
  // others raised (light along the top).
  const COLORREF dark = sys.SysColour(COLOR_3DDKSHADOW), light = sys.SysColour(COLOR_3DHIGHLIGHT);
  auto topEdge = [&dc](int x, int y) -> COLORREF {
    for (const DrawOp& op : dc.Of(DrawOp::Line))
      if (op.rect.top == y && op.rect.bottom == y && std::min(op.rect.left, op.rect.right) <= x + 1 &&
          std::max(op.rect.left, op.rect.right) >= x + 40)
        return op.colour;
    return 0xFFFFFFFF;
  };
  EXPECT_EQ(topEdge(0, 60), dark);   // (3,0): the focus row
  EXPECT_EQ(topEdge(0, 40), light);  // (2,0)
  EXPECT_EQ(topEdge(50, 0), dark);   // (0,1): the focus column
  EXPECT_EQ(topEdge(100, 0), light);

  // Background: the area right of and below the cells.
  EXPECT_TRUE(HasFill(dc, GridRect{200, 0, 400, 300}, t.grid.GetBackgroundColour()));
  EXPECT_TRUE(HasFill(dc, GridRect{0, 100, 200, 300}, t.grid.GetBackgroundColour()));
}

TEST(GridPaint, ClipBoxLimitsTheCellsDrawn) {
  TestGrid t;
  Fill(t.grid);
  FakeDC dc(GridRect{100, 40, 150, 60});  // exactly cell (2, 2)
  t.grid.OnDraw(&dc);
  std::set<std::string> texts;
  for (const DrawOp& op : dc.Of(DrawOp::Text)) texts.insert(op.text);
  EXPECT_EQ(texts, (std::set<std::string>{"0,0", "2,2"}));  // the corner is never clipped
}

TEST(GridPaint, RedrawAndInvalidation) {
  TestGrid t;
  Fill(t.grid);
  t.host.drawDC = true;
  t.grid.SetDividers(DIVIDERS_HORZ);
  ASSERT_TRUE(t.grid.RedrawCell(2, 2));
  std::vector<GridRect> lines;
  for (const DrawOp& op : t.host.drawn)
    if (op.kind == DrawOp::Line && op.colour == 0xC0C0C0) lines.push_back(op.rect);
  EXPECT_EQ(lines, (std::vector<GridRect>{{100, 59, 150, 59}}));

  // Every cell of the row is tried; one failure makes the result FALSE.
  t.grid.SetColumnWidth(2, 0);
  t.host.drawn.clear();
  EXPECT_FALSE(t.grid.RedrawRow(2));
  int texts = 0;
  for (const DrawOp& op : t.host.drawn) texts += op.kind == DrawOp::Text;
  EXPECT_EQ(texts, 3);
  t.grid.SetColumnWidth(2, 50);

  // Without a drawing context outside a paint, the cell is invalidated.
  t.host.drawDC = false;
  t.host.invalidated.clear();
  EXPECT_TRUE(t.grid.RedrawCell(2, 2));
  EXPECT_EQ(t.host.invalidated, (std::vector<GridRect>{{100, 40, 150, 60}}));
  t.host.invalidated.clear();
  EXPECT_TRUE(t.grid.InvalidateCells(CCellArea(0, 0, 2, 2)));
  EXPECT_EQ(t.host.invalidated, (std::vector<GridRect>{{50, 20, 150, 60}}));  // scrolling part only

  // Drawing switched off: nothing is drawn or invalidated.
  t.grid.SetRedraw(false);
  FakeDC dc;
  t.grid.OnDraw(&dc);
  EXPECT_TRUE(dc.ops.empty());
  EXPECT_FALSE(t.grid.RedrawCell(2, 2));
  t.host.invalidated.clear();
  t.grid.SetRedraw(true);
  EXPECT_EQ(t.host.invalidated.size(), 1u);  // one refresh of the whole window
}

TEST(GridPaint, VirtualPaintCostDoesNotGrowWithScrollPosition) {
  TestGrid t(0, 0, 0, 0, 1000, 700);
  t.grid.SetVirtualMode(true);
  t.grid.SetRowCount(1000000);
  t.grid.SetColumnCount(20);
  t.grid.SetFixedRowCount(1);
  t.grid.SetFixedColumnCount(1);
  FakeDC top(GridRect{0, 0, 1000, 700});
  t.owner.requests = 0;
  t.grid.OnDraw(&top);
  const int atTop = t.owner.requests;
  ASSERT_EQ(t.owner.hints.size(), 2u);
  const CCellArea hint = t.owner.hints[0];
  EXPECT_EQ(hint.GetMinRow(), 1);
  EXPECT_EQ(t.owner.hints[1], CCellArea());
  const int rows = hint.GetMaxRow() - hint.GetMinRow() + 1 + 1;
  const int cols = hint.GetMaxCol() - hint.GetMinCol() + 1 + 1;
  EXPECT_EQ(atTop, rows * cols);

  t.grid.OnVScroll(SB_BOTTOM);
  FakeDC bottom(GridRect{0, 0, 1000, 700});
  t.owner.requests = 0;
  t.owner.hints.clear();
  t.grid.OnDraw(&bottom);
  EXPECT_EQ(t.owner.hints[0].GetMaxRow(), 999999);
  EXPECT_LE(t.owner.requests, atTop);
  EXPECT_NE(bottom.TextOp("r999999c1"), nullptr);
}

TEST(GridPaint, TextLayout) {
  struct Case {
    const char* text;
    GridRect rect;
    uint32_t format;
    std::vector<std::string> lines;
    int x, y;  // of the first line
  };
  const Case cases[] = {
      {"hello", {0, 0, 100, 20}, DT_LEFT | DT_VCENTER | DT_SINGLELINE, {"hello"}, 0, 3},
      {"hello", {0, 0, 100, 20}, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, {"hello"}, 65, 7},
      {"hello", {10, 0, 110, 20}, DT_CENTER | DT_SINGLELINE, {"hello"}, 42, 0},
      {"abcdefghij", {0, 0, 40, 20}, DT_SINGLELINE | DT_END_ELLIPSIS, {"ab..."}, 0, 0},
      {"aa bb cc", {0, 0, 40, 40}, DT_WORDBREAK, {"aa bb", "cc"}, 0, 0},
      {"one\ntwo", {0, 0, 100, 40}, DT_LEFT, {"one", "two"}, 0, 0},
      {"one\ntwo", {0, 0, 100, 40}, DT_SINGLELINE, {"onetwo"}, 0, 0},
      {"漢字テキスト", {0, 0, 40, 20}, DT_SINGLELINE | DT_END_ELLIPSIS, {"漢字..."}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FakeDC dc;
    GridRect r = c.rect;
    GridDrawText(dc, c.text, r, c.format);
    auto ops = dc.Of(DrawOp::Text);
    ASSERT_EQ(ops.size(), c.lines.size());
    for (size_t i = 0; i < ops.size(); ++i) {
      EXPECT_EQ(ops[i].text, c.lines[i]);
      EXPECT_EQ(ops[i].rect.top, c.y + static_cast<int>(i) * FakeDC::kLineHeight);
    }
    EXPECT_EQ(ops[0].rect.left, c.x);
  }
  FakeDC dc;
  GridRect r{5, 5, 6, 6};
  EXPECT_EQ(GridDrawText(dc, "a\nbbbb", r, DT_CALCRECT), 26);
  EXPECT_EQ(r, (GridRect{5, 5, 5 + 28, 5 + 26}));
  EXPECT_TRUE(dc.ops.empty());
}

// A line's bytes as every reader takes them: a well-formed line within the
// bound as it is; each byte that starts no well-formed character one
// U+FFFD; the result cut at the last character start at or before the
// bound.
TEST(GridPaint, LinesAreBoundedAndWellFormed) {
  const std::string fffd = "\xEF\xBF\xBD";
  auto times = [](const std::string& unit, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += unit;
    return out;
  };
  const struct {
    const char* what;
    std::string line;
    bool dropBreaks;
    std::string shown;
  } cases[] = {
      {"short", "3.14 \xE9\x95\xBF", false, "3.14 \xE9\x95\xBF"},
      {"at the bound", std::string(4096, 'x'), false, std::string(4096, 'x')},
      {"past the bound", std::string(5000, 'x'), false, std::string(4096, 'x')},
      {"a character across the bound", std::string(4095, 'x') + "\xC3\xA9", false, std::string(4095, 'x')},
      {"a character ending at the bound", std::string(4094, 'x') + "\xC3\xA9z", false,
       std::string(4094, 'x') + "\xC3\xA9"},
      {"stray bytes", "a\x80\xC3z\xF5\xED\xA0\x80", false, "a" + times(fffd, 2) + "z" + times(fffd, 4)},
      {"a megabyte of continuation bytes", "x" + std::string(1 << 20, '\x80'), false, "x" + times(fffd, 1365)},
      {"a replacement across the bound", std::string(4094, 'x') + "\xE4\xB8", false, std::string(4094, 'x')},
      {"replacements written in", "x" + times(fffd, 2000), false, "x" + times(fffd, 1365)},
      {"breaks dropped", "a\r\nb\rc\nd", true, "abcd"},
      {"a character joined across a break", "\xE4\n\xB8\xAD", true, "\xE4\xB8\xAD"},
      {"breaks count for nothing", std::string(10, '\n') + std::string(5000, 'x'), true, std::string(4096, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GridShownLine(c.line, c.dropBreaks), c.shown);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GridShownLine(c.shown), c.shown);  // shown as it is
  }
  std::string holder;
  const std::string plain = "one\ntwo";
  EXPECT_EQ(&GridShownText(plain, &holder), &plain);  // as it is: no copy
  EXPECT_EQ(GridShownText(std::string(5000, 'x') + "\na\x80\nlast", &holder),
            std::string(4096, 'x') + "\na" + fffd + "\nlast");
}

// A line longer than the bound is laid out, placed, cut and drawn as its
// shown start, whatever its format: the context is asked about nothing
// longer. Runs of continuation bytes, where a line starts or anywhere in
// it, are no exception (they are characters of their own).
TEST(GridPaint, LongLineIsLaidOutAsItsShownStart) {
  const std::string pi = Repeated("3.14159 \xE9\x95\xBF\xE6\x96\x87\xE6\x9C\xAC ");
  const std::string stray = "x" + std::string(1 << 20, '\x80');
  const std::string lateStray = std::string(2000, 'y') + std::string(1 << 20, '\xBF');
  const std::string word = std::string(1 << 20, 'x') + " tail";
  const GridRect rect{10, 0, 210, 40};
  const uint32_t formats[] = {0x8824,
                              DT_RIGHT | DT_SINGLELINE | DT_END_ELLIPSIS,
                              DT_SINGLELINE,
                              DT_RIGHT | DT_SINGLELINE,
                              DT_CENTER | DT_SINGLELINE | DT_VCENTER,
                              DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS,
                              DT_SINGLELINE | DT_NOCLIP,
                              DT_CENTER | DT_NOCLIP,
                              DT_WORDBREAK,
                              DT_CENTER | DT_WORDBREAK};
  for (const std::string* text : {&pi, &stray, &lateStray, &word})
    for (uint32_t format : formats) {
      SCOPED_TRACE(testing::Message() << "text of " << text->size() << " bytes, format " << std::hex << format);
      const std::string shown = GridShownLine(*text);
      ASSERT_LE(shown.size(), kGridLineMostBytes);
      FakeDC whole(GridRect{0, 0, 400, 300}), start(GridRect{0, 0, 400, 300});
      GridRect r = rect, s = rect;
      GridDrawText(whole, *text, r, format);
      GridDrawText(start, shown, s, format);
      const auto drawn = whole.Of(DrawOp::Text), expected = start.Of(DrawOp::Text);
      ASSERT_EQ(drawn.size(), expected.size());
      ASSERT_FALSE(drawn.empty());
      for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].text, expected[i].text);
        EXPECT_EQ(drawn[i].rect, expected[i].rect);
      }
      EXPECT_LE(whole.longest, shown.size() + 3);
    }
  // Hand-counted: the right-aligned megabyte ends with the 4,094 bytes
  // before the first character that would end past the bound.
  FakeDC dc;
  GridRect r = rect;
  GridDrawText(dc, pi, r, DT_RIGHT | DT_SINGLELINE);
  const auto ops = dc.Of(DrawOp::Text);
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].text, pi.substr(0, 4094));
  EXPECT_EQ(ops[0].rect.left, rect.right - dc.GetTextExtent(pi.substr(0, 4094)).cx);
}

namespace {
// The lines of text as the text engine draws each of them whole, placed
// by its whole width as the format says, one under another.
void DrawWholeLines(PangoDC& dc, const std::string& text, const GridRect& rect, uint32_t format) {
  int y = GridFirstLineTop(rect, format, dc.GetLineHeight());
  for (size_t from = 0;;) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    const int width = dc.GetTextExtent(line).cx;
    const int x = (format & DT_RIGHT)    ? rect.right - width
                  : (format & DT_CENTER) ? rect.left + (rect.Width() - width) / 2
                                         : rect.left;
    dc.DrawString(line, x, y, (format & DT_NOCLIP) ? nullptr : &rect);
    y += dc.GetLineHeight();
    if (end == text.size()) break;
    from = end + 1;
  }
}

// Pixels that differ between two drawings: how many, and the first
// column that holds one.
std::pair<int, int> Differing(const PangoDC& a, const PangoDC& b, int width, int height) {
  int count = 0, column = -1;
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      if (a.Pixel(x, y) != b.Pixel(x, y)) {
        ++count;
        if (column < 0) column = x;
      }
  return {count, column};
}
}  // namespace

// A line within the bound, right-aligned or centred, stands where the text
// engine's drawing of the whole line puts it: its tab stops counted from
// its own start, its right-to-left runs and its shaping the whole line's.
// Drawn by Pango, whose widths of a script's characters, of tabs and of
// the blanks between scripts depend on the whole line, so no count of
// bytes says where any part of it stands.
TEST(GridPaint, LinesWithinTheBoundStandWhereTheWholeLineWould) {
  std::string why;
  ASSERT_TRUE(PangoDC::Available(&why)) << why;
  const std::string sentence =
      "The quick brown fox jumps over the lazy dog and runs far away into the quiet evening, where the "
      "river bends under old trees and the light fades.";
  const std::string arabic = Repeated("\xD8\xB9\xD8\xB1\xD8\xA8", 3200);  // 1,600 letters of one word
  const std::string words = Repeated("plain words ", 4000);
  struct Case {
    const char* what;
    std::string text;
    uint32_t align;
  } const cases[] = {
      {"tabs, right", "col1\tcol2\tcol3 " + sentence.substr(0, 50) + "\tend", DT_RIGHT},
      {"a sentence and a tab, right", sentence + "\tEND", DT_RIGHT},
      {"a late tab, centred", words + "\tend", DT_CENTER},
      {"a late tab, right", words + "\tend", DT_RIGHT},
      {"an Arabic word and a tab, right", arabic + "\tx", DT_RIGHT},
      {"an Arabic word, centred", arabic, DT_CENTER},
      {"letters then ideographs, centred", std::string(40, 'a') + Repeated("\xE9\x95\xB7", 120), DT_CENTER},
      {"one line of several, centred", "short\n" + sentence + "\tx", DT_CENTER},
  };
  for (const Case& c : cases)
    for (int width : {60, 320, 600}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(width) + " pixels");
      ASSERT_LE(c.text.size(), kGridLineMostBytes + 6);
      const uint32_t format = c.align | (c.text.find('\n') == std::string::npos ? DT_SINGLELINE | DT_VCENTER : 0);
      const int imageWidth = width + 400, imageHeight = 60;
      PangoDC drawn(imageWidth, imageHeight), whole(imageWidth, imageHeight);
      const GridRect rect{200, 10, 200 + width, 50};
      GridRect r = rect;
      GridDrawText(drawn, c.text, r, format);
      DrawWholeLines(whole, c.text, rect, format);
      const std::pair<int, int> differ = Differing(drawn, whole, imageWidth, imageHeight);
      EXPECT_EQ(differ.first, 0) << "from column " << differ.second;
    }
}

// Bytes that are no UTF-8 draw as the same text with U+FFFD written in,
// wherever the line is cut, placed or ended with an ellipsis.
TEST(GridPaint, StrayBytesDrawAsReplacementCharacters) {
  std::string why;
  ASSERT_TRUE(PangoDC::Available(&why)) << why;
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string raw, replaced;
  } texts[] = {
      {"\x80\x81\x82 lone continuation bytes", fffd + fffd + fffd + " lone continuation bytes"},
      {"cut \xE4\xB8 short, then \xF5 and \xED\xA0\x80", "cut " + fffd + fffd + " short, then " + fffd + " and " + fffd + fffd + fffd},
      {"x" + std::string(2000, '\x80'), "x" + Repeated(fffd, 3 * 2000)},
  };
  const uint32_t formats[] = {DT_SINGLELINE | DT_END_ELLIPSIS, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS,
                              DT_RIGHT | DT_SINGLELINE, DT_CENTER | DT_SINGLELINE, DT_WORDBREAK};
  for (const auto& t : texts)
    for (uint32_t format : formats)
      for (int width : {30, 60, 108, 300}) {
        SCOPED_TRACE(testing::Message() << t.replaced.substr(0, 20) << ", format " << std::hex << format << std::dec
                                        << ", " << width << " pixels");
        PangoDC raw(width + 100, 60), replaced(width + 100, 60);
        const GridRect rect{50, 10, 50 + width, 50};
        GridRect a = rect, b = rect;
        GridDrawText(raw, t.raw, a, format);
        GridDrawText(replaced, t.replaced, b, format);
        EXPECT_EQ(Differing(raw, replaced, width + 100, 60).first, 0);
      }
}
