// The application object: start-up, the about box and the per-user settings.
#pragma once

#include <wx/app.h>
#include <wx/docview.h>

class wxConfigBase;

class COrvantaApp : public wxApp {
 public:
  COrvantaApp();

  // Start-up; "--connect NAME" then connects by that name at once.
  bool OnInit() override;
  int OnExit() override { return ExitInstance(); }

  bool InitInstance();
  int ExitInstance();

  // Reads the triad flag from the user's configuration into g_bShowCoor.
  static void ReadCoordinateFlag(wxConfigBase &config);

  void OnAppAbout(wxCommandEvent &event);

  wxDocManager *GetDocManager() const { return m_pDocManager; }

 private:
  wxDocManager *m_pDocManager = nullptr;
  wxDECLARE_EVENT_TABLE();
};


// Group of the framework's own settings (the recent-file list).
extern const char *const kProfileGroup;
