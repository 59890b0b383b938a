// CInPlaceDateTime: the date-time cell's editor, laid exactly over the
// cell: the date (or, for DTS_TIMEFORMAT, the time of day) as the locale
// writes it, one field marked, and a pair of up-down buttons at the right.
// It is drawn here rather than taken from the toolkit: the toolkit's
// pickers need more room than a grid row gives and hide the value behind
// their buttons. Keys and typing work as CDateTimeFields says; a click
// picks a field or steps it with the buttons.
//
// It reports once, straight to the grid: the picked time formatted as the
// cell formats it, and the time itself, which the grid gives the cell only
// when it takes the text. Escape, or an edit that leaves the picked time
// as it came (whatever was stepped or typed on the way), reports the text
// the cell had, byte for byte, and no time: a cell's own text ("due
// 2026-12-31, see notes") is not replaced by an edit that changed nothing.
#pragma once

#include <wx/control.h>

#include <string>

#include "datetimefields.h"
#include "gridcore.h"

class CInPlaceDateTime : public wxControl, public IGridEditor {
 public:
  CInPlaceDateTime(CGridCore& grid, wxWindow* parent, const GridEditorRequest& request);
  bool IsOk() const { return m_bCreated; }

  // A character forwarded by the grid is typed into the current field.
  void SendChar(unsigned ch) override;
  void EndEdit() override { Report(0); }
  void CancelEdit() override;
  void EndWithoutReport() override;
  bool IsTextField() const override { return false; }

  // What the editor shows.
  std::string GetDisplayText() const { return m_Fields.Text(); }
  const CDateTimeFields& GetFields() const { return m_Fields; }
  // The up-down buttons, and the room left of them for the text (client
  // coordinates); whether the whole text fits in that room.
  wxRect GetSpinRect() const;
  wxRect GetTextRect() const;
  bool TextFits() const;
  // Where a field's text starts and ends (client x).
  std::pair<int, int> FieldExtent(int field) const;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void Changed();
  void EndByKey(unsigned key, unsigned mods);
  void Report(unsigned mods);
  int TextWidth(const std::string& text) const;

  CGridCore& m_Grid;
  bool m_bCreated = false;
  uint32_t m_dwStyle;
  CDateTimeFields m_Fields;
  // The time the picker showed when it opened.
  int64_t m_tmOpened;
  std::string m_strInitText;
  int m_nEditRow;
  int m_nEditCol;
  unsigned m_nExitChar = 0;
  bool m_bDone = false;
};

// Registers the picker's creator for both kinds, date and time (once);
// RegisterNewCellEditors calls it.
void RegisterInPlaceDateTime();
