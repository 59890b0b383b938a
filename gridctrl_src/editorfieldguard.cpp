#include "editorfieldguard.h"

#include "wxgridclipboard.h"

std::string GroupedDigits(size_t n) {
  std::string digits = std::to_string(n);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

CEditorFieldGuard::CEditorFieldGuard(CGridCore& grid, wxTextCtrl* field)
    : m_Grid(grid), m_pField(field), m_strKept(field->GetValue()) {
  field->GetSelection(&m_nKeptFrom, &m_nKeptTo);
  field->Bind(wxEVT_TEXT_PASTE, &CEditorFieldGuard::OnPaste, this);
  field->Bind(wxEVT_TEXT, &CEditorFieldGuard::OnText, this);
}

CEditorFieldGuard::~CEditorFieldGuard() {
  m_pField->Unbind(wxEVT_TEXT_PASTE, &CEditorFieldGuard::OnPaste, this);
  m_pField->Unbind(wxEVT_TEXT, &CEditorFieldGuard::OnText, this);
}

// Ctrl+V and the field's menu: the text is read and looked at before
// anything of the field changes, and what is put in is what was looked at.
void CEditorFieldGuard::OnPaste(wxClipboardTextEvent& event) {
  std::string pasted;
  if (!m_pField->IsEditable() || !CWxGridClipboard().GetText(&pasted)) {
    event.Skip();
    return;
  }
  long from = 0, to = 0;
  m_pField->GetSelection(&from, &to);
  const wxString value = m_pField->GetValue();
  const size_t bytes =
      value.Left(from).utf8_string().size() + pasted.size() + value.Mid(to).utf8_string().size();
  if (bytes > kFieldMostBytes) {
    Refuse(bytes);
    return;
  }
  m_pField->WriteText(wxString::FromUTF8(pasted));
}

// Any other way in (a key, a drop, the middle button): the change is seen
// once made, and taken back.
void CEditorFieldGuard::OnText(wxCommandEvent& event) {
  event.Skip();
  const size_t bytes = m_pField->GetValue().utf8_string().size();
  if (bytes <= kFieldMostBytes) {
    if (!m_bKeepDue && !m_bRestoreDue) {
      m_bKeepDue = true;
      m_pField->CallAfter([this] { Keep(); });
    }
    return;
  }
  if (m_bRestoreDue) return;
  m_bRestoreDue = true;
  m_pField->CallAfter([this] { Settle(); });
  Refuse(bytes);
}

// Once the action that changed the field is over.
void CEditorFieldGuard::Keep() {
  if (!m_bKeepDue || m_bRestoreDue) return;
  m_bKeepDue = false;
  m_strKept = m_pField->GetValue();
  m_pField->GetSelection(&m_nKeptFrom, &m_nKeptTo);
}

void CEditorFieldGuard::Settle() {
  if (!m_bRestoreDue) return;
  m_bRestoreDue = false;
  m_bKeepDue = false;
  m_pField->ChangeValue(m_strKept);
  m_pField->SetSelection(m_nKeptFrom, m_nKeptTo);
}

void CEditorFieldGuard::Rebase() {
  m_bKeepDue = true;
  m_bRestoreDue = false;
  Keep();
}

void CEditorFieldGuard::Refuse(size_t bytes) {
  if (IGridHost* host = m_Grid.GetHost())
    host->ShowUserMessage("The text was not put into the cell's editor: the value would be " + GroupedDigits(bytes) +
                          " bytes long, and the editor holds at most " + GroupedDigits(kFieldMostBytes) +
                          " bytes. The editor is left as it was; a value pasted over the cell while it is not "
                          "being edited replaces it whole.");
}
