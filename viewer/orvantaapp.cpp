#include "orvantaapp.h"

#include <GL/freeglut.h>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>

#include "celleditors.h"
#include "robot_globals.h"
#include "mainfrm.h"
#include "orvantadoc.h"
#include "orvantaview.h"
#include "triad_flag.h"

const char *const kProfileGroup = "/应用程序向导生成的本地应用程序";

namespace {

constexpr size_t kRecentFiles = 4;

// The document holds nothing, so the recent-file list only ever keeps what
// the framework puts there; it is kept to 4 entries. The base constructor
// would make its history before this class's override exists, so the
// manager is initialised once the object is complete.
class COrvantaDocManager : public wxDocManager {
 public:
  COrvantaDocManager() : wxDocManager(0, false) { Initialize(); }
  wxFileHistory *OnCreateFileHistory() override { return new wxFileHistory(kRecentFiles); }
};

// The group's name is UTF-8: a plain conversion goes through the host
// locale, which under "C" turns it into an empty path, the top level.
wxString ProfileGroup() { return wxString::FromUTF8(kProfileGroup); }

class CAboutDlg : public wxDialog {
 public:
  CAboutDlg() : wxDialog(nullptr, wxID_ANY, wxString::FromUTF8("关于 Orvanta")) {
    auto *row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)),
             0, wxALL, 10);
    row->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("Orvanta，1.0 版")), 1,
             wxALIGN_CENTER_VERTICAL | wxALL, 10);
    auto *top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 1, wxEXPAND);
    top->Add(new wxButton(this, wxID_OK, wxString::FromUTF8("确定")), 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(top);
  }
};

// The toolkit's own texts (the buttons of message boxes, its stock
// dialogs) in the viewer's language, whatever the process locale: its
// Chinese catalogue is looked up in the system's locale folders.
void UseChineseToolkitTexts() {
  auto *translations = new wxTranslations;
  translations->SetLanguage("zh_CN");
  wxLogNull quiet;  // without the catalogue the toolkit speaks English
  translations->AddStdCatalog();
  wxTranslations::Set(translations);
}

void InitGlutOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  // Only the program name: the toolkit has already taken its own options.
  int argc = 1;
  char name[] = "orvanta";
  char *argv[] = {name, nullptr};
  glutInit(&argc, argv);
}

}  // namespace

wxBEGIN_EVENT_TABLE(COrvantaApp, wxApp)
  EVT_MENU(wxID_ABOUT, COrvantaApp::OnAppAbout)
wxEND_EVENT_TABLE()

COrvantaApp::COrvantaApp() {
  SetAppName("Orvanta");
  SetClassName("Orvanta.AppID.NoVersion");
}

bool COrvantaApp::OnInit() {
  if (!InitInstance()) return false;
  std::string name;
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == "--connect") name = argv[i + 1].utf8_string();
  if (!name.empty()) {
    CallAfter([this, name] {
      if (auto *view = dynamic_cast<COrvantaView *>(m_pDocManager->GetCurrentView())) view->ConnectTo(name);
    });
  }
  return true;
}

bool COrvantaApp::InitInstance() {
  RegisterNewCellEditors();  // the settings dialog's combo cells open their lists
  // Per-user settings in the XDG folder (~/.config/Orvanta.conf).
  wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
  wxFileName::Mkdir(wxStandardPaths::Get().GetUserConfigDir(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  wxConfigBase *config = wxConfigBase::Get();
  ReadCoordinateFlag(*config);
  InitGlutOnce();
  UseChineseToolkitTexts();

  m_pDocManager = new COrvantaDocManager;
  config->SetPath(ProfileGroup());
  m_pDocManager->FileHistoryLoad(*config);
  config->SetPath("/");
  new wxDocTemplate(m_pDocManager, "Orvanta", "", "", "", "Orvanta.Document", "Orvanta.Document",
                    CLASSINFO(COrvantaDoc), CLASSINFO(COrvantaView), wxTEMPLATE_VISIBLE);

  auto *frame = new CMainFrame(m_pDocManager);
  SetTopWindow(frame);
  if (!m_pDocManager->CreateNewDocument()) {
    frame->Destroy();
    return false;
  }
  frame->Show(true);
  return true;
}

int COrvantaApp::ExitInstance() {
  COrvantaView::JoinEndingLinkThreads();  // the windows are gone by now
  if (m_pDocManager) {
    wxConfigBase *config = wxConfigBase::Get();
    config->SetPath(ProfileGroup());
    m_pDocManager->FileHistorySave(*config);
    config->SetPath("/");
    wxLogNull quiet;  // settings that cannot be written are not worth a message
    config->Flush();
    delete m_pDocManager;
    m_pDocManager = nullptr;
  }
  return wxApp::OnExit();
}

void COrvantaApp::ReadCoordinateFlag(wxConfigBase &config) {
  wxString text;
  std::optional<std::string> stored;
  if (config.Read(orvanta::kTriadFlagPath, &text)) stored = std::string(text.utf8_str());
  g_bShowCoor = orvanta::ParseCoordinateFlag(stored) != 0;
}

void COrvantaApp::OnAppAbout(wxCommandEvent &) {
  CAboutDlg dlg;
  dlg.ShowModal();
}
