/*
 * Checks cells against the fake screen: the default cells' sizes, margins, format and colours,
 * with fixed ones when the grid has no host; a bound standard cell resolving its markers through
 * the default cell; measuring with margins, word breaks and a turned font; the colour a printed
 * cell gets; and edits reaching one editor made once.
 */
#include <gtest/gtest.h>

#include "fake_host.h"

TEST(GridCells, StandardAndDefaultCells) {
  TestGrid t(3, 3, 1, 1);
  CGridDefaultCell* body = t.grid.GetDefaultCell(false, false);
  // Measured with the screen: " XXXXXXXXXXXX " is 14 characters.
  EXPECT_EQ(body->GetWidth(), 14 * FakeDC::kCharWidth);
  // Integer division: 13 * 3 / 2 is 19, the height that MeasureText(nullptr) gives below.
  EXPECT_EQ(body->GetHeight(), FakeDC::kLineHeight * 3 / 2);
  // The margin is one character width, 7 pixels.
  EXPECT_EQ(body->GetMargin(), static_cast<uint32_t>(FakeDC::kCharWidth));
  EXPECT_EQ(body->GetFormat(), 0x8824u);
  EXPECT_TRUE(body->GetState() & CELL_STATE_READONLY);
  // The read-only bit is set in the state, yet IsReadOnly answers false; both are pinned here.
  EXPECT_FALSE(body->IsReadOnly());
  EXPECT_EQ(body->GetBackColour(), t.platform.SysColour(COLOR_WINDOW));
  EXPECT_EQ(t.grid.GetDefaultCell(true, false)->GetBackColour(), t.platform.SysColour(COLOR_BTNFACE));

  // Without a screen the default size is fixed.
  CGridCore headless(2, 2);
  // A core built without a host has no screen to measure with, so it gets 40 by 16 with a margin
  // of 3.
  EXPECT_EQ(headless.GetDefaultCell(false, false)->GetWidth(), 40);
  EXPECT_EQ(headless.GetDefaultCell(false, false)->GetHeight(), 16);
  EXPECT_EQ(headless.GetDefaultCell(false, false)->GetMargin(), 3u);

  // A bound standard cell resolves its markers through the default cell.
  CGridCellBase* cell = t.grid.GetCell(1, 1);
  EXPECT_EQ(cell->GetText(), "");
  EXPECT_EQ(cell->GetImage(), -1);
  EXPECT_EQ(cell->GetMargin(), body->GetMargin());
  EXPECT_EQ(cell->GetTextColour(), CLR_DEFAULT_MARKER);
  EXPECT_EQ(cell->GetFont(), body->GetFont());

  CGridCell loose;
  EXPECT_EQ(loose.GetFormat(), 0u);
  EXPECT_EQ(loose.GetMargin(), 0u);
  EXPECT_EQ(loose.GetFont(), nullptr);
  LOGFONT f = MakeGridFont("Own", 20);
  loose.SetFont(&f);
  const LOGFONT* copy = loose.GetFont();
  LOGFONT g = MakeGridFont("Other", 9);
  loose.SetFont(&g);
  // A second SetFont writes over the cell's own copy, so the pointer stays the same and the value
  // is the new font.
  EXPECT_EQ(loose.GetFont(), copy);  // the copy is reused
  EXPECT_EQ(*loose.GetFont(), g);
  loose.SetFont(nullptr);
  EXPECT_TRUE(loose.UsesDefaultFont());
  loose.SetOwnerGrid(&t.grid);
  loose.SetText("x");
  // After Reset the cell has no default cell and no text, though it was bound and given text
  // before.
  loose.Reset();
  EXPECT_EQ(loose.GetDefaultCell(), nullptr);
  EXPECT_EQ(loose.GetText(), "");
}

TEST(GridCells, Measuring) {
  TestGrid t(3, 3, 1, 1);
  CGridCellBase* cell = t.grid.GetCell(1, 1);
  const int m = FakeDC::kCharWidth;  // the margin
  FakeDC dc;
  // "hello" is 5 * 7 = 35 by 13, plus a 7-pixel margin on each side: 49 by 27.
  EXPECT_EQ(cell->MeasureText("hello", &dc), (GridSize{35 + 2 * m, 13 + 2 * m}));
  // With no text the cell gives the default cell's size, 14 * 7 = 98 by 19.
  EXPECT_EQ(cell->MeasureText(nullptr, &dc), (GridSize{98, 19}));  // the default cell's size
  EXPECT_EQ(t.grid.MeasureText(1, 1, "hello"), (GridSize{35 + 2 * m, 13 + 2 * m}));  // the window's context

  cell->SetFormat(DT_WORDBREAK);
  // With DT_WORDBREAK the widest line, "abcdef", sets the width at 42, and two lines make 26.
  EXPECT_EQ(cell->MeasureText("ab\nabcdef", &dc), (GridSize{42 + 2 * m, 26 + 2 * m}));

  LOGFONT vertical = MakeGridFont("V", 12);
  vertical.lfEscapement = -900;
  cell->SetFormat(DT_SINGLELINE);
  cell->SetFont(&vertical);
  // An escapement of -900 swaps width and height; the height takes six margins, giving 35 + 42 =
  // 77.
  EXPECT_EQ(cell->MeasureText("hello", &dc), (GridSize{13 + 2 * m, 35 + 6 * m}));
  cell->SetFont(nullptr);

  cell->SetText("abc");
  CGridCellBase* fixed = t.grid.GetCell(0, 1);
  fixed->SetText("abc");
  fixed->SetFormat(DT_SINGLELINE);
  const GridSize a = cell->GetContentSize(&dc), b = fixed->GetContentSize(&dc);
  // The fixed cell, with the same text, measures one pixel more each way.
  EXPECT_EQ(b.cx, a.cx + 1);
  EXPECT_EQ(b.cy, a.cy + 1);

  // Zero-sized rectangles draw nothing.
  FakeDC none;
  // A zero width here, and a zero height in the next call, make Draw and PrintCell return false
  // with nothing drawn.
  EXPECT_FALSE(cell->Draw(&none, 1, 1, GridRect{10, 10, 10, 30}, true));
  EXPECT_FALSE(cell->PrintCell(&none, 1, 1, GridRect{10, 10, 30, 10}));
  EXPECT_TRUE(none.ops.empty());
}

TEST(GridCells, PrintingColours) {
  class MonoDC : public FakeDC {
   public:
    int NumColours() const override { return 2; }
    bool IsPrinting() const override { return true; }
  };
  TestGrid t(3, 3, 1, 1);
  t.grid.GetDefaultCell(false, false)->SetTextColour(GridRGB(255, 255, 255));
  t.grid.SetItemText(1, 1, "w");
  MonoDC mono;
  ASSERT_TRUE(t.grid.GetCell(1, 1)->PrintCell(&mono, 1, 1, GridRect{0, 0, 49, 19}));
  EXPECT_EQ(mono.TextOp("w")->colour, GridRGB(76, 150, 28));
  // With a text colour but no back colour of its own, a printed cell takes
  // the default text colour.
  t.grid.SetCellTextColour(1, 1, GridRGB(0, 128, 0));
  FakeDC colour;
  t.grid.GetCell(1, 1)->PrintCell(&colour, 1, 1, GridRect{0, 0, 49, 19});
  // The cell's own green is passed over, and the white of the default cell is printed.
  EXPECT_EQ(colour.TextOp("w")->colour, GridRGB(255, 255, 255));
}

TEST(GridCells, EditingGoesToOneEditor) {
  struct Editor : IGridEditor {
    std::vector<unsigned> chars;
    int ends = 0;
    void SendChar(unsigned ch) override { chars.push_back(ch); }
    void EndEdit() override { ++ends; }
    void CancelEdit() override {}
    void EndWithoutReport() override {}
    bool IsTextField() const override { return true; }
  };
  struct EditingGrid : TestGrid {
    EditingGrid() : TestGrid(3, 3) {}
  };
  class Grid : public CGridCore {
   public:
    using CGridCore::CGridCore;
    // Counts creations and keeps the request; the first character comes in the request, and later
    // ones through SendChar on the same editor.
    IGridEditor* CreateEditor(GridEditorRequest request) override {
      ++made;
      lastStyle = request.style;
      lastText = request.text;
      editor.chars.push_back(request.ch);
      return &editor;
    }
    Editor editor;
    int made = 0;
    uint32_t lastStyle = 0;
    std::string lastText;
  };
  Grid g(3, 3);
  g.SetItemText(1, 1, "start");
  g.SetItemFormat(1, 1, DT_RIGHT | DT_CENTER);
  CGridCellBase* cell = g.GetCell(1, 1);
  ASSERT_TRUE(cell->Edit(1, 1, GridRect{}, GridPoint{}, 8, 'a'));
  ASSERT_TRUE(cell->Edit(1, 1, GridRect{}, GridPoint{}, 8, 'b'));
  EXPECT_EQ(g.made, 1);
  // DT_RIGHT together with DT_CENTER gives the editor style 0x2.
  EXPECT_EQ(g.lastStyle, 0x2u);  // right-aligned wins over centred
  EXPECT_EQ(g.lastText, "start");
  EXPECT_EQ(g.editor.chars, (std::vector<unsigned>{'a', 'b'}));
  EXPECT_TRUE(cell->IsEditing());
  cell->EndEdit();
  EXPECT_EQ(g.editor.ends, 1);
  // Only after OnEditEnded does the cell stop editing and give up its editor window.
  cell->OnEditEnded();
  EXPECT_FALSE(cell->IsEditing());
  EXPECT_EQ(cell->GetEditorWindow(), nullptr);
}
