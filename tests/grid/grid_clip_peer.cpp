// A second program on the same display for the clipboard tests, so that the
// X selection really passes between two clients.
//   grid_clip_peer get         prints the clipboard's text and exits
//   grid_clip_peer put TEXT    owns the clipboard with TEXT, prints "ready",
//                              and serves it until its standard input closes
#include <poll.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) return 3;
  wxTheApp->CallOnInit();
  int rc = 0;
  {
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    if (std::strcmp(argv[1], "get") == 0) {
      wxTextDataObject data;
      if (wxTheClipboard->Open() && wxTheClipboard->GetData(data)) {
        std::fputs(data.GetText().utf8_str(), stdout);
      } else {
        rc = 1;
      }
      wxTheClipboard->Close();
    } else if (std::strcmp(argv[1], "put") == 0 && argc > 2) {
      if (!wxTheClipboard->Open() || !wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(argv[2])))) {
        rc = 1;
      } else {
        wxTheClipboard->Close();
        std::puts("ready");
        std::fflush(stdout);
        for (;;) {
          while (loop.Pending()) loop.Dispatch();
          pollfd in{STDIN_FILENO, POLLIN, 0};
          if (poll(&in, 1, 10) > 0) {
            char c;
            if (read(STDIN_FILENO, &c, 1) <= 0) break;
          }
        }
      }
    } else {
      rc = 2;
    }
  }
  std::fflush(stdout);
  wxEntryCleanup();
  return rc;
}
