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
  // The viewer's own word, as its dialogs' buttons say it: the box's stock
  // OK follows the process locale, and the toolkit's catalogue says "确认".
  box.SetOKLabel(wxString::FromUTF8("确定"));
  box.ShowModal();
}

MessageSink SetMessageSink(MessageSink sink) {
  MessageSink previous = std::move(g_sink);
  g_sink = std::move(sink);
  return previous;
}

}  // namespace orvanta
