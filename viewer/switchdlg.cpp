/*
 * Lists one line per robot in a single-selection list box, starts on the preselected line and
 * shows that line in a read-only edit. OK records the selected index and Cancel records -1, so the
 * caller maps the answer back by index.
 */
#include "switchdlg.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "modal_run.h"

namespace {
wxString U8(const std::string &text) { return wxString::FromUTF8(text); }
}  // namespace

wxBEGIN_EVENT_TABLE(CSwitchDlg, wxDialog)
  EVT_BUTTON(wxID_OK, CSwitchDlg::OnOK)
  EVT_BUTTON(wxID_CANCEL, CSwitchDlg::OnCancel)
wxEND_EVENT_TABLE()

CSwitchDlg::CSwitchDlg(wxWindow *parent, const std::vector<std::string> &lines, int preselected)
    : wxDialog(parent, wxID_ANY, U8("机械手选择界面")) {
  m_list = new wxListBox(this, IDC_ROBOT_LIST, wxDefaultPosition, wxSize(420, 360), 0, nullptr,
                         wxLB_SINGLE | wxLB_NEEDED_SB);
  for (const std::string &line : lines) m_list->Append(U8(line));
  m_current = new wxTextCtrl(this, IDC_CURRENT_MODEL, "", wxDefaultPosition, wxSize(340, -1), wxTE_READONLY);

  auto *current = new wxBoxSizer(wxHORIZONTAL);
  current->Add(new wxStaticText(this, wxID_ANY, U8("当前模型：")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  current->Add(m_current, 1);
  auto *buttons = new wxBoxSizer(wxHORIZONTAL);
  auto *ok = new wxButton(this, wxID_OK, U8("确定"));
  ok->SetDefault();
  buttons->Add(ok, 0, wxALL, 4);
  buttons->Add(new wxButton(this, wxID_CANCEL, U8("取消")), 0, wxALL, 4);
  auto *top = new wxBoxSizer(wxVERTICAL);
  top->Add(m_list, 1, wxEXPAND | wxALL, 8);
  top->Add(current, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 6);
  SetSizerAndFit(top);

  // The edit names the robot shown now; it does not follow the selection.
  if (preselected < 0 || preselected >= static_cast<int>(lines.size())) preselected = 0;
  // With no lines, nothing is selected, the edit stays empty and OK reports the list box's
  // no-selection value.
  if (!lines.empty()) {
    m_list->SetSelection(preselected);
    m_current->ChangeValue(U8(lines[static_cast<size_t>(preselected)]));
  }
}

void CSwitchDlg::OnOK(wxCommandEvent &) {
  m_nChosen = m_list->GetSelection();
  orvanta::FinishDialog(*this, wxID_OK);
}

void CSwitchDlg::OnCancel(wxCommandEvent &) {
  // -1 tells the caller no choice was made.
  m_nChosen = -1;
  orvanta::FinishDialog(*this, wxID_CANCEL);
}
