#include "message_box.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

namespace orvanta {
namespace {
MessageSink g_sink;
}

void ShowMessage(const wxString &text) {
  if (g_sink) {
    g_sink(text);
    return;
  }
  wxMessageBox(text, wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Orvanta"), wxOK);
}

MessageSink SetMessageSink(MessageSink sink) {
  MessageSink previous = std::move(g_sink);
  g_sink = std::move(sink);
  return previous;
}

}  // namespace orvanta
