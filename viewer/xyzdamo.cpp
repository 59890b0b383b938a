#include "xyzdamo.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "axis_number_validator.h"
#include "modal_run.h"

namespace {
wxString U8(const char *text) { return wxString::FromUTF8(text); }
}  // namespace

wxBEGIN_EVENT_TABLE(CXYZDamo, wxDialog)
  EVT_BUTTON(wxID_OK, CXYZDamo::OnOK)
  EVT_BUTTON(wxID_CANCEL, CXYZDamo::OnCancel)
  EVT_CHAR_HOOK(CXYZDamo::OnCharHook)
wxEND_EVENT_TABLE()

// No cancel button: closing the window or Esc cancels.
CXYZDamo::CXYZDamo(wxWindow *parent) : wxDialog(parent, wxID_ANY, U8("请输入轴号")) {
  auto *grid = new wxFlexGridSizer(2, 8, 8);
  const struct {
    const char *label;
    int id;
    int *value;
  } rows[] = {{"X轴：", IDC_AXIS_X, &m_nAxisX}, {"Y轴：", IDC_AXIS_Y, &m_nAxisY}, {"Z轴：", IDC_AXIS_Z, &m_nAxisZ}};
  for (const auto &row : rows) {
    grid->Add(new wxStaticText(this, wxID_ANY, U8(row.label)), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(this, row.id, "", wxDefaultPosition, wxSize(80, -1), 0, AxisNumberValidator(row.value)));
  }
  auto *ok = new wxButton(this, wxID_OK, U8("完成"));
  ok->SetDefault();
  auto *top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 0, wxALL, 16);
  top->Add(ok, 0, wxALIGN_CENTER | wxBOTTOM, 12);
  SetSizerAndFit(top);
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
