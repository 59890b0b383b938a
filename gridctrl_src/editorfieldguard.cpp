#include "editorfieldguard.h"

#include <gtk/gtk.h>

#include "griddigits.h"
#include "gridctrl.h"
#include "inplaceedit.h"
#include "wxgridclipboard.h"

std::string GroupedDigits(size_t n) {
  std::string digits = std::to_string(n);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

namespace {

// The grid window an editor lies in, or null.
CGridCtrl* GridWindow(CGridCore& grid) {
  IGridHost* host = grid.GetHost();
  return host ? dynamic_cast<CGridCtrl*>(static_cast<wxWindow*>(host->NativeWindow())) : nullptr;
}

// The editor a field is part of: the grid's child that holds it.
wxWindow* EditorOf(wxWindow* field, wxWindow* grid) {
  wxWindow* editor = field;
  while (editor->GetParent() && editor->GetParent() != grid) editor = editor->GetParent();
  return editor;
}

bool IsModifierKey(int code) {
  return code == WXK_SHIFT || code == WXK_CONTROL || code == WXK_ALT || code == WXK_RAW_CONTROL ||
         code == WXK_WINDOWS_LEFT || code == WXK_WINDOWS_RIGHT;
}

}  // namespace

CEditorFieldGuard::CEditorFieldGuard(CGridCore& grid, wxTextCtrl* field, bool digitsOnly)
    : m_Grid(grid), m_pField(field), m_bDigitsOnly(digitsOnly), m_strKept(field->GetValue()) {
  field->GetSelection(&m_nKeptFrom, &m_nKeptTo);
  field->Bind(wxEVT_CHAR_HOOK, &CEditorFieldGuard::OnCharHook, this);
  field->Bind(wxEVT_CHAR, &CEditorFieldGuard::OnChar, this);
  field->Bind(wxEVT_TEXT_PASTE, &CEditorFieldGuard::OnPaste, this);
  field->Bind(wxEVT_TEXT, &CEditorFieldGuard::OnText, this);
  if (GtkWidget* entry = static_cast<GtkWidget*>(field->GetHandle())) {
    g_signal_connect(entry, "drag-begin", G_CALLBACK(&CEditorFieldGuard::DragBegan), this);
    g_signal_connect(entry, "drag-end", G_CALLBACK(&CEditorFieldGuard::DragEnded), this);
    g_signal_connect(entry, "notify::cursor-position", G_CALLBACK(&CEditorFieldGuard::CaretMoved), this);
    g_signal_connect(entry, "notify::selection-bound", G_CALLBACK(&CEditorFieldGuard::CaretMoved), this);
  }
}

CEditorFieldGuard::~CEditorFieldGuard() {
  m_pField->Unbind(wxEVT_CHAR_HOOK, &CEditorFieldGuard::OnCharHook, this);
  m_pField->Unbind(wxEVT_CHAR, &CEditorFieldGuard::OnChar, this);
  m_pField->Unbind(wxEVT_TEXT_PASTE, &CEditorFieldGuard::OnPaste, this);
  m_pField->Unbind(wxEVT_TEXT, &CEditorFieldGuard::OnText, this);
  if (GtkWidget* entry = static_cast<GtkWidget*>(m_pField->GetHandle()))
    g_signal_handlers_disconnect_by_data(entry, this);
}

CEditorFieldGuard::Refusal CEditorFieldGuard::Judge(const wxString& before, const wxString& after,
                                                    size_t* bytes) const {
  const std::string text = after.utf8_string();
  *bytes = text.size();
  if (text.size() > kFieldMostBytes) return kTooLong;
  if (m_bDigitsOnly && !GridBringsInOnlyDigits(before.utf8_string(), text)) return kNotDigits;
  return kTaken;
}

wxString CEditorFieldGuard::WithSelectionReplaced(const wxString& replacement) const {
  long from = 0, to = 0;
  m_pField->GetSelection(&from, &to);
  const wxString value = m_pField->GetValue();
  return value.Left(from) + replacement + value.Mid(to);
}

// The note goes with the next key.
void CEditorFieldGuard::OnCharHook(wxKeyEvent& event) {
  event.Skip();
  if (IsModifierKey(event.GetKeyCode())) return;
  if (CGridCtrl* grid = GridWindow(m_Grid)) grid->HideEditorNote();
}

// A typed key is judged before it goes in, so a refused one never shows.
void CEditorFieldGuard::OnChar(wxKeyEvent& event) {
  const wxChar ch = event.GetUnicodeKey();
  if (ch == WXK_NONE || ch < ' ' || ch == 127 || event.GetKeyCode() >= WXK_START ||
      (GridKeyMods(event) & MK_CONTROL) || IsSystemKey(event)) {
    event.Skip();
    return;
  }
  if (TakesTyped(ch)) event.Skip();
}

bool CEditorFieldGuard::TakesTyped(unsigned ch) {
  size_t bytes = 0;
  const Refusal why = Judge(m_pField->GetValue(), WithSelectionReplaced(wxString(wxUniChar(ch))), &bytes);
  if (why == kTaken) return true;
  Refuse(why, bytes);
  return false;
}

void CEditorFieldGuard::Type(unsigned ch) {
  if (ch >= ' ' && ch != 127 && !TakesTyped(ch)) return;
  TypeIntoField(*m_pField, ch);
}

// Ctrl+V and the field's menu: the text is read and judged before
// anything of the field changes, and what is put in is what was judged.
void CEditorFieldGuard::OnPaste(wxClipboardTextEvent& event) {
  std::string pasted;
  if (!m_pField->IsEditable() || !CWxGridClipboard().GetText(&pasted)) {
    event.Skip();
    return;
  }
  size_t bytes = 0;
  Refusal why = kTooLong;
  wxString text;
  if (pasted.size() > kFieldMostBytes) {
    bytes = WithSelectionReplaced(wxString()).utf8_string().size() + pasted.size();
  } else {
    text = wxString::FromUTF8(pasted);
    why = Judge(m_pField->GetValue(), WithSelectionReplaced(text), &bytes);
  }
  if (why != kTaken) {
    Refuse(why, bytes);
    return;
  }
  m_pField->WriteText(text);
}

// Any other way in (a drop, the middle button, an input method): the
// change is seen once made, and taken back.
void CEditorFieldGuard::OnText(wxCommandEvent& event) {
  event.Skip();
  if (m_bRestoreDue) return;
  size_t bytes = 0;
  const Refusal why = Judge(m_strKept, m_pField->GetValue(), &bytes);
  if (why == kTaken) {
    if (!m_bKeepDue) {
      m_bKeepDue = true;
      m_pField->CallAfter([this] { Keep(); });
    }
    return;
  }
  if (m_bDragging) {
    m_bJudgeAtDragEnd = true;
    return;
  }
  m_bRestoreDue = true;
  m_pField->CallAfter([this] { Settle(); });
  Refuse(why, bytes);
}

// Once the action that changed the field is over; a field caught half
// way through a move within it is not kept.
void CEditorFieldGuard::Keep() {
  if (!m_bKeepDue || m_bRestoreDue) return;
  m_bKeepDue = false;
  size_t bytes = 0;
  const wxString value = m_pField->GetValue();
  if (Judge(m_strKept, value, &bytes) != kTaken) return;
  m_strKept = value;
  m_pField->GetSelection(&m_nKeptFrom, &m_nKeptTo);
}

// Restoring is not a move of the user's: the caret the text's change puts
// at its start is not kept.
void CEditorFieldGuard::Settle() {
  if (!m_bRestoreDue) return;
  m_bKeepDue = false;
  m_bJudgeAtDragEnd = false;
  m_pField->ChangeValue(m_strKept);
  m_pField->SetSelection(m_nKeptFrom, m_nKeptTo);
  m_bRestoreDue = false;
}

void CEditorFieldGuard::Rebase() {
  m_bKeepDue = false;
  m_bRestoreDue = false;
  m_bJudgeAtDragEnd = false;
  m_strKept = m_pField->GetValue();
  m_pField->GetSelection(&m_nKeptFrom, &m_nKeptTo);
}

void CEditorFieldGuard::OnDragBegin() {
  m_bDragging = true;
  m_bJudgeAtDragEnd = false;
}

// A text dropped back into the field it came from has been put in and
// then taken out where it was: only now is the field what the move made.
void CEditorFieldGuard::OnDragEnd() {
  m_bDragging = false;
  if (!m_bJudgeAtDragEnd || m_bRestoreDue) return;
  m_bJudgeAtDragEnd = false;
  size_t bytes = 0;
  const Refusal why = Judge(m_strKept, m_pField->GetValue(), &bytes);
  if (why == kTaken) {
    m_bKeepDue = true;
    Keep();
    return;
  }
  m_bRestoreDue = true;
  Settle();
  Refuse(why, bytes);
}

// The caret or the selection moved with the text as it was kept: a change
// refused now goes back to them.
void CEditorFieldGuard::OnCaretMoved() {
  if (m_bKeepDue || m_bRestoreDue || m_bDragging || m_pField->GetValue() != m_strKept) return;
  m_pField->GetSelection(&m_nKeptFrom, &m_nKeptTo);
}

void CEditorFieldGuard::CaretMoved(void*, void*, void* guard) { static_cast<CEditorFieldGuard*>(guard)->OnCaretMoved(); }

void CEditorFieldGuard::DragBegan(void*, void*, void* guard) { static_cast<CEditorFieldGuard*>(guard)->OnDragBegin(); }

void CEditorFieldGuard::DragEnded(void*, void*, void* guard) { static_cast<CEditorFieldGuard*>(guard)->OnDragEnd(); }

void CEditorFieldGuard::Refuse(Refusal why, size_t bytes) {
  CGridCtrl* grid = GridWindow(m_Grid);
  if (!grid) return;
  const std::string text =
      why == kTooLong ? "Not put in: the value would be " + GroupedDigits(bytes) +
                            " bytes long, and this editor holds at most " + GroupedDigits(kFieldMostBytes) + " bytes."
                      : std::string("Not put in: this cell takes the digits 0 to 9 only.");
  grid->ShowEditorNote(EditorOf(m_pField, grid)->GetScreenRect(), text);
}
