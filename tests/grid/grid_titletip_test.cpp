#include <gtest/gtest.h>

#include "fake_host.h"
#include "gridtiptracker.h"
#include "textlayout.h"

namespace {
// A grid whose window records the tips it is asked to show.
struct TipGrid : CGridCore {
  explicit TipGrid(IGridPlatform* p) : CGridCore(0, 0, 0, 0, p) {}
  bool ShowTitleTip(const GridTitleTip& tip) override {
    shown.push_back(tip);
    return true;
  }
  void HideTitleTip() override {
    ++hidden;
    TitleTipHidden();
  }
  std::vector<GridTitleTip> shown;
  int hidden = 0;
};

struct TipFixture {
  FakePlatform platform;
  FakeHost host{400, 300};
  FakeOwner owner;
  TipGrid grid{&platform};
  TipFixture() {
    grid.SetHost(&host);
    grid.SetOwner(&owner);
    grid.SetRowCount(4);
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    for (int c = 0; c < 3; ++c) grid.SetColumnWidth(c, 50);
    grid.SetItemText(1, 1, "a text much wider than its cell");
    grid.SetItemText(2, 1, "fits");
  }
  GridPoint In(int row, int col) {
    GridRect r;
    grid.GetCellRect(row, col, &r);
    return GridPoint{r.left + 3, r.top + 3};
  }
};
}  // namespace

TEST(GridTitleTip, ShownForCutTextAndHiddenOnLeaving) {
  TipFixture f;
  f.grid.OnMouseMove(0, f.In(2, 1));
  EXPECT_TRUE(f.grid.shown.empty());  // the text fits
  f.grid.OnMouseMove(0, f.In(1, 1));
  ASSERT_EQ(f.grid.shown.size(), 1u);
  const GridTitleTip& tip = f.grid.shown[0];
  EXPECT_EQ(tip.text, "a text much wider than its cell");
  GridRect cell;
  f.grid.GetCellRect(1, 1, &cell);
  EXPECT_EQ(tip.hoverRect, cell);
  EXPECT_EQ(tip.displayRect.left, tip.titleRect.left);
  EXPECT_GT(tip.displayRect.right, tip.titleRect.right);
  // Moves inside the cell keep it; the first move out hides it.
  GridPoint inside = f.In(1, 1);
  inside.x += 10;
  f.grid.OnMouseMove(0, inside);
  EXPECT_EQ(f.grid.shown.size(), 1u);
  EXPECT_EQ(f.grid.hidden, 0);
  f.grid.OnMouseMove(0, f.In(2, 2));
  EXPECT_EQ(f.grid.hidden, 1);
  EXPECT_FALSE(f.grid.IsTitleTipShown());
  // A key hides it too.
  f.grid.OnMouseMove(0, f.In(1, 1));
  f.grid.SetFocusCell(2, 2);
  f.grid.OnKeyDown(VK_DOWN, 0);
  EXPECT_EQ(f.grid.hidden, 2);
  // Tips off: none.
  f.grid.SetTipsOn(false);
  f.grid.OnMouseMove(0, f.In(2, 2));
  f.grid.OnMouseMove(0, f.In(1, 1));
  EXPECT_EQ(f.grid.shown.size(), 2u);
}

// A megabyte of text is measured only as far as a window can reach: its
// tip is that wide (the window cuts the text at the screen's edge), not
// the millions of pixels of the whole line.
TEST(GridTitleTip, LongTextGetsATipNoWiderThanAWindowCanBe) {
  TipFixture f;
  f.grid.SetItemText(1, 1, Repeated("3.14159 长文本 "));
  f.grid.OnMouseMove(0, f.In(1, 1));
  ASSERT_EQ(f.grid.shown.size(), 1u);
  const GridTitleTip& tip = f.grid.shown[0];
  EXPECT_EQ(tip.displayRect.right - tip.displayRect.left, kGridTextExtentLimit);
  EXPECT_LE(f.host.longestAsked, 64u << 10);
}

// The tip shows the whole text as the cell has it: each line under the one
// before, a blank before the text and after it; as wide as its widest
// line. Cut at the screen's edge, each line that runs past it ends with
// an ellipsis there.
TEST(GridTitleTip, EachLineIsDrawnUnderTheOneBefore) {
  const std::string text = "The quick brown fox jumps\nover the lazy dog";
  const int W = FakeDC::kCharWidth, H = FakeDC::kLineHeight;
  FakeDC measure;
  EXPECT_EQ(CGridTipTracker::TextWidth(measure, text), 26 * W);
  struct Case {
    const char* what;
    GridSize window;
    bool cut;
    std::vector<std::string> lines;
  } const cases[] = {
      {"whole", {26 * W, 2 * H}, false, {" The quick brown fox jumps", "over the lazy dog "}},
      {"cut at the screen's edge", {15 * W, 2 * H}, true, {" The quick b...", "over the laz..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDC dc(GridRect{0, 0, c.window.cx, c.window.cy});
    CGridTipTracker::DrawText(dc, text, c.window, c.cut);
    const std::vector<DrawOp> ops = dc.Of(DrawOp::Text);
    ASSERT_EQ(ops.size(), c.lines.size());
    for (size_t i = 0; i < ops.size(); ++i) {
      EXPECT_EQ(ops[i].text, c.lines[i]);
      EXPECT_EQ(ops[i].rect.left, 0);
      EXPECT_EQ(ops[i].rect.top, static_cast<int>(i) * H);
    }
  }
}
