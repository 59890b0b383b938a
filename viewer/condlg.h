// The connection dialog: a serial port with its baud rate and parity, a
// scan of the serial ports, or a name (an address, a card, a local
// controller). It only collects the choice; the view opens the link.
#pragma once

#include <string>
#include <vector>

#include <wx/dialog.h>

#include "view_host.h"

class wxComboBox;

enum ConDlgControlId {
  IDC_COM_PORT = 1002,
  IDC_CONNECT_COM = 1003,
  IDC_AUTO_CONNECT = 1004,
  IDC_CONNECT_IP = 1005,
  IDC_BAUD = 1025,
  IDC_PARITY = 1026,
  IDC_IP = 1027,
};

class ConDlg : public wxDialog {
 public:
  explicit ConDlg(wxWindow *parent);

  // What the dialog ended with (button kCancel until a connect button).
  const orvanta::live::ConnectChoice &Choice() const { return m_choice; }
  wxComboBox *Combo(int id) const;

  void OnDropdownIpList();
  void OnDropdownComList();

 private:
  void OnConnectCom(wxCommandEvent &);
  void OnAutoConnect(wxCommandEvent &);
  void OnConnectIp(wxCommandEvent &);
  void OnCancel(wxCommandEvent &);
  void OnIpDropdown(wxCommandEvent &) { OnDropdownIpList(); }
  void OnComDropdown(wxCommandEvent &) { OnDropdownComList(); }
  void ReadSerialSettings();
  void Finish(int button);

  wxComboBox *m_cbIp = nullptr;
  wxComboBox *m_cbComPort = nullptr;
  wxComboBox *m_cbBaud = nullptr;
  wxComboBox *m_cbParity = nullptr;
  std::vector<std::string> m_ports;  // port numbers listed so far
  orvanta::live::ConnectChoice m_choice;

  wxDECLARE_EVENT_TABLE();
};
