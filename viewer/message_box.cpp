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
  wxMessageDialog box(nullptr, text, wxTheApp ? wxTheApp->GetAppDisplayName() : wxString("Orvanta"), wxOK);
  // The box's own OK comes from the desktop's translations, which follow
  // the process locale; the toolkit's catalogue gives the viewer's word.
  box.SetOKLabel(wxGetTranslation("OK"));
  box.ShowModal();
}

MessageSink SetMessageSink(MessageSink sink) {
  MessageSink previous = std::move(g_sink);
  g_sink = std::move(sink);
  return previous;
}

}  // namespace orvanta
