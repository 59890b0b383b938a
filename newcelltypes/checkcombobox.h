// CCheckComboBox: a drop-down list whose items each carry a check box. The
// list stays open while the user ticks items (a click or Space); the closed
// field and GetText show the ticked items joined by the list separator
// (checkcombotext.h). Each tick the user changes reaches the parent as a
// wxEVT_COMBOBOX event with the item's index. All state is the control's
// own, so any number of them may live side by side.
#pragma once

#include <wx/combo.h>

#include <string>
#include <vector>

#include "combolistpopup.h"

class CCheckComboBox : public wxComboCtrl, public IComboListOwner {
 public:
  CCheckComboBox() = default;
  // Always a selection-only combo: the style's own text field is dropped.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);

  // Appends an unticked item; its index.
  int AddString(const std::string& text);
  int GetCount() const { return static_cast<int>(m_arItems.size()); }
  const std::vector<std::string>& GetItems() const { return m_arItems; }
  // 1 ticked, 0 not, -1 for an index that does not exist.
  int GetCheck(int index) const;
  // 0, or -1 (nothing changed) for an index that does not exist.
  int SetCheck(int index, bool check);
  void CheckAll(bool check);
  // The ticked items joined.
  std::string GetText() const;

  // The control holds the keyboard itself once its list has closed,
  // having no text field to hold it: wx makes it unfocusable for having a
  // child (its list), and the keyboard would stay where it was. Not
  // before: it would take the keyboard as its list drops, and the theme
  // start to draw it focused just as its window hands the keyboard to the
  // list.
  void SetCanFocus(bool can) override { wxComboCtrl::SetCanFocus(can || m_bHoldsKeys); }

  // The user flips an item: the tick, the shown text and the parent's event.
  void Toggle(int index);
  // Room of an item's box at its left.
  int GetBoxWidth() const;

  // IComboListOwner
  const std::vector<std::string>& GetListItems() const override { return m_arItems; }
  int GetLineHeight() const override { return m_nLineHeight; }
  int GetDropLines() const override { return m_nDropLines; }
  int CalcDropWidth() override;
  bool IsItemChecked(int index) const override { return GetCheck(index) > 0; }
  int GetItemTextIndent() const override { return GetBoxWidth(); }
  void OnItemClicked(int index) override { Toggle(index); }
  // What the closed field shows: the joined text here.
  const std::string& GetFieldText() const override { return m_strJoined; }
  void OnListClosing() override;

 protected:
  // A key for the control before the list's own handling; true when taken.
  virtual bool HandleKey(wxKeyEvent& event) { return false; }
  // The user changed a tick.
  virtual void OnTicksChanged() {}
  // Shows the field's text anew. The control's own text is that text
  // where a toolkit text holds it whole, else empty: a long one is not
  // copied into the toolkit, whose field is drawn from GetFieldText.
  void UpdateDisplay();

  int m_nLineHeight = 0;
  int m_nDropLines = 4;

 private:
  void OnCharHook(wxKeyEvent& event);

  std::vector<std::string> m_arItems;
  std::vector<bool> m_arTicks;
  std::string m_strJoined;
  CComboListPopup* m_pPopup = nullptr;
  // The control holds the keyboard itself (see SetCanFocus).
  bool m_bHoldsKeys = false;
};
