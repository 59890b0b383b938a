#include "axis_number_validator.h"

#include <climits>

#include <wx/intl.h>
#include <wx/textentry.h>
#include <wx/window.h>

#include "message_box.h"

namespace {

bool Parse(const wxString &digits, int *value) {
  unsigned long long number = 0;
  if (!digits.ToULongLong(&number, 10) || number > INT_MAX) return false;
  *value = static_cast<int>(number);
  return true;
}

}  // namespace

// The toolkit's text validator keeps keys other than digits out as they are
// typed and leaves the text alone when the field loses the focus, so a
// refused text (one pasted in, say) is still there to be shown and retyped.
AxisNumberValidator::AxisNumberValidator(int *value)
    : wxTextValidator(wxFILTER_EMPTY | wxFILTER_DIGITS), m_value(value) {}

wxObject *AxisNumberValidator::Clone() const { return new AxisNumberValidator(*this); }

bool AxisNumberValidator::TransferToWindow() {
  GetTextEntry()->ChangeValue(wxString::Format("%d", *m_value));
  return true;
}

bool AxisNumberValidator::TransferFromWindow() { return Parse(GetTextEntry()->GetValue(), m_value); }

// The box goes through the viewer's own, like every refusal of its dialogs:
// it then belongs to the dialog and ends with it.
bool AxisNumberValidator::Validate(wxWindow *) {
  wxTextEntry *field = GetTextEntry();
  const wxString refusal = IsValid(field->GetValue());
  if (refusal.empty()) return true;
  orvanta::ShowMessage(refusal);
  GetWindow()->SetFocus();
  field->SelectAll();
  return false;
}

// Empty or not all digits, the text validator's words; digits beyond what
// the field holds are not one of the texts it takes. The toolkit's
// catalogue gives either in the viewer's language.
wxString AxisNumberValidator::IsValid(const wxString &text) const {
  const wxString refusal = wxTextValidator::IsValid(text);
  int ignored = 0;
  if (!refusal.empty() || Parse(text, &ignored)) return refusal;
  return wxString::Format(wxGetTranslation("'%s' is not one of the valid strings"), text);
}
