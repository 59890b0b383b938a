/*
 * Connection dialog for a controller, reached by serial port, by automatic scan, or by IP or name.
 * Each button records its choice in m_choice and ends the dialog through FinishDialog with the
 * button id, or wxID_CANCEL for cancel. The IP list first shows the fixed names and is then filled
 * by a search run through CallRunner. That search's completion checks the shared m_alive flag so a
 * closed dialog is never touched, and m_searching allows one search at a time. The COM list only
 * appends ports that were not found before.
 */
#include "condlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "call_runner.h"
#include "com_ports.h"
#include "connect_dispatch.h"
#include "controller_api.h"
#include "modal_run.h"

namespace {

wxString U8(const char *text) { return wxString::FromUTF8(text); }

// Order matters: kDefaultBaud indexes this table, and index 4 is 38400.
const char *const kBauds[] = {"4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200", "128000", "256000"};
// The stored parity is this list's index, so the entries must keep their order.
const char *const kParities[] = {"无校验", "奇校验", "偶校验"};
constexpr int kDefaultBaud = 4;  // 38400

}  // namespace

wxBEGIN_EVENT_TABLE(ConDlg, wxDialog)
  EVT_BUTTON(IDC_CONNECT_COM, ConDlg::OnConnectCom)
  EVT_BUTTON(IDC_AUTO_CONNECT, ConDlg::OnAutoConnect)
  EVT_BUTTON(IDC_CONNECT_IP, ConDlg::OnConnectIp)
  EVT_BUTTON(wxID_CANCEL, ConDlg::OnCancel)
  EVT_COMBOBOX_DROPDOWN(IDC_IP, ConDlg::OnIpDropdown)
  EVT_COMBOBOX_DROPDOWN(IDC_COM_PORT, ConDlg::OnComDropdown)
wxEND_EVENT_TABLE()

ConDlg::ConDlg(wxWindow *parent, orvanta::live::CallRunner &calls)
    : wxDialog(parent, wxID_ANY, U8("连接控制器")), m_calls(calls) {
  // Editable combos, so GetValue can return text that is in no list.
  const long combo = wxCB_DROPDOWN;  // editable: a port or a name may be typed
  auto *serial = new wxStaticBoxSizer(wxHORIZONTAL, this);
  serial->Add(new wxStaticText(serial->GetStaticBox(), wxID_ANY, U8("串口")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  m_cbComPort = new wxComboBox(serial->GetStaticBox(), IDC_COM_PORT, "", wxDefaultPosition, wxSize(70, -1), 0,
                               nullptr, combo);
  m_cbBaud = new wxComboBox(serial->GetStaticBox(), IDC_BAUD, "", wxDefaultPosition, wxSize(100, -1), 0, nullptr,
                            combo);
  m_cbParity = new wxComboBox(serial->GetStaticBox(), IDC_PARITY, "", wxDefaultPosition, wxSize(100, -1), 0,
                              nullptr, combo);
  for (const char *baud : kBauds) m_cbBaud->Append(baud);
  for (const char *parity : kParities) m_cbParity->Append(U8(parity));
  serial->Add(m_cbComPort, 0, wxALL, 4);
  serial->Add(m_cbBaud, 0, wxALL, 4);
  serial->Add(m_cbParity, 0, wxALL, 4);
  serial->Add(new wxButton(serial->GetStaticBox(), IDC_CONNECT_COM, U8("连接")), 0, wxALL, 4);
  serial->Add(new wxButton(serial->GetStaticBox(), IDC_AUTO_CONNECT, U8("自动连接")), 0, wxALL, 4);

  auto *named = new wxStaticBoxSizer(wxHORIZONTAL, this);
  named->Add(new wxStaticText(named->GetStaticBox(), wxID_ANY, "IP"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  m_cbIp = new wxComboBox(named->GetStaticBox(), IDC_IP, "", wxDefaultPosition, wxSize(220, -1), 0, nullptr, combo);
  named->Add(m_cbIp, 0, wxALL, 4);
  named->Add(new wxButton(named->GetStaticBox(), IDC_CONNECT_IP, U8("连接")), 0, wxALL, 4);

  auto *top = new wxBoxSizer(wxVERTICAL);
  top->Add(serial, 0, wxEXPAND | wxALL, 6);
  top->Add(named, 0, wxALL, 6);
  top->Add(new wxButton(this, wxID_CANCEL, U8("取消")), 0, wxALIGN_RIGHT | wxALL, 6);
  SetSizerAndFit(top);

  // A list closed up leaves the keyboard focus on the toolkit's own drop
  // button, which the dialog's keys (Esc to cancel) never reach: it goes
  // back to the combo's entry once the toolkit is done with it.
  for (wxComboBox *list : {m_cbComPort, m_cbBaud, m_cbParity, m_cbIp})
    list->Bind(wxEVT_COMBOBOX_CLOSEUP, [this, list](wxCommandEvent &event) {
      // Deferred until the toolkit finishes closing the list, otherwise its drop button would take
      // the focus back; Skip lets its own closeup handling run.
      CallAfter([list] { list->SetFocus(); });
      event.Skip();
    });

  // Fixed names appear at once, before the search answers.
  ShowNames(orvanta::live::FixedConnectNames());
  OnDropdownIpList();
  OnDropdownComList();
  m_cbBaud->SetSelection(kDefaultBaud);
  m_cbParity->SetSelection(0);
  // Selects the first name shown, so the field starts with that text.
  m_cbIp->SetSelection(0);
}

// The flag is shared with pending search completions, which check it before touching the dialog.
ConDlg::~ConDlg() { *m_alive = false; }

// Unknown ids give nullptr.
wxComboBox *ConDlg::Combo(int id) const {
  switch (id) {
    case IDC_IP: return m_cbIp;
    case IDC_COM_PORT: return m_cbComPort;
    case IDC_BAUD: return m_cbBaud;
    case IDC_PARITY: return m_cbParity;
    default: return nullptr;
  }
}

void ConDlg::OnDropdownIpList() {
  // While a search is pending, further dropdowns start none.
  if (m_searching) return;  // its answer fills the list
  m_searching = true;
  // Shared between the work and its completion, since the work can only return an int.
  auto names = std::make_shared<std::vector<std::string>>();
  orvanta::ControllerApi &api = orvanta::Controller();
  m_calls.Run(
      [&api, names] {
        *names = orvanta::live::ConnectNames(api);
        return 0;
      },
      [this, alive = m_alive, names](int32_t) {
        // A destroyed dialog is left alone; its m_searching no longer matters.
        if (!*alive) return;
        m_searching = false;
        ShowNames(*names);
      });
}

// Keeps the common prefix so unchanged items stay put; for example the list [a,b,c] with names
// [a,b,d,e] gives same=2, deletes c and appends d and e.
void ConDlg::ShowNames(const std::vector<std::string> &names) {
  const wxString typed = m_cbIp->GetValue();
  unsigned same = 0;
  while (same < m_cbIp->GetCount() && same < names.size() && m_cbIp->GetString(same).utf8_string() == names[same])
    ++same;
  // Deleting from the end keeps the lower indices valid.
  for (unsigned i = m_cbIp->GetCount(); i-- > same;) m_cbIp->Delete(i);
  for (size_t i = same; i < names.size(); ++i) m_cbIp->Append(wxString::FromUTF8(names[i]));
  // Deleting or appending items can replace the text in the entry, so the typed text is put back;
  // ChangeValue sends no text event.
  if (m_cbIp->GetValue() != typed) m_cbIp->ChangeValue(typed);
}

void ConDlg::OnDropdownComList() {
  // No selection (-1) is clamped to 0 so it can be restored below.
  const int selected = std::max(m_cbComPort->GetSelection(), 0);
  const size_t known = m_ports.size();
  orvanta::live::AddComPorts(m_ports);
  // Only ports past the previous count are new, so earlier entries keep their positions.
  for (size_t i = known; i < m_ports.size(); ++i) m_cbComPort->Append(m_ports[i]);
  // The earlier index is restored only when nothing is selected and it still exists.
  if (m_cbComPort->GetSelection() == wxNOT_FOUND && selected < static_cast<int>(m_cbComPort->GetCount()))
    m_cbComPort->SetSelection(selected);
}

void ConDlg::ReadSerialSettings() {
  m_choice.baudText = m_cbBaud->GetValue().utf8_string();
  // A typed parity that matches no entry (-1) becomes the first one.
  m_choice.parity = std::max(m_cbParity->GetSelection(), 0);
}

void ConDlg::Finish(int button) {
  m_choice.button = button;
  // kCancel is mapped to wxID_CANCEL; every other button ends the dialog with its own id as the
  // return code.
  orvanta::FinishDialog(*this, button == orvanta::live::ConnectChoice::kCancel ? wxID_CANCEL : button);
}

void ConDlg::OnConnectCom(wxCommandEvent &) {
  // Whatever is typed or picked, unchecked here.
  m_choice.portText = m_cbComPort->GetValue().utf8_string();
  ReadSerialSettings();
  Finish(IDC_CONNECT_COM);
}

void ConDlg::OnAutoConnect(wxCommandEvent &) {
  ReadSerialSettings();  // the port list is not read: the scan finds the port
  Finish(IDC_AUTO_CONNECT);
}

void ConDlg::OnConnectIp(wxCommandEvent &) {
  // Taken as typed, so any name or address can be entered, not only listed ones.
  m_choice.nameText = m_cbIp->GetValue().utf8_string();
  Finish(IDC_CONNECT_IP);
}

void ConDlg::OnCancel(wxCommandEvent &) { Finish(orvanta::live::ConnectChoice::kCancel); }
