#include "xyzdamo.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "axis_number_validator.h"
#include "modal_run.h"

namespace {

wxString U8(const char *text) { return wxString::FromUTF8(text); }

wxRect DialogRect(wxWindow *w, int x, int y, int width, int height) {
  return {wxDLG_UNIT(w, wxPoint(x, y)), wxDLG_UNIT(w, wxSize(width, height))};
}

}  // namespace

wxBEGIN_EVENT_TABLE(CXYZDamo, wxDialog)
  EVT_BUTTON(wxID_OK, CXYZDamo::OnOK)
  EVT_BUTTON(wxID_CANCEL, CXYZDamo::OnCancel)
  EVT_CHAR_HOOK(CXYZDamo::OnCharHook)
wxEND_EVENT_TABLE()

// The layout is given in dialog units of the dialog's own font, so the
// window grows with the font and its caption keeps room beside the title
// bar's buttons. No cancel button: closing the window or Esc cancels.
CXYZDamo::CXYZDamo(wxWindow *parent) : wxDialog(parent, IDD_XYZ_DEMO, U8("请输入轴号")) {
  SetClientSize(wxDLG_UNIT(this, wxSize(148, 118)));
  const struct {
    const char *label;
    int id;
    int *value;
    wxRect labelRect, fieldRect;
  } rows[] = {
      {"X轴：", IDC_AXIS_X, &m_nAxisX, DialogRect(this, 40, 19, 21, 8), DialogRect(this, 68, 17, 40, 14)},
      {"Y轴：", IDC_AXIS_Y, &m_nAxisY, DialogRect(this, 40, 46, 21, 8), DialogRect(this, 68, 43, 40, 14)},
      {"Z轴：", IDC_AXIS_Z, &m_nAxisZ, DialogRect(this, 40, 73, 21, 8), DialogRect(this, 68, 69, 40, 14)}};
  // Fields made in this order are validated in it: the first refused one
  // takes the focus.
  for (const auto &row : rows) {
    new wxStaticText(this, wxID_ANY, U8(row.label), row.labelRect.GetPosition(), row.labelRect.GetSize());
    new wxTextCtrl(this, row.id, "", row.fieldRect.GetPosition(), row.fieldRect.GetSize(), 0,
                   AxisNumberValidator(row.value));
  }
  const wxRect done = DialogRect(this, 58, 91, 50, 20);
  (new wxButton(this, wxID_OK, U8("完成"), done.GetPosition(), done.GetSize()))->SetDefault();
  // Esc must not fall back to the only button, which confirms.
  SetEscapeId(wxID_NONE);
}

void CXYZDamo::OnCharHook(wxKeyEvent &event) {
  if (event.GetKeyCode() == WXK_ESCAPE)
    orvanta::FinishDialog(*this, wxID_CANCEL);
  else
    event.Skip();
}

// A refused field has said why and taken the focus (its validator).
void CXYZDamo::OnOK(wxCommandEvent &) {
  if (Validate() && TransferDataFromWindow()) orvanta::FinishDialog(*this, wxID_OK);
}

void CXYZDamo::OnCancel(wxCommandEvent &) { orvanta::FinishDialog(*this, wxID_CANCEL); }
