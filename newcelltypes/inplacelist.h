// CInPlaceList: the combo cell's editor, a combo control dropped down over
// the cell. A toolkit combo box cannot be as low as a grid row and refuses
// a text outside its options, so this is a combo control with a list popup
// of its own. It reports its end once, straight to the grid, then deletes
// itself.
//
// The value is the editor's own bytes, never read back from the toolkit
// unless the user typed: Escape, or an end with nothing typed or chosen,
// reports the cell's text as it was, and a chosen option its own text,
// whatever a toolkit text would have made of them. A drop-down whose
// field cannot hold the cell's text whole is not opened (the user is
// told): an edit there would write back only what the field held. An
// option it cannot hold, chosen, shows its start in a field that takes
// no typing until another option is chosen.
#pragma once

#include <wx/combo.h>

#include <memory>
#include <string>
#include <vector>

#include "combolistpopup.h"
#include "editorfieldguard.h"
#include "gridcellcombo.h"
#include "gridcore.h"
#include "secondpressguard.h"

class CInPlaceList : public wxComboCtrl, public IGridEditor, public IComboListOwner {
 public:
  // rect: the cell; the list below it is 4 cell heights high.
  CInPlaceList(CGridCore& grid, wxWindow* parent, const GridEditorRequest& request);
  bool IsOk() const { return m_bCreated; }

  void SendChar(unsigned ch) override;
  void EndEdit() override;
  void CancelEdit() override;
  void EndWithoutReport() override;
  bool IsTextField() const override { return !IsDropListStyle(m_dwStyle); }
  // Without a text field the combo holds the keyboard itself once its
  // list has closed: wx makes it unfocusable for having a child (its
  // list), and the keyboard would stay where it was. Not before: the
  // combo would take the keyboard as its list drops, and the theme start
  // to draw it focused just as its window hands the keyboard to the list.
  void SetCanFocus(bool can) override { wxComboCtrl::SetCanFocus(can || m_bHoldsKeys); }

  // The user picked an option: it becomes the value and the edit ends.
  void Choose(int index);
  const std::vector<std::string>& GetOptions() const { return m_Options; }

  // IComboListOwner
  const std::vector<std::string>& GetListItems() const override { return m_Options; }
  int GetDropLines() const override { return m_nDropLines; }
  int GetLineHeight() const override { return m_nLineHeight; }
  int CalcDropWidth() override;
  void OnItemClicked(int index) override;
  // A drop-down's field keeps the keyboard while its list is dropped.
  bool ListTakesFocus() const override { return !IsTextField(); }
  const std::string& GetFieldText() const override { return Value(); }
  int GetValueItem() const override;
  void OnListClosing() override;

 private:
  // The value shown: the option chosen last, else the cell's text.
  const std::string& Value() const { return m_nChosen >= 0 ? m_Options[m_nChosen] : m_strInitText; }
  // Fills the field, or the toolkit's copy of the value, with Value().
  void ShowValue();
  // Whether the user changed a drop-down's field from what it was given;
  // typed: its text then.
  bool FieldChanged(std::string* typed) const;
  // What the edit reports (typed: room for a typed text).
  const std::string& Result(std::string* typed) const;
  void OnCharHook(wxKeyEvent& event);
  // Keys and characters of a drop-down's field, before the combo would
  // hand them to its list.
  void OnFieldKey(wxKeyEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  // Once the list has closed, the focus may already be elsewhere.
  void OnCloseUp(wxCommandEvent& event);
  void ScheduleFocusCheck();
  // delta options on from the one shown, stopping at the ends; the option
  // it reaches is the value.
  void Step(int delta);
  // Option index (in range) is the value.
  void ChooseItem(int index);
  int NextStartingWith(unsigned ch) const;
  void EndByKey(unsigned key, unsigned mods);
  void Report(unsigned mods);

  CGridCore& m_Grid;
  bool m_bCreated = false;
  uint32_t m_dwStyle;
  std::vector<std::string> m_Options;
  int m_nDropLines = 4;
  int m_nLineHeight;
  std::string m_strInitText;
  // The option chosen last (-1: none yet).
  int m_nChosen = -1;
  // What a drop-down's field was given for Value(): a field that still
  // holds it holds Value(), byte for byte.
  wxString m_strFieldGiven;
  int m_nEditRow;
  int m_nEditCol;
  unsigned m_nExitChar = 0;
  CComboListPopup* m_pPopup = nullptr;
  bool m_bDone = false;
  // The combo holds the keyboard itself (see SetCanFocus).
  bool m_bHoldsKeys = false;
  std::unique_ptr<CEditorFieldGuard> m_pFieldGuard;
  std::unique_ptr<CSecondPressGuard> m_pSecondPress;
};

// Registers the list editor's creator (once); RegisterNewCellEditors calls it.
void RegisterInPlaceList();
