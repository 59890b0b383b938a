// The main frame: an empty container for the view, without menu, toolbar
// or status bar.
#pragma once

#include <wx/docview.h>

class CMainFrame : public wxDocParentFrame {
 public:
  explicit CMainFrame(wxDocManager *manager);

 private:
  wxDECLARE_EVENT_TABLE();
};
