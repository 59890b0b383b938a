/*
 * Exercises the per-cell accessors of CGridCore through TestGrid fixtures from fake_host.h. It
 * covers which setters raise the cell and grid-wide modified flags, how the selection map tracks
 * the selected state bit, and how GetNextItem walks from a start cell. It also checks how virtual
 * mode fills cells through the owner's fill callback. Table-driven tests build a fresh grid inside
 * each loop pass so no flag or selection carries into the next case, and SCOPED_TRACE labels each
 * failure with its case. The owner fixture's answer callback lets the last test veto
 * ModifyCellTextChecked at its start or its end.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fake_host.h"

TEST(GridItems, SettersAndTheModifiedRules) {
  // One row per setter: the call to make, whether it should mark cell (2,1) modified, and a check
  // that the value reads back.
  struct Case {
    const char* name;
    std::function<bool(CGridCore&)> set;
    bool marksModified;
    std::function<bool(CGridCore&)> readBack;
  };
  LOGFONT bold = MakeGridFont("Bold", 14, 700);
  // Text, formatted text, data and image mark the cell modified; format, colours and font change
  // appearance only and leave both flags clear.
  const Case cases[] = {
      {"text", [](CGridCore& g) { return g.SetItemText(2, 1, "hello"); }, true,
       [](CGridCore& g) { return g.GetItemText(2, 1) == "hello"; }},
      {"formatted text", [](CGridCore& g) { return g.SetItemTextFromFormat(2, 1, "%d-%s", 7, "x"); }, true,
       [](CGridCore& g) { return g.GetItemText(2, 1) == "7-x"; }},
      {"data", [](CGridCore& g) { return g.SetItemData(2, 1, 42); }, true,
       [](CGridCore& g) { return g.GetItemData(2, 1) == 42; }},
      {"image", [](CGridCore& g) { return g.SetItemImage(2, 1, 3); }, true,
       [](CGridCore& g) { return g.GetItemImage(2, 1) == 3; }},
      {"format", [](CGridCore& g) { return g.SetItemFormat(2, 1, DT_RIGHT); }, false,
       [](CGridCore& g) { return g.GetItemFormat(2, 1) == DT_RIGHT; }},
      {"back colour", [](CGridCore& g) { return g.SetCellBackColour(2, 1, 0x123456); }, false,
       [](CGridCore& g) { return g.GetCellBackColour(2, 1) == 0x123456; }},
      {"text colour", [](CGridCore& g) { return g.SetCellTextColour(2, 1, 0x654321); }, false,
       [](CGridCore& g) { return g.GetCellTextColour(2, 1) == 0x654321; }},
      {"font", [&bold](CGridCore& g) { return g.SetItemFont(2, 1, &bold); }, false,
       [&bold](CGridCore& g) { return *g.GetItemFont(2, 1) == bold; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new grid per case, cleared just below, so the modified checks see only this setter's
    // effect.
    TestGrid t(4, 3, 1, 1);
    t.grid.SetModified(false);
    ASSERT_TRUE(c.set(t.grid));
    EXPECT_TRUE(c.readBack(t.grid));
    // Both the cell's own bit and the grid-wide flag must agree with the table.
    EXPECT_EQ(t.grid.GetModified(2, 1), c.marksModified);
    EXPECT_EQ(t.grid.GetModified(), c.marksModified);
    // Virtual mode refuses every setter.
    TestGrid v;
    v.grid.SetVirtualMode(true);
    v.grid.SetRowCount(4);
    v.grid.SetColumnCount(3);
    EXPECT_FALSE(c.set(v.grid));
  }

  TestGrid t(4, 3, 1, 1);
  // The grid has 4 rows, numbered 0 to 3, so row -1 and row 4 are out of range: reads give an
  // empty string and the write is refused.
  EXPECT_EQ(t.grid.GetItemText(-1, 0), "");
  EXPECT_EQ(t.grid.GetItemText(4, 0), "");
  EXPECT_FALSE(t.grid.SetItemText(4, 0, "x"));

  // SetItem with only the state: the grid-wide flag is set, the cell's own
  // bit follows the given state.
  t.grid.SetModified(false);
  CELL_INFO item;
  // Comma expressions fill the record on one line; only the state field is named in the mask.
  item.row = 2, item.col = 2, item.mask = CELL_INFO_STATE, item.state = CELL_STATE_READONLY;
  ASSERT_TRUE(t.grid.SetItem(&item));
  EXPECT_TRUE(t.grid.GetModified());
  EXPECT_FALSE(t.grid.GetModified(2, 2));
  EXPECT_TRUE(t.grid.GetItemState(2, 2) & CELL_STATE_READONLY);

  // A full record round trip.
  item.mask = CELL_INFO_TEXT | CELL_INFO_DATA | CELL_INFO_BACKCOLOUR | CELL_INFO_MARGIN;
  // The row, column and readonly state set above stay in the record, and this time the mask names
  // only text, data, colour and margin.
  item.text = "round", item.data = 9, item.bkColour = 0xABCDEF, item.margin = 5;
  ASSERT_TRUE(t.grid.SetItem(&item));
  CELL_INFO back;
  // The state bit is added to the mask so the read returns the modified bit that the text change
  // set.
  back.row = 2, back.col = 2, back.mask = item.mask | CELL_INFO_STATE;
  ASSERT_TRUE(t.grid.GetItem(&back));
  EXPECT_EQ(back.text, "round");
  EXPECT_EQ(back.data, 9);
  EXPECT_EQ(back.bkColour, 0xABCDEFu);
  EXPECT_EQ(back.margin, 5u);
  EXPECT_TRUE(back.state & CELL_STATE_MODIFIED);
  EXPECT_FALSE(t.grid.SetItem(nullptr));

  // Clearing the grid-wide flag clears every cell's bit.
  t.grid.SetItemText(1, 1, "a");
  t.grid.SetItemText(3, 2, "b");
  // Two separate cells are marked first so the loop proves the reset reaches more than one cell.
  t.grid.SetModified(false);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_FALSE(t.grid.GetModified(r, c));
}

TEST(GridItems, SelectionMapFollowsTheStateBit) {
  TestGrid t(5, 4, 1, 1);
  EXPECT_TRUE(t.grid.SetItemState(2, 2, CELL_STATE_SELECTED));
  EXPECT_TRUE(t.grid.IsCellSelected(2, 2));
  EXPECT_EQ(t.grid.GetSelectedCount(), 1);
  // Writing a state without the selected bit takes the cell back out of the selection map.
  t.grid.SetItemState(2, 2, 0);
  EXPECT_EQ(t.grid.GetSelectedCount(), 0);

  t.grid.SetSelectionArea(1, 1, 2, 3);
  // Rows 1 to 2 times columns 1 to 3 give 2 x 3 = 6 cells.
  EXPECT_EQ(t.grid.GetSelectedCount(), 6);
  EXPECT_EQ(t.grid.GetSelectionBounds(), CCellArea(1, 1, 2, 3));
  // A range starting in the fixed rows is cut to the first scrolling row.
  t.grid.SetSelectionArea(0, 0, 1, 1);
  EXPECT_EQ(t.grid.GetSelectionBounds(), CCellArea(1, 1, 1, 1));
  // Row 5 lies past the last row (4), so the area is rejected, and the count of 0 also shows the
  // earlier selection was dropped.
  t.grid.SetSelectionArea(1, 1, 5, 1);  // beyond the table: nothing
  EXPECT_EQ(t.grid.GetSelectedCount(), 0);
  t.grid.SelectAllScrollCells();
  // 12 is the 4 scrolling rows times the 3 scrolling columns of the 5 x 4 grid.
  EXPECT_EQ(t.grid.GetSelectedCount(), 12);
  t.grid.SetFocusCell(0, 0);  // raised to the first scrolling cell
  EXPECT_EQ(t.grid.GetFocusCell(), CCellID(1, 1));
  t.grid.ClearSelection();
  EXPECT_EQ(t.grid.GetSelectedCount(), 0);
  // Clearing the selection also resets the focus cell to a default CCellID.
  EXPECT_EQ(t.grid.GetFocusCell(), CCellID());

  TestGrid v;
  v.grid.SetVirtualMode(true);
  v.grid.SetRowCount(5);
  v.grid.SetColumnCount(4);
  // The call reports failure because virtual mode stores no cell, yet the selection map still
  // records the bit, as the next two checks show.
  EXPECT_FALSE(v.grid.SetItemState(3, 3, CELL_STATE_SELECTED));  // no cell, map still follows
  EXPECT_TRUE(v.grid.IsCellSelected(3, 3));
  EXPECT_TRUE(v.grid.GetItemState(3, 3) & CELL_STATE_SELECTED);
  v.grid.SetItemState(3, 3, 0);
  EXPECT_FALSE(v.grid.IsCellSelected(3, 3));
}

TEST(GridItems, NextItemSearch) {
  TestGrid t(6, 6, 1, 1);
  // Selected cells sit at (2,1), (2,4) and (4,3); (1,3) is readonly and (5,5) is the only modified
  // cell once the flags are cleared.
  t.grid.SetItemState(2, 4, CELL_STATE_SELECTED);
  t.grid.SetItemState(2, 1, CELL_STATE_SELECTED);
  t.grid.SetItemState(4, 3, CELL_STATE_SELECTED);
  t.grid.SetItemState(1, 3, CELL_STATE_READONLY);
  t.grid.SetModified(false);
  t.grid.SetItemText(5, 5, "m");
  struct Case {
    CCellID start;
    int flags;
    CCellID want;
  };
  // Each row gives a start cell, request and direction flags, and the expected hit; an empty
  // CCellID means nothing was found.
  const Case cases[] = {
      {{2, 3}, GRID_FIND_SELECTED | GRID_FIND_TORIGHT, {2, 4}},
      {{2, 4}, GRID_FIND_SELECTED | GRID_FIND_TORIGHT, {}},  // never start itself
      {{2, 3}, GRID_FIND_SELECTED | GRID_FIND_TOLEFT, {2, 1}},
      {{0, 3}, GRID_FIND_SELECTED | GRID_FIND_BELOW, {4, 3}},
      {{4, 3}, GRID_FIND_READONLY | GRID_FIND_ABOVE, {1, 3}},
      {{4, 3}, GRID_FIND_SELECTED | GRID_FIND_ABOVE, {}},
      {{2, 4}, GRID_FIND_SELECTED | GRID_FIND_BELOW | GRID_FIND_TORIGHT, {}},  // columns from 5 on only
      {{2, 2}, GRID_FIND_SELECTED | GRID_FIND_BELOW | GRID_FIND_TORIGHT, {2, 4}},
      {{2, 4}, GRID_FIND_SELECTED | 0xE00, {4, 3}},  // later rows start at the first scrolling column
      {{-1, -1}, GRID_FIND_SELECTED | 0xE00, {2, 1}},
      {{0, 0}, GRID_FIND_MODIFIED | 0xE00, {5, 5}},
      {{2, 3}, GRID_FIND_TORIGHT, {}},  // no request bit
      {{2, 3}, GRID_FIND_SELECTED, {}},  // no direction
  };
  for (const Case& c : cases) {
    // Flags are printed in hex so combined bits stay readable in the trace.
    SCOPED_TRACE(::testing::Message() << c.start.row << "," << c.start.col << " flags " << std::hex << c.flags);
    EXPECT_EQ(t.grid.GetNextItem(c.start, c.flags), c.want);
  }
}

TEST(GridItems, VirtualModeAsksTheOwnerForEachCell) {
  TestGrid t;
  t.grid.SetVirtualMode(true);
  EXPECT_FALSE(t.grid.IsEditable());
  EXPECT_EQ(t.grid.GetFitScope(), 1);
  t.grid.SetRowCount(3);
  t.grid.SetColumnCount(2);
  t.grid.SetFixedColumnCount(1);
  // Display row 1 maps to entry 1 of the order {2, 0, 1}, so the owner is asked for data row 0, as
  // checked below.
  ASSERT_TRUE(t.grid.SetRowOrder({2, 0, 1}));
  int askedRow = -1;
  t.owner.fill = [&askedRow](CELL_INFO& item) {
    askedRow = item.row;
    item.text = "owner row " + std::to_string(item.row);
    item.fgColour = 0x0000FF;
  };
  CGridCellBase* cell = t.grid.GetCell(1, 1);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(askedRow, 0);
  EXPECT_EQ(cell->GetText(), "owner row 0");
  EXPECT_EQ(cell->GetTextColour(), 0x0000FFu);
  EXPECT_EQ(cell->GetState() & CELL_STATE_FIXED, 0u);
  // Only column 0 was made fixed, so cell (0,0) carries the fixed bits while cell (1,1) above has
  // none.
  EXPECT_EQ(t.grid.GetCell(0, 0)->GetState() & 0x70u, CELL_STATE_FIXED | CELL_STATE_FIXEDCOL);
  // Unanswered fields keep the defaults of the default cell.
  t.owner.fill = [](CELL_INFO&) {};
  EXPECT_EQ(t.grid.GetCell(2, 1)->GetFormat(), t.grid.GetDefaultCell(false, false)->GetFormat());
  // Only 3 rows exist, so row 3 has no cell.
  EXPECT_EQ(t.grid.GetCell(3, 1), nullptr);
  EXPECT_FALSE(t.grid.SetCellBackColour(1, 1, 0x112233));
}

TEST(GridItems, ReentrantOwnerDoesNotCorruptTheAnswer) {
  TestGrid t;
  t.grid.SetVirtualMode(true);
  t.grid.SetRowCount(4);
  t.grid.SetColumnCount(4);
  CGridCore* grid = &t.grid;
  int depth = 0;
  // The depth counter lets only the outer call read a neighbour; the nested call answers with
  // plain "row,col", so nesting stops after one level.
  t.owner.fill = [grid, &depth](CELL_INFO& item) {
    const int row = item.row, col = item.col;
    if (depth == 0) {
      ++depth;
      // Reading a neighbour while answering.
      std::string neighbour = grid->GetItemText((row + 1) % 4, (col + 1) % 4);
      --depth;
      item.text = "cell " + std::to_string(row) + "," + std::to_string(col) + " next " + neighbour;
    } else {
      item.text = std::to_string(row) + "," + std::to_string(col);
    }
  };
  // The neighbour of (1,2) is (2,3), so the outer answer embeds the nested "2,3"; for (3,3) the
  // modulo wraps the neighbour to (0,0).
  EXPECT_EQ(t.grid.GetItemText(1, 2), "cell 1,2 next 2,3");
  EXPECT_EQ(t.grid.GetCell(3, 3)->GetText(), "cell 3,3 next 0,0");

  // Two grids in virtual mode hand out cells of their own.
  TestGrid other;
  other.grid.SetVirtualMode(true);
  other.grid.SetRowCount(1);
  other.grid.SetColumnCount(1);
  other.owner.fill = [](CELL_INFO& item) { item.text = "other"; };
  // The cell from this grid is read again only after the other grid has filled its own cell, so
  // its text shows the two grids do not share one cell.
  CGridCellBase* mine = t.grid.GetCell(0, 0);
  other.grid.GetCell(0, 0);
  EXPECT_EQ(mine->GetText(), "cell 0,0 next 1,1");
  EXPECT_EQ(mine->GetOwnerGrid(), &t.grid);
}

TEST(GridItems, CheckedTextChangeVetoes) {
  struct Case {
    const char* name;
    bool editable;
    intptr_t startAnswer, endAnswer;
    bool validates;
    std::string want;
    bool modified;
  };
  const Case cases[] = {
      {"accepted", true, 0, 0, true, "new", true},
      {"start vetoed", true, -1, 0, true, "old", false},
      {"end vetoed", true, 0, -1, true, "old", false},
      {"not valid", true, 0, 0, false, "old", false},
      {"read-only grid", false, 0, 0, true, "old", false},
  };
  // Picky lets each case choose whether the cell accepts the new text.
  class Picky : public CGridCell {
   public:
    bool ok = true;
    bool ValidateText(const std::string&) override { return ok; }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGrid t(3, 3);
    t.grid.SetItemText(1, 1, "old");
    auto* picky = new Picky;
    // The replacement cell gets the same owner grid and text as the cell it replaces, so only the
    // validation result differs.
    picky->SetOwnerGrid(&t.grid);
    picky->SetText("old");
    picky->ok = c.validates;
    CGridCellBase* replaced = t.grid.GetCell(1, 1);
    ASSERT_TRUE(t.grid.SetCell(1, 1, picky));
    delete replaced;  // the caller's once it is replaced
    t.grid.SetEditable(c.editable);
    t.grid.SetModified(false);
    // An answer of -1 to the starting or ended notice vetoes the change; 0 lets it go on.
    t.owner.answer = [&c](int code, int, int) {
      return code == GRID_EDIT_STARTING ? c.startAnswer : code == GRID_EDIT_ENDED ? c.endAnswer : 0;
    };
    t.grid.ModifyCellTextChecked(1, 1, "new");
    EXPECT_EQ(t.grid.GetItemText(1, 1), c.want);
    EXPECT_EQ(t.grid.GetModified(1, 1), c.modified);
  }
  // The same text changes nothing and asks no more than the start.
  TestGrid t(3, 3);
  t.grid.SetItemText(1, 1, "same");
  t.grid.ModifyCellTextChecked(1, 1, "same");
  // ASSERT rather than EXPECT stops the test before notices[0] is read if no notice arrived.
  ASSERT_EQ(t.owner.notices.size(), 1u);
  EXPECT_EQ(t.owner.notices[0].code, GRID_EDIT_STARTING);
}
