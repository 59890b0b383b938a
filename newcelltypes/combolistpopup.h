// The list a combo control drops down: one line per item, as high as the
// combo says, following the pointer. The combo tells it what the items are
// and what a click does; a list of check items draws a box before each
// text, and a click on one ticks it with the list left open.
#pragma once

#include <wx/combo.h>
#include <wx/vlbox.h>

#include <string>
#include <vector>

union _GdkEvent;

class IComboListOwner {
 public:
  virtual ~IComboListOwner() = default;
  virtual const std::vector<std::string>& GetListItems() const = 0;
  virtual int GetLineHeight() const = 0;
  virtual int GetDropLines() const = 0;
  // Width of the dropped list.
  virtual int CalcDropWidth() = 0;
  // The item's tick (check lists only).
  virtual bool IsItemChecked(int) const { return false; }
  // Room at an item's left before its text.
  virtual int GetItemTextIndent() const { return 2; }
  // The user clicked an item.
  virtual void OnItemClicked(int index) = 0;
  // False while a text field of the combo is to keep the keyboard.
  virtual bool ListTakesFocus() const { return true; }
  // What a combo without a text field shows in its field, as the owner's
  // own bytes: the field draws only the start of it that it can show.
  virtual const std::string& GetFieldText() const = 0;
  // The item the combo's value is, or wxNOT_FOUND.
  virtual int GetValueItem() const { return wxNOT_FOUND; }
  // The list is closing; the combo takes the keyboard next.
  virtual void OnListClosing() {}
};

// Whether an editor made of a combo holds the keyboard: its list is
// dropped, or the combo (its text field included) has the keyboard both
// where wx says and where the toolkit says, within its window. wx may
// still name a window the toolkit never gave the keyboard to.
bool ComboHoldsKeyboard(wxComboCtrl& combo);

class CComboListPopup : public wxVListBox, public wxComboPopup {
 public:
  // combo: the control the list drops from, which is also its owner.
  CComboListPopup(wxComboCtrl* combo, IComboListOwner* owner, bool checks)
      : m_pCombo(combo), m_pOwner(owner), m_bChecks(checks) {}
  ~CComboListPopup() override;
  bool Create(wxWindow* parent) override;
  wxWindow* GetControl() override { return this; }
  // The toolkit focuses the list as it drops, and on a click on a line; a
  // combo whose field keeps the keyboard has it stay there.
  void SetFocus() override {
    if (m_pOwner->ListTakesFocus()) wxVListBox::SetFocus();
  }
  // A plain list shows where the combo's value is among the items (the
  // owner knows, from its own bytes); a check list's value is its ticks,
  // not a line.
  void SetStringValue(const wxString&) override;
  wxString GetStringValue() const override { return m_pCombo->GetValue(); }
  wxSize GetAdjustedSize(int minWidth, int, int) override;
  // The field of a combo without a text field, drawn as the toolkit draws
  // it but from the owner's text and no further than the field reaches:
  // the toolkit's own drawing lays out the whole value, which for a long
  // one holds the window for seconds and overflows the text engine's
  // coordinates.
  void PaintComboControl(wxDC& dc, const wxRect& rect) override;
  // Drops the list if it is closed and moves its selection delta items,
  // stopping at the ends (from none: to the first, or the last going up).
  // The item selected; wxNOT_FOUND for an empty list.
  int StepSelection(int delta);
  // Drops the list if it is closed and selects item index (in range).
  void SelectItem(int index);
  // A press outside the dropped list closes it; the press then goes on to
  // the window of this program it was on, as if the list had not been
  // there (a click on another cell of the grid ends the edit and makes
  // that cell the focus cell). A press on the combo itself only closes.
  void OnDismiss() override;

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  wxCoord OnMeasureItem(size_t) const override { return m_pOwner->GetLineHeight(); }

 private:
  void OnMotion(wxMouseEvent& event);
  void OnClick(wxMouseEvent& event);
  void OnClosed(wxCommandEvent& event);

  wxComboCtrl* m_pCombo;
  IComboListOwner* m_pOwner;
  bool m_bChecks;
  // The press that closed the list, to go on once the combo is done with
  // the closing; null when none.
  _GdkEvent* m_pPress = nullptr;
};
