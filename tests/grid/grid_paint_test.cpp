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

// A line is laid out only where its rectangle shows it: whatever its
// length, the context is asked about no more than a few kilobytes of it,
// and what the rectangle shows is the start of the text (with the
// ellipsis asked for), its end when right-aligned, its middle when
// centred; word break lays out the lines that can be seen, and a word a
// megabyte long is one line of them.
TEST(GridPaint, LongTextIsLaidOutOnlyWhereItCanBeSeen) {
  const std::string pi = Repeated("3.14159 长文本 ");
  const std::string marks = Repeated("a" + Repeated("\xCC\x81", 40));  // 'a' and 20 marks of no width
  const std::string middle = std::string(1 << 19, 'a') + "<mid>" + std::string(1 << 19, 'b');
  const std::string word = std::string(1 << 20, 'x') + " tail";
  const GridRect rect{10, 0, 210, 40};  // 200 pixels: 28 characters
  enum Shown { kEllipsis, kStart, kEnd, kMiddle, kLines };
  struct Case {
    const char* what;
    const std::string& text;
    uint32_t format;
    Shown shown;
    std::vector<std::string> expected;  // kEllipsis, kLines: the texts drawn
  } const cases[] = {
      {"default format", pi, 0x8824, kEllipsis, {"3.14159 长文本 3.14159 长文本 3..."}},
      {"right-aligned with ellipsis", pi, DT_RIGHT | DT_SINGLELINE | DT_END_ELLIPSIS, kEllipsis,
       {"3.14159 长文本 3.14159 长文本 3..."}},
      {"marks of no width", marks, DT_SINGLELINE | DT_END_ELLIPSIS, kEllipsis, {marks.substr(0, 25 * 41) + "..."}},
      {"left, no ellipsis", pi, DT_SINGLELINE, kStart, {}},
      {"marks, no ellipsis", marks, DT_SINGLELINE, kStart, {}},
      {"right", pi, DT_RIGHT | DT_SINGLELINE, kEnd, {}},
      {"centred", middle, DT_CENTER | DT_SINGLELINE, kMiddle, {}},
      {"unclipped", pi, DT_SINGLELINE | DT_NOCLIP, kStart, {}},
      {"word break", pi, DT_WORDBREAK, kLines,
       {"3.14159 长文本 3.14159 长文本", "3.14159 长文本 3.14159 长文本", "3.14159 长文本 3.14159 长文本",
        "3.14159 长文本 3.14159 长文本"}},
      {"word break, one long word", word, DT_WORDBREAK, kLines, {word.substr(0, word.size() - 5), "tail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDC dc(GridRect{0, 0, 400, 300});
    GridRect r = rect;
    GridDrawText(dc, c.text, r, c.format);
    EXPECT_LE(dc.longest, 4096u);
    const auto ops = dc.Of(DrawOp::Text);
    ASSERT_FALSE(ops.empty());
    const DrawOp& op = ops[0];
    const int width = dc.GetTextExtent(op.text).cx;
    const bool clipped = op.clipped && op.clip == rect;
    switch (c.shown) {
      case kEllipsis:
        ASSERT_EQ(ops.size(), 1u);
        EXPECT_EQ(op.text, c.expected[0]);
        EXPECT_EQ(op.rect.left, c.format & DT_RIGHT ? rect.right - width : rect.left);
        break;
      case kStart:
        EXPECT_EQ(c.text.compare(0, op.text.size(), op.text), 0) << "not the text's start";
        EXPECT_EQ(op.rect.left, rect.left);
        EXPECT_GE(width, rect.Width());
        if (c.format & DT_NOCLIP)
          EXPECT_GE(width, 400 - rect.left);  // to the clip box's edge
        else
          EXPECT_TRUE(clipped);
        break;
      case kEnd:
        ASSERT_LE(op.text.size(), c.text.size());
        EXPECT_EQ(c.text.compare(c.text.size() - op.text.size(), op.text.size(), op.text), 0) << "not the text's end";
        EXPECT_EQ(op.rect.left + width, rect.right);
        EXPECT_GE(width, rect.Width());
        EXPECT_TRUE(clipped);
        break;
      case kMiddle: {
        const size_t at = op.text.find("<mid>");
        ASSERT_NE(at, std::string::npos) << "not the text's middle";
        const int centre = op.rect.left + dc.GetTextExtent(op.text.substr(0, at) + "<m").cx + FakeDC::kCharWidth / 2;
        EXPECT_NEAR(centre, (rect.left + rect.right) / 2, FakeDC::kCharWidth);
        EXPECT_LE(op.rect.left, rect.left);
        EXPECT_GE(op.rect.left + width, rect.right);
        EXPECT_TRUE(clipped);
        break;
      }
      case kLines:
        ASSERT_EQ(ops.size(), c.expected.size());
        for (size_t i = 0; i < ops.size(); ++i) {
          // A line longer than the rectangle is drawn from its start.
          EXPECT_EQ(ops[i].text, c.expected[i].substr(0, ops[i].text.size()));
          EXPECT_EQ(ops[i].rect.top, rect.top + static_cast<int>(i) * FakeDC::kLineHeight);
          EXPECT_GE(dc.GetTextExtent(ops[i].text).cx, std::min(rect.Width(), dc.GetTextExtent(c.expected[i]).cx));
        }
        break;
    }
  }
}

namespace {
// The lines of text, drawn each whole, where a line stood before lines
// were laid out only as far as they can be seen: centred by the width of
// the whole line, one under another.
void DrawWholeLinesCentred(PangoDC& dc, const std::string& text, const GridRect& rect, uint32_t format) {
  int y = GridFirstLineTop(rect, format, dc.GetLineHeight());
  for (size_t from = 0;;) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    const int x = rect.left + (rect.Width() - dc.GetTextExtent(line).cx) / 2;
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

// A centred line stands where drawing it whole puts it, its middle pixel
// at the rectangle's, whichever part of it the rectangle shows and however
// long it is: drawn by Pango, whose widths of a script's characters and
// of the blanks between scripts differ from line to line, so no count of
// bytes says where the middle is. (A line 40 letters, then 40 ideographs
// long has its middle at the junction of the two.) A line too long to
// draw whole is drawn from pieces measured alone, to the same pixels.
TEST(GridPaint, CentredLineStandsWhereTheWholeLineWould) {
  std::string why;
  ASSERT_TRUE(PangoDC::Available(&why)) << why;
  const std::string lettersThenIdeographs = std::string(40, 'a') + Repeated("\xE9\x95\xB7", 120);
  const std::string ideographs = Repeated("\xE6\x96\x87", 300);
  const std::string marks = Repeated("e\xCC\x81", 600);  // é, a letter and a combining mark
  struct Case {
    const char* what;
    std::string text;
    uint32_t format;
  } const cases[] = {
      {"letters then ideographs", lettersThenIdeographs, DT_CENTER | DT_SINGLELINE | DT_VCENTER},
      {"ideographs", ideographs, DT_CENTER | DT_SINGLELINE | DT_VCENTER},
      {"combining marks", marks, DT_CENTER | DT_SINGLELINE},
      {"unclipped", lettersThenIdeographs, DT_CENTER | DT_SINGLELINE | DT_NOCLIP},
      {"one line of several", "short\n" + lettersThenIdeographs, DT_CENTER},
      {"word break, one long word", lettersThenIdeographs, DT_CENTER | DT_WORDBREAK},
      {"20 KB of numbers and ideographs", Repeated("3.14159 \xE9\x95\xBF\xE6\x96\x87\xE6\x9C\xAC ", 20000),
       DT_CENTER | DT_SINGLELINE | DT_VCENTER},
      {"20 KB of words after tabs", "a\tb\t" + Repeated("plain words ", 20000), DT_CENTER | DT_SINGLELINE},
  };
  for (const Case& c : cases)
    for (int width : {120, 320, 600}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(width) + " pixels");
      const int imageWidth = width + 400, imageHeight = 60;
      PangoDC drawn(imageWidth, imageHeight), whole(imageWidth, imageHeight);
      const GridRect rect{200, 10, 200 + width, 50};
      GridRect r = rect;
      GridDrawText(drawn, c.text, r, c.format);
      DrawWholeLinesCentred(whole, c.text, rect, c.format);
      const std::pair<int, int> differ = Differing(drawn, whole, imageWidth, imageHeight);
      EXPECT_EQ(differ.first, 0) << "from column " << differ.second;
    }
}

// A centred megabyte, millions of pixels wide, is measured once: a repaint
// draws the same pixels from the widths kept, measuring and drawing no
// more than a few kilobytes, the part the cell shows.
TEST(GridPaint, CentredMegabyteRepaintsFromTheWidthsKept) {
  std::string why;
  ASSERT_TRUE(PangoDC::Available(&why)) << why;
  const std::string pi = Repeated("3.14159 \xE9\x95\xBF\xE6\x96\x87\xE6\x9C\xAC ");
  const GridRect rect{100, 10, 420, 50};
  PangoDC dc(520, 60);
  auto paint = [&] {
    dc.Clear();
    dc.measured = dc.drawn = 0;
    GridRect r = rect;
    GridDrawText(dc, pi, r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 520; ++x) pixels.push_back(dc.Pixel(x, y));
    return pixels;
  };
  const std::vector<uint32_t> first = paint();
  // The cell is full of text from edge to edge, and nothing lies outside.
  const std::pair<int, int> ink = dc.Ink(0, 60);
  EXPECT_GE(ink.first, rect.left);
  EXPECT_LE(ink.first, rect.left + 8);
  EXPECT_LE(ink.second, rect.right);
  EXPECT_GE(ink.second, rect.right - 8);
  const std::vector<uint32_t> again = paint();
  EXPECT_TRUE(again == first);
  EXPECT_LE(dc.measured, 64u);
  EXPECT_LE(dc.drawn, 4096u);
}
