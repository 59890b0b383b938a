// The grid's press handled late, on a busy machine: by then the user may
// have let the button go and clicked elsewhere.
#include "grid_input_fixture.h"

using namespace gridtest;

namespace {

// The grid with a button beside it, in the frame.
class GridLatePress : public GridInput {
 protected:
  void SetUp() override {
    GridInput::SetUp();
    grid->SetSize(650, 410);  // alone in the frame, it was made to fill it
    button = new wxButton(frame, wxID_ANY, "OK", wxPoint(655, 10), wxSize(40, 30));
    button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++clicked; });
    Settle(100);
    ASSERT_TRUE(button->IsShownOnScreen());
    ASSERT_FALSE(grid->GetScreenRect().Intersects(button->GetScreenRect()));
  }
  wxPoint Cell() const { return grid->ClientToScreen(Mid(3, 2)); }
  wxPoint OnButton() const { return button->ClientToScreen(wxPoint(20, 15)); }

  wxButton* button = nullptr;
  int clicked = 0;
};

}  // namespace

// A click on a cell, then one on the button, both made before the program
// handles either (sent to the X server with the loop not running): when
// the grid handles its press, its button is already up and the other click
// made. The cell takes its click and the button its own, and the grid
// holds no capture after.
TEST_F(GridLatePress, ClickElsewhereBeforeTheCellPressIsHandledReachesItsWindow) {
  ASSERT_TRUE(SendMotion(Cell()));
  ASSERT_TRUE(SendButton(Button::kLeft, true));
  ASSERT_TRUE(SendButton(Button::kLeft, false));
  ASSERT_TRUE(SendMotion(OnButton()));
  ASSERT_TRUE(SendButton(Button::kLeft, true));
  ASSERT_TRUE(SendButton(Button::kLeft, false));

  EXPECT_TRUE(SettleUntil([&] { return clicked > 0; }, 10)) << "the button's click went elsewhere";
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(grid->GetFocusCell(), CCellID(3, 2));
  EXPECT_FALSE(grid->HasCapture());
}

// The same with the button's press still held when the grid handles its
// own: a button is down, yet not for the grid.
TEST_F(GridLatePress, PressHeldElsewhereWhenTheCellPressIsHandledStaysThere) {
  ASSERT_TRUE(SendMotion(Cell()));
  ASSERT_TRUE(SendButton(Button::kLeft, true));
  ASSERT_TRUE(SendButton(Button::kLeft, false));
  ASSERT_TRUE(SendMotion(OnButton()));
  ASSERT_TRUE(SendButton(Button::kLeft, true));
  ASSERT_TRUE(SettleUntil([&] { return grid->GetFocusCell() == CCellID(3, 2); }, 10));
  ASSERT_TRUE(SendButton(Button::kLeft, false));

  EXPECT_TRUE(SettleUntil([&] { return clicked > 0; }, 10)) << "the button's click went elsewhere";
  EXPECT_EQ(clicked, 1);
  EXPECT_FALSE(grid->HasCapture());
}
