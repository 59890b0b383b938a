// The XYZ demo's axis dialog: three controller axis numbers for the gantry.
#pragma once

#include <wx/dialog.h>

enum XyzDamoControlId { IDD_XYZ_DEMO = 346, IDC_AXIS_X = 1024, IDC_AXIS_Y = 1103, IDC_AXIS_Z = 1104 };

class CXYZDamo : public wxDialog {
 public:
  explicit CXYZDamo(wxWindow *parent);

  int m_nAxisX = 0;
  int m_nAxisY = 1;
  int m_nAxisZ = 2;

 private:
  void OnOK(wxCommandEvent &);
  void OnCancel(wxCommandEvent &);  // also what closing the window sends
  void OnCharHook(wxKeyEvent &event);

  wxDECLARE_EVENT_TABLE();
};
