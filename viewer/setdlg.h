// The axis settings dialog: a two-column grid of the robot's directions,
// axis lengths and FRAME parameters. What it shows and what OK writes come
// from the live layer's settings model; the dialog only puts them in a grid
// and reads the edited texts back.
#pragma once

#include <string>
#include <vector>

#include <wx/dialog.h>

#include "settings_model.h"

class CGridCtrl;

enum SetDlgControlId { IDD_SETTINGS = 313, IDC_GRID = 1099 };

class CSetDlg : public wxDialog {
 public:
  CSetDlg(wxWindow *parent, orvanta::live::SettingsModel &model);

  CGridCtrl *Grid() const { return m_Grid; }

  // Builds the grid from the model.
  void FillGrid();
  // Makes (row, col) a drop-list combo cell with these options, showing
  // the first.
  void SetComboCell(int row, int col, const std::vector<std::string> &options);

 private:
  void OnOK(wxCommandEvent &);
  void OnCancel(wxCommandEvent &);

  orvanta::live::SettingsModel &m_model;
  CGridCtrl *m_Grid = nullptr;

  wxDECLARE_EVENT_TABLE();
};
