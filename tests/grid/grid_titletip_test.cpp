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

// A tip shows the cell's text as every reader of a line takes it, with a
// blank before and after: each line bounded and well-formed, the line
// breaks kept for the text engine (which breaks a line at a carriage
// return of its own too).
TEST(GridTitleTip, ShowsTheTextAsShownWithABlankEachSide) {
  const std::string megabyte = Repeated("3.14159 \xE9\x95\xBF\xE6\x96\x87\xE6\x9C\xAC ");
  // 227 units of 18 bytes and "3.14159 " end at 4,094; the next character
  // would end past 4,096.
  const std::string cut = megabyte.substr(0, 4094);
  const struct {
    const char* what;
    std::string text, shown;
  } cases[] = {
      {"plain", "fits", " fits "},
      {"lines", "The quick brown fox jumps\nover the lazy dog", " The quick brown fox jumps\nover the lazy dog "},
      {"a lone carriage return", "alpha beta\rzeta eta", " alpha beta\rzeta eta "},
      {"bytes that are no UTF-8", "x\x80\xC3y", " x\xEF\xBF\xBD\xEF\xBF\xBDy "},
      {"a megabyte", megabyte, " " + cut + " "},
      {"a megabyte, then a line", megabyte + "\nend", " " + cut + "\nend "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CGridTipTracker::ShownText(c.text), c.shown);
  }
  // The tip over a megabyte is as wide as what it shows.
  TipFixture f;
  f.grid.SetItemText(1, 1, megabyte);
  f.grid.OnMouseMove(0, f.In(1, 1));
  ASSERT_EQ(f.grid.shown.size(), 1u);
  FakeDC measure;
  const GridTitleTip& tip = f.grid.shown[0];
  EXPECT_EQ(tip.displayRect.right - tip.displayRect.left, measure.GetTextExtent(" " + cut + " ").cx);
  EXPECT_LE(f.host.longestAsked, kGridLineMostBytes + 2);
}
