// The robot choice dialog: one line per robot the controller reports that
// the model table knows. It answers with the index of the chosen line, so
// nothing is ever read back out of the displayed text.
#pragma once

#include <string>
#include <vector>

#include <wx/dialog.h>

class wxListBox;
class wxTextCtrl;

enum SwitchDlgControlId { IDC_ROBOT_LIST = 1022, IDC_CURRENT_MODEL = 1096 };

class CSwitchDlg : public wxDialog {
 public:
  // preselected: the line to start on (the robot chosen before, else 0).
  CSwitchDlg(wxWindow *parent, const std::vector<std::string> &lines, int preselected);

  // The chosen line after OK; -1 after cancel (the caller keeps its
  // preselected line).
  int Chosen() const { return m_nChosen; }
  wxListBox *List() const { return m_list; }
  wxTextCtrl *CurrentModel() const { return m_current; }

 private:
  void OnOK(wxCommandEvent &);
  void OnCancel(wxCommandEvent &);

  wxListBox *m_list = nullptr;
  wxTextCtrl *m_current = nullptr;
  int m_nChosen = -1;

  wxDECLARE_EVENT_TABLE();
};
