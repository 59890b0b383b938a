// The combo cell without a window: its button, its list request and the
// width of its dropped list.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "gridcellcombo.h"

namespace {
struct Editor : IGridEditor {
  GridEditorRequest request;
  std::vector<unsigned> chars;
  bool textField = true;
  void SendChar(unsigned ch) override { chars.push_back(ch); }
  void EndEdit() override {}
  void CancelEdit() override {}
  void EndWithoutReport() override {}
  bool IsTextField() const override { return textField; }
};
}  // namespace

// The cases show the button is drawn only when the cell is larger than 17 pixels both ways, the
// grid is editable and the cell is not read-only.
TEST(GridCombo, ButtonOnlyWhereItFits) {
  // The headless platform's scroll bar is 17 pixels each way.
  struct Case {
    const char* name;
    int width, height;
    bool editable, readOnly;
    bool button;
  };
  const Case cases[] = {
      {"room for it", 80, 25, true, false, true},       {"as high as the button", 80, 17, true, false, false},
      {"as narrow as the button", 17, 25, true, false, false}, {"read-only cell", 80, 25, true, true, false},
      {"grid not editable", 80, 25, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGrid t(3, 3);
    t.grid.SetRowHeight(1, c.height);
    t.grid.SetColumnWidth(1, c.width);
    ASSERT_TRUE(t.grid.SetCellType(1, 1, CGridCellCombo::GetThisClass()));
    t.grid.SetItemText(1, 1, "value");
    t.grid.SetEditable(c.editable);
    // The read-only case replaces the cell's whole state with the read-only flag.
    if (c.readOnly) t.grid.SetItemState(1, 1, CELL_STATE_READONLY);
    GridRect cell;
    ASSERT_TRUE(t.grid.GetCellRect(1, 1, &cell));
    FakeDC dc;
    t.grid.GetCell(1, 1)->Draw(&dc, 1, 1, cell);
    const auto buttons = dc.Of(DrawOp::Button);
    ASSERT_EQ(buttons.size(), c.button ? 1u : 0u);
    if (c.button) {
      // The button is a 17 pixel square in the top-right corner, its right edge at cell.right + 1.
      EXPECT_EQ(buttons[0].rect, (GridRect{cell.right + 1 - 17, cell.top, cell.right + 1, cell.top + 17}));
      ASSERT_NE(dc.TextOp("value"), nullptr);
    }
  }
}

TEST(GridCombo, EditAsksForTheListAndForwardsLaterCharacters) {
  TestGrid t(3, 3);
  std::vector<std::unique_ptr<Editor>> made;
  bool fail = false;
  // Setting fail makes the creator return nullptr, which must make Edit fail and leave the cell
  // not editing.
  t.grid.SetEditorCreator([&](CGridCore&, const GridEditorRequest& r) -> IGridEditor* {
    if (fail) return nullptr;
    made.push_back(std::make_unique<Editor>());
    made.back()->request = r;
    // Only drop-list styles get an editor that says it is not a text field.
    made.back()->textField = !IsDropListStyle(r.style);
    return made.back().get();
  });
  ASSERT_TRUE(t.grid.SetCellType(1, 1, CGridCellCombo::GetThisClass()));
  auto* combo = static_cast<CGridCellCombo*>(t.grid.GetCell(1, 1));
  combo->SetOptions({"b", "a"});
  combo->SetText("outside");
  EXPECT_EQ(combo->GetStyle(), CBS_DROPDOWN);

  fail = true;
  EXPECT_FALSE(combo->Edit(1, 1, GridRect{}, GridPoint{}, IDC_CELL_EDITOR, 'x'));
  EXPECT_FALSE(combo->IsEditing());
  fail = false;

  ASSERT_TRUE(combo->Edit(1, 1, GridRect{0, 0, 60, 24}, GridPoint{}, IDC_CELL_EDITOR, 'x'));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->request.kind, GRID_EDITOR_LIST);
  EXPECT_EQ(made[0]->request.text, "outside");
  EXPECT_EQ(made[0]->request.options, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(combo->GetEditorWindow(), made[0].get());  // drop-down: the text field
  // A second Edit while the editor is open creates none; the new character 'y' goes to the open
  // one.
  ASSERT_TRUE(combo->Edit(1, 1, GridRect{}, GridPoint{}, IDC_CELL_EDITOR, 'y'));
  EXPECT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->chars, (std::vector<unsigned>{'y'}));
  combo->OnEditEnded();

  // With CBS_SORT the request carries the options sorted, so {"b", "a"} arrives as {"a", "b"}.
  combo->SetStyle(CBS_DROPDOWNLIST | CBS_SORT);
  ASSERT_TRUE(combo->Edit(1, 1, GridRect{}, GridPoint{}, IDC_CELL_EDITOR, VK_LBUTTON));
  EXPECT_EQ(made.back()->request.options, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(combo->GetEditorWindow(), nullptr);  // a drop-list has no text field
  EXPECT_TRUE(combo->IsEditing());
}

TEST(GridCombo, DropWidth) {
  FakeDC dc;  // 7 pixels a character
  struct Case {
    std::vector<std::string> items;
    int width;
  };
  // An empty list gives 7. For "ab" and "abcd" the longest item is 4 characters, 4 * 7 = 28, plus
  // the 17 passed in, plus 7, gives 52. Forty characters would need 304, but the width stops at
  // 200.
  const Case cases[] = {
      {{}, 7},
      {{"ab", "abcd"}, 4 * 7 + 17 + 7},
      {{std::string(40, 'x')}, 200},
  };
  for (const Case& c : cases) EXPECT_EQ(CalcDropWidth(dc, c.items, 17), c.width);
}
