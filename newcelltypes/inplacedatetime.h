// CInPlaceDateTime: the date-time cell's editor, a date picker (or a time
// picker for DTS_TIMEFORMAT) laid over the cell. It reports once, straight
// to the grid: the picked time formatted as the cell formats it, and the
// time itself, which the grid gives the cell only when it takes the text.
// Escape reports the text the cell had, and no time.
#pragma once

#include <wx/datectrl.h>
#include <wx/timectrl.h>

#include <string>

#include "gridcore.h"

template <class Picker>
class CInPlaceDateTime : public Picker, public IGridEditor {
 public:
  CInPlaceDateTime(CGridCore& grid, wxWindow* parent, const GridEditorRequest& request);
  bool IsOk() const { return m_bCreated; }

  // A picker cannot be typed into from outside; the character is dropped.
  void SendChar(unsigned) override {}
  void EndEdit() override { Report(0); }
  void EndWithoutReport() override;
  bool IsTextField() const override { return false; }

 private:
  void OnCharHook(wxKeyEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void EndByKey(unsigned key, unsigned mods);
  void Report(unsigned mods);
  // The cell's time with the picked date (or time of day) put in.
  int64_t PickedTime() const;

  CGridCore& m_grid;
  bool m_bCreated = false;
  uint32_t m_dwStyle;
  int64_t m_tmStart;
  std::string m_strInitText;
  int m_nEditRow;
  int m_nEditCol;
  unsigned m_nExitChar = 0;
  bool m_bDone = false;
};

using CInPlaceDate = CInPlaceDateTime<wxDatePickerCtrl>;
using CInPlaceTime = CInPlaceDateTime<wxTimePickerCtrl>;

// Registers both pickers' creators (once); runs when the program links
// this library.
void RegisterInPlaceDateTime();
