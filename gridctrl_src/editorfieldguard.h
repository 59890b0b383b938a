// CEditorFieldGuard: keeps an in-place editor's toolkit text field within
// the most it is given.
#pragma once

#include <wx/clipbrd.h>
#include <wx/textctrl.h>

#include <cstddef>
#include <string>

#include "gridcore.h"

// The most an editor's toolkit text field is given, in bytes. The
// toolkit moves the caret of its text fields (the single-line one and the
// multi-line one alike) by one character in a time that grows with the
// square of the line's length: some 25 ms for 512 tabs (the slowest text
// tried), 90 ms for 1,024, 0.4 s for 4,000 bytes of plain text, a minute
// and more for 64 KB. A value past this is not edited in place, and
// nothing is let into an open field past it.
inline constexpr size_t kFieldMostBytes = 512;

// n with a comma between each three digits ("65,534"), as sizes are told
// to the user.
std::string GroupedDigits(size_t n);

// Keeps an editor's toolkit text field within kFieldMostBytes. A paste, a
// drop or typed text that would take it past that is not put in: the
// field is left as it was (its selection too) and the user is told,
// where the field would keep the start of it that fits, or all of it
// while keys on it stall. Lives no longer than the field.
class CEditorFieldGuard {
 public:
  CEditorFieldGuard(CGridCore& grid, wxTextCtrl* field);
  ~CEditorFieldGuard();
  CEditorFieldGuard(const CEditorFieldGuard&) = delete;
  CEditorFieldGuard& operator=(const CEditorFieldGuard&) = delete;

  // Puts back what the field held before a change that took it too far,
  // when that is still to be done: an edit ending now reports no part of
  // what was refused.
  void Settle();
  // The editor set the field itself: what it holds now is what a refused
  // change goes back to.
  void Rebase();

 private:
  void OnPaste(wxClipboardTextEvent& event);
  void OnText(wxCommandEvent& event);
  void Keep();
  void Refuse(size_t bytes);

  CGridCore& m_Grid;
  wxTextCtrl* m_pField;
  // The field as it was between the user's actions (a paste over a
  // selection is two changes: the selection taken out, the text put in).
  wxString m_strKept;
  long m_nKeptFrom = 0;
  long m_nKeptTo = 0;
  bool m_bKeepDue = false;
  bool m_bRestoreDue = false;
};
