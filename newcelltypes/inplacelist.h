// CInPlaceList: the combo cell's editor, a combo control dropped down over
// the cell. A toolkit combo box cannot be as low as a grid row and refuses
// a text outside its options, so this is a combo control with a list popup
// of its own. It reports its end once, straight to the grid, then deletes
// itself.
#pragma once

#include <wx/combo.h>

#include <string>
#include <vector>

#include "gridcellcombo.h"
#include "gridcore.h"

class CListPopup;

class CInPlaceList : public wxComboCtrl, public IGridEditor {
 public:
  // rect: the cell; the list below it is 4 cell heights high.
  CInPlaceList(CGridCore& grid, wxWindow* parent, const GridEditorRequest& request);
  bool IsOk() const { return m_bCreated; }

  void SendChar(unsigned ch) override;
  void EndEdit() override;
  void EndWithoutReport() override;
  bool IsTextField() const override { return !IsDropListStyle(m_dwStyle); }

  int CalcDropWidth();
  // The user picked an option: it becomes the value and the edit ends.
  void Choose(int index);
  const std::vector<std::string>& GetOptions() const { return m_options; }
  int GetDropLines() const { return m_nDropLines; }
  int GetLineHeight() const { return m_nLineHeight; }

 private:
  void OnCharHook(wxKeyEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void ScheduleFocusCheck();
  void Step(int delta);
  void EndByKey(unsigned key, unsigned mods);
  void Report(unsigned mods);

  CGridCore& m_grid;
  bool m_bCreated = false;
  uint32_t m_dwStyle;
  std::vector<std::string> m_options;
  int m_nDropLines = 4;
  int m_nLineHeight;
  std::string m_strInitText;
  int m_nEditRow;
  int m_nEditCol;
  unsigned m_nExitChar = 0;
  CListPopup* m_popup = nullptr;
  bool m_bDone = false;
};

// Registers the list editor's creator (once); RegisterNewCellEditors calls it.
void RegisterInPlaceList();
