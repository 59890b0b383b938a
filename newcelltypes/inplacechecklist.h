// CInPlaceCheckList: the check-combo cell's editor, a check combo box
// dropped down over the cell with its options ticked from the cell's text.
// It reports the initial text unless the user changed a tick, then the
// ticked options joined (Escape: always the initial text), once, straight
// to the grid, and then deletes itself.
#pragma once

#include <memory>
#include <string>

#include "checkcombobox.h"
#include "gridcore.h"
#include "secondpressguard.h"

class CInPlaceCheckList : public CCheckComboBox, public IGridEditor {
 public:
  CInPlaceCheckList(CGridCore& grid, wxWindow* parent, const GridEditorRequest& request);
  bool IsOk() const { return m_bCreated; }

  // There is no text field to type into.
  void SendChar(unsigned) override {}
  void EndEdit() override { Report(0); }
  void CancelEdit() override;
  void EndWithoutReport() override;
  bool IsTextField() const override { return false; }
  // Until the user changes a tick the cell's own text stands, even one
  // that names no option.
  const std::string& GetFieldText() const override {
    return m_bChanged ? CCheckComboBox::GetFieldText() : m_strInitText;
  }

 protected:
  bool HandleKey(wxKeyEvent& event) override;
  void OnTicksChanged() override { m_bChanged = true; }

 private:
  void OnKillFocus(wxFocusEvent& event);
  void OnCloseUp(wxCommandEvent& event);
  void ScheduleFocusCheck();
  void EndByKey(unsigned key, unsigned mods);
  void Report(unsigned mods);

  CGridCore& m_Grid;
  bool m_bCreated = false;
  std::string m_strInitText;
  int m_nEditRow;
  int m_nEditCol;
  unsigned m_nExitChar = 0;
  bool m_bChanged = false;
  bool m_bDone = false;
  std::unique_ptr<CSecondPressGuard> m_pSecondPress;
};

// Registers the check list editor's creator (once); RegisterNewCellEditors
// calls it.
void RegisterInPlaceCheckList();
