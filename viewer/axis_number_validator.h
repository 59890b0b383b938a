// The validator of a field that holds a controller axis number: digits
// only, a whole number from 0 to the largest int.
#pragma once

#include <wx/valtext.h>

class AxisNumberValidator : public wxTextValidator {
 public:
  explicit AxisNumberValidator(int *value);

  wxObject *Clone() const override;
  bool TransferToWindow() override;
  bool TransferFromWindow() override;
  // Refuses a text that is no axis number: the reason in a box over the
  // dialog, then the field focused with its text selected for retyping.
  bool Validate(wxWindow *parent) override;
  // The toolkit's own reason for refusing text, empty when it is a number.
  wxString IsValid(const wxString &text) const override;

 private:
  int *m_value;
};
