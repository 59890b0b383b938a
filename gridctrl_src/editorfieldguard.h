// CEditorFieldGuard: keeps out of an in-place editor's toolkit text field
// what the field may not take.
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

// Keeps an editor's toolkit text field within kFieldMostBytes and, for a
// digits-only field, keeps out every character but the digits. A paste, a
// drop, a middle click or a typed key that brings in what may not come in
// is not let in: the field is left as it was (its selection too) and a
// note beside the editor says why, with the keyboard left in the field: a
// box would take it, and an editor ends its edit when its field loses it.
// A text moved within the field is judged once it has moved: the move
// puts it in before it takes it out. Lives no longer than the field.
class CEditorFieldGuard {
 public:
  // digitsOnly: nothing but the digits 0 to 9 is let in (what the field
  // holds already may stay).
  CEditorFieldGuard(CGridCore& grid, wxTextCtrl* field, bool digitsOnly = false);
  ~CEditorFieldGuard();
  CEditorFieldGuard(const CEditorFieldGuard&) = delete;
  CEditorFieldGuard& operator=(const CEditorFieldGuard&) = delete;

  // Types ch at the caret as a typed key would (Backspace deletes), unless
  // the field may not take it: the user is then told.
  void Type(unsigned ch);
  // Puts back what the field held before a change that was refused, when
  // that is still to be done: an edit ending now reports no part of what
  // was refused.
  void Settle();
  // The editor set the field itself: what it holds now is what a refused
  // change goes back to.
  void Rebase();

 private:
  enum Refusal { kTaken, kTooLong, kNotDigits };

  // Whether the field going from before to after may be let in; bytes:
  // the length after, in bytes.
  Refusal Judge(const wxString& before, const wxString& after, size_t* bytes) const;
  void OnCharHook(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnPaste(wxClipboardTextEvent& event);
  void OnText(wxCommandEvent& event);
  // Whether a character typed over the selection may go in; the user is
  // told when not.
  bool TakesTyped(unsigned ch);
  // The field with replacement in place of its selection.
  wxString WithSelectionReplaced(const wxString& replacement) const;
  void Keep();
  void Refuse(Refusal why, size_t bytes);
  void OnCaretMoved();
  // A drag of the field's own text began or ended.
  void OnDragBegin();
  void OnDragEnd();
  static void CaretMoved(void* widget, void* property, void* guard);
  static void DragBegan(void* widget, void* context, void* guard);
  static void DragEnded(void* widget, void* context, void* guard);

  CGridCore& m_Grid;
  wxTextCtrl* m_pField;
  bool m_bDigitsOnly;
  // The field as it was between the user's actions (a paste over a
  // selection is two changes: the selection taken out, the text put in).
  wxString m_strKept;
  long m_nKeptFrom = 0;
  long m_nKeptTo = 0;
  bool m_bKeepDue = false;
  bool m_bRestoreDue = false;
  // A drag from the field is under way; a change made during it is
  // judged when it ends.
  bool m_bDragging = false;
  bool m_bJudgeAtDragEnd = false;
};
