// CInPlaceList: the combo cell's editor, a combo control dropped down over
// the cell. A toolkit combo box cannot be as low as a grid row and refuses
// a text outside its options, so this is a combo control with a list popup
// of its own. It reports its end once, straight to the grid, then deletes
// itself.
#pragma once

#include <wx/combo.h>

#include <string>
#include <vector>

#include "combolistpopup.h"
#include "gridcellcombo.h"
#include "gridcore.h"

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

 private:
  void OnCharHook(wxKeyEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void ScheduleFocusCheck();
  void Step(int delta);
  void EndByKey(unsigned key, unsigned mods);
  void Report(unsigned mods);

  CGridCore& m_Grid;
  bool m_bCreated = false;
  uint32_t m_dwStyle;
  std::vector<std::string> m_Options;
  int m_nDropLines = 4;
  int m_nLineHeight;
  std::string m_strInitText;
  int m_nEditRow;
  int m_nEditCol;
  unsigned m_nExitChar = 0;
  CComboListPopup* m_pPopup = nullptr;
  bool m_bDone = false;
};

// Registers the list editor's creator (once); RegisterNewCellEditors calls it.
void RegisterInPlaceList();
