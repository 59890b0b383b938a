/*
 * A fixed 1000 by 720 document parent frame titled Orvanta that handles no events.
 */
#include "mainfrm.h"

wxBEGIN_EVENT_TABLE(CMainFrame, wxDocParentFrame)
wxEND_EVENT_TABLE()

CMainFrame::CMainFrame(wxDocManager *manager)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, "Orvanta", wxDefaultPosition, wxSize(1000, 720)) {}
