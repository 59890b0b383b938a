// The connection dialog: a serial port with its baud rate and parity, a
// scan of the serial ports, or a name (an address, a card, a local
// controller). It only collects the choice; the view opens the link.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "view_host.h"

class wxComboBox;

namespace orvanta::live {
class CallRunner;
}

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
  // The network search for the name list runs through calls, off the
  // window's thread: the dialog shows at once with the fixed names, and
  // the list takes the names found when the search answers.
  ConDlg(wxWindow *parent, orvanta::live::CallRunner &calls);
  ~ConDlg() override;

  // What the dialog ended with (button kCancel until a connect button).
  const orvanta::live::ConnectChoice &Choice() const { return m_choice; }
  wxComboBox *Combo(int id) const;

  // Starts a search for the name list, unless one is out already.
  void OnDropdownIpList();
  void OnDropdownComList();
  // A search for the name list is out.
  bool Searching() const { return m_searching; }

 private:
  void OnConnectCom(wxCommandEvent &);
  void OnAutoConnect(wxCommandEvent &);
  void OnConnectIp(wxCommandEvent &);
  void OnCancel(wxCommandEvent &);
  void OnIpDropdown(wxCommandEvent &) { OnDropdownIpList(); }
  void OnComDropdown(wxCommandEvent &) { OnDropdownComList(); }
  void ReadSerialSettings();
  // Brings the name list to names, leaving alone what it holds already
  // (the list may be dropped) and the text in its entry.
  void ShowNames(const std::vector<std::string> &names);
  void Finish(int button);

  wxComboBox *m_cbIp = nullptr;
  wxComboBox *m_cbComPort = nullptr;
  wxComboBox *m_cbBaud = nullptr;
  wxComboBox *m_cbParity = nullptr;
  std::vector<std::string> m_ports;  // port numbers listed so far
  orvanta::live::CallRunner &m_calls;
  // Cleared when the dialog goes: a search answering later finds no list.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  bool m_searching = false;
  orvanta::live::ConnectChoice m_choice;

  wxDECLARE_EVENT_TABLE();
};
