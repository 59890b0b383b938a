// Sorting, the text files, the clipboard and printing, each made alone over
// a fake table and fakes of the other parts it asks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gridclipboard.h"
#include "gridfileio.h"
#include "gridprinter.h"
#include "gridsorter.h"
#include "part_fakes.h"

namespace {

std::vector<std::string> Column(const FakeTable& table, int col) {
  std::vector<std::string> texts;
  for (int row = table.GetFixedRowCount(); row < table.GetRowCount(); ++row) texts.push_back(table.GetItemText(row, col));
  return texts;
}

struct SortHooks : CGridSorter::Hooks {
  int stops = 0;
  void StopEditing() override { ++stops; }
};

struct ClipboardHooks : CGridClipboard::Hooks {
  CGridClipboard* clipboard = nullptr;
  int stops = 0;
  bool CopySelectionText(std::string* text) override { return clipboard->CopySelectionText(text); }
  bool PasteTextAt(CCellID start, const std::string& text, bool selectPasted) override {
    return clipboard->PasteTextAt(start, text, selectPasted);
  }
  void EmptySelectedCells() override { clipboard->EmptySelectedCells(); }
  void StopEditing() override { ++stops; }
};

struct PrintHooks : CGridPrinter::Hooks {
  std::vector<std::string> log;
  void PrintRowSpan(IGridDC*, int, int, int, GridRect&, bool&) override { log.push_back("row span"); }
  void PrintColumnTitles(IGridDC*, GridPrintInfo*) override { log.push_back("column titles"); }
  void PrintPageHeader(IGridDC*, GridPrintInfo*) override { log.push_back("header"); }
  void PrintPageFooter(IGridDC*, GridPrintInfo*) override { log.push_back("footer"); }
  void PrintRowTitles(IGridDC*, GridPrintInfo*) override { log.push_back("row titles"); }
};

}  // namespace

// ---- Sorting ---------------------------------------------------------------------------

TEST(GridSorterPart, SortsTheScrollingRowsAndKeepsTheHeaderInStep) {
  FakeTable table(5, 3, 1, 1);
  const char* texts[] = {"d", "b", "c", "a"};
  for (int row = 1; row <= 4; ++row) table.Cell(row, 1).SetText(texts[row - 1]);
  FakeSelection selection;
  selection.SetFocusCell(CCellID(2, 2));
  FakeRepaint repaint;
  SortHooks hooks;
  CGridSorter sorter(table, table, table, selection, repaint, hooks);

  ASSERT_TRUE(sorter.SortItems(1, true, 0));
  EXPECT_EQ(Column(table, 1), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(sorter.GetSortColumn(), 1);
  EXPECT_TRUE(sorter.GetSortAscending());
  EXPECT_EQ(selection.focus, CCellID());
  EXPECT_GE(hooks.stops, 1);
  EXPECT_EQ(repaint.invalidated, (std::vector<CCellID>{{0, 1}}));
  ASSERT_TRUE(sorter.SortItems(1, false, 0));
  EXPECT_EQ(Column(table, 1), (std::vector<std::string>{"d", "c", "b", "a"}));

  // A change in another column leaves the order shown; one in the sorted
  // column, or of the whole table, clears it.
  sorter.OnCellsModified(2, 2);
  EXPECT_EQ(sorter.GetSortColumn(), 1);
  sorter.OnCellsModified(3, 1);
  EXPECT_EQ(sorter.GetSortColumn(), -1);
}

// The storage column being sorted is the sorter's while the virtual-mode
// compare runs, and nobody's after.
TEST(GridSorterPart, VirtualModeSortsTheRowOrderByTheStorageColumn) {
  FakeTable table(4, 3, 1, 0);
  table.virtualMode = true;
  table.order = {0, 2, 1};
  FakeSelection selection;
  FakeRepaint repaint;
  SortHooks hooks;
  CGridSorter sorter(table, table, table, selection, repaint, hooks);
  EXPECT_FALSE(sorter.SortItems(1, true, 0));  // no compare of owner rows

  const std::vector<std::string> byStorage[3] = {{"h", "x", "y", "z"}, {"h", "b", "c", "a"}, {"h", "3", "1", "2"}};
  std::vector<int> columnsRead;
  sorter.SetRowOrderCompare([&](int a, int b) {
    const int col = sorter.GetSortingColumn();
    columnsRead.push_back(col);
    return byStorage[col][static_cast<size_t>(a)] < byStorage[col][static_cast<size_t>(b)];
  });
  ASSERT_TRUE(sorter.SortItems(1, true, 0));
  EXPECT_EQ(table.rowOrder, (std::vector<int>{0, 2, 3, 1}));
  EXPECT_EQ(columnsRead.front(), 2);
  EXPECT_EQ(sorter.GetSortingColumn(), -1);
}

// ---- Text files ------------------------------------------------------------------------

TEST(GridFileIOPart, LoadsWithDrawingOffAndSavesWhatItLoaded) {
  FakeOutside outside;
  FakeTable table;
  FakeRepaint repaint;
  FakeScrolling scrolling;
  FakeSizing sizing;
  CGridFileIO files(outside.binding, table, table, table, repaint, scrolling, sizing);

  const std::string text = "A,B\r\n1,2\r\n\"x,y\",3\r\n";
  ASSERT_TRUE(files.LoadText(text, ','));
  EXPECT_EQ(table.log,
            (std::vector<std::string>{"delete all", "column A", "column B", "row 1 2", "row x,y 3", "rows loaded"}));
  EXPECT_EQ(repaint.redrawSwitches, (std::vector<bool>{false, true}));
  EXPECT_EQ(sizing.log, (std::vector<std::string>{"fit columns -1 3"}));
  EXPECT_EQ(scrolling.recalcs, 1);
  EXPECT_EQ(table.modifiedCalls, (std::vector<std::pair<int, int>>{{-1, -1}}));
  EXPECT_EQ(files.SaveText(','), text);

  table.virtualMode = true;
  EXPECT_FALSE(files.LoadText(text, ','));
}

// ---- The clipboard -----------------------------------------------------------------------

TEST(GridClipboardPart, CopiesAndPastesOverHiddenColumns) {
  FakeOutside outside;
  FakeTable table(6, 5, 1, 1);
  table.widths[3] = 0;
  FakeLayout layout(outside.binding, table);
  FakeSelection selection;
  selection.states = &table;
  for (const auto& rc : std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 4}, {2, 2}})
    selection.MarkSelected(rc.first, rc.second, true);
  FakeEditState editing;
  FakeRepaint repaint;
  CGridPress press(outside.binding);
  ClipboardHooks hooks;
  CGridClipboard clipboard(outside.binding, table, table, table, layout, selection, editing, repaint, press, hooks);
  hooks.clipboard = &clipboard;

  // The hidden column gives no field; unselected cells inside the bounds
  // give empty ones.
  std::string text;
  ASSERT_TRUE(clipboard.CopySelectionText(&text));
  EXPECT_EQ(text, "1,1\t1,2\t1,4\r\n\t2,2\t");
  clipboard.OnEditCopy();
  EXPECT_EQ(outside.host.clipboard, text);

  // Fields go to the shown columns from the start cell on, trimmed, each
  // through the checked change; the pasted block is selected.
  ASSERT_TRUE(clipboard.PasteTextAt(CCellID(3, 2), "a \tb\r\nc", true));
  EXPECT_EQ(editing.modified,
            (std::vector<std::pair<CCellID, std::string>>{{{3, 2}, "a"}, {{3, 4}, "b"}, {{4, 2}, "c"}}));
  EXPECT_EQ(selection.log.back(), "area 3,2-4,4");

  // Select all names the pressed cell and then the focus.
  press.SetPressedCell(CCellID(2, 3));
  selection.focus = CCellID(4, 4);
  outside.owner.notices.clear();
  clipboard.OnEditSelectAll();
  ASSERT_EQ(outside.owner.notices.size(), 2u);
  EXPECT_EQ(outside.owner.notices[0].code, GRID_SEL_CHANGING);
  EXPECT_EQ(outside.owner.notices[0].row, 2);
  EXPECT_EQ(outside.owner.notices[1].code, GRID_SEL_CHANGED);
  EXPECT_EQ(outside.owner.notices[1].row, 4);

  // Nothing editable: cut and paste are off, copy is not.
  editing.editable = false;
  EXPECT_TRUE(clipboard.CanEditCopy());
  EXPECT_FALSE(clipboard.CanEditCut());
  EXPECT_FALSE(clipboard.CanEditPaste());
}

// ---- Printing --------------------------------------------------------------------------

TEST(GridPrinterPart, LaysPagesOutAndDrawsOneThroughItsSteps) {
  FakeOutside outside;
  FakeTable table(12, 3, 1, 1);  // 11 body rows of 20 pixels
  FakeLayout layout(outside.binding, table);
  FakeRepaint painting;
  PrintHooks hooks;
  CGridPrinter printer(outside.binding, table, table, table, layout, painting, hooks);

  // The page is the grid's width with margins (4 + 4 characters of 7
  // pixels): 206 wide, as high on square paper, which leaves 206 - 20 (the
  // fixed row) - 6 lines of 13 = 108 pixels, five rows a page.
  GridPrintInfo info;
  ASSERT_TRUE(printer.OnBeginPrinting(GridSize{1000, 1000}, &info));
  EXPECT_EQ(printer.GetPageSize(), (GridSize{206, 206}));
  EXPECT_EQ(printer.GetPageStarts(), (std::vector<int>{1, 6, 11}));
  EXPECT_EQ(info.lastPage, 3);

  FakeDC dc;
  info.currentPage = 2;
  printer.OnPrint(&dc, &info);
  EXPECT_EQ(hooks.log, (std::vector<std::string>{"header", "row titles", "column titles", "footer"}));

  // Margins with no room left for a row: nothing to print, and the user is told.
  printer.SetMargins(20, 20, -1, -1, -1, -1, -1);
  EXPECT_FALSE(printer.OnBeginPrinting(GridSize{1000, 1000}, &info));
  EXPECT_EQ(outside.host.messages.size(), 1u);
}
