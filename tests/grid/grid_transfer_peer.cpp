// A second program on the same display for the clipboard and drag and
// drop tests, so that the data really passes between two X clients.
//   grid_transfer_peer get          prints the clipboard's text and exits
//   grid_transfer_peer put TEXT     owns the clipboard with TEXT, prints
//                                   "ready", and serves it until its
//                                   standard input closes
//   grid_transfer_peer drag X Y TEXT  a window at X, Y of the screen
//                                   (200 x 120); prints "ready" once it is
//                                   shown; a press and a move in it drag
//                                   TEXT (copy or move allowed): it prints
//                                   "dragging" as the drag starts and
//                                   "result copy|move|none" after it
//   grid_transfer_peer drop X Y     such a window taking dropped text: it
//                                   prints "over" when a drag first moves
//                                   over it, and "dropped TEXT" for a drop
//                                   (tabs, returns and newlines as \t, \r,
//                                   \n), and takes it as a move
// The window kinds run until their standard input closes.
#include <poll.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dnd.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string Escaped(const wxString& text) {
  std::string out;
  for (char c : text.utf8_string()) {
    if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

// Runs the loop until the standard input closes.
void Serve(wxEventLoop& loop) {
  for (;;) {
    while (loop.Pending()) loop.Dispatch();
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 10) > 0) {
      char c;
      if (read(STDIN_FILENO, &c, 1) <= 0) break;
    }
  }
}

class TextTarget : public wxTextDropTarget {
 public:
  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override {
    if (!m_bSaidOver) Say("over");
    m_bSaidOver = true;
    return wxDragMove;
  }
  bool OnDropText(wxCoord, wxCoord, const wxString& text) override {
    Say("dropped " + Escaped(text));
    return true;
  }

 private:
  bool m_bSaidOver = false;
};

class SourcePanel : public wxPanel {
 public:
  SourcePanel(wxWindow* parent, const wxString& text) : wxPanel(parent), m_text(text) {
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
      m_pressed = e.GetPosition();
      m_armed = true;
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { m_armed = false; });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
      if (!m_armed || !e.LeftIsDown() || std::abs(e.GetPosition().x - m_pressed.x) < 5) return;
      m_armed = false;
      Say("dragging");
      wxTextDataObject data(m_text);
      wxDropSource source(data, this);
      const wxDragResult result = source.DoDragDrop(wxDrag_AllowMove | wxDrag_DefaultMove);
      Say(std::string("result ") + (result == wxDragMove ? "move" : result == wxDragCopy ? "copy" : "none"));
    });
  }

 private:
  wxString m_text;
  wxPoint m_pressed;
  bool m_armed = false;
};

// The window of the drag kinds, shown and mapped before "ready".
wxFrame* ShowWindow(wxEventLoop& loop, int x, int y) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "peer", wxPoint(x, y), wxSize(200, 120));
  frame->Show();
  while (!frame->IsShownOnScreen() || loop.Pending()) loop.Dispatch();
  return frame;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  wxApp::SetInstance(new wxApp);
  // The toolkit sees no arguments: they are this program's own.
  int toolkitArgc = 1;
  char* toolkitArgv[] = {argv[0], nullptr};
  if (!wxEntryStart(toolkitArgc, toolkitArgv)) return 3;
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
        Say("ready");
        Serve(loop);
      }
    } else if (std::strcmp(argv[1], "drag") == 0 && argc > 4) {
      wxFrame* frame = ShowWindow(loop, std::atoi(argv[2]), std::atoi(argv[3]));
      new SourcePanel(frame, wxString::FromUTF8(argv[4]));
      frame->SendSizeEvent();
      while (loop.Pending()) loop.Dispatch();
      Say("ready");
      Serve(loop);
    } else if (std::strcmp(argv[1], "drop") == 0 && argc > 3) {
      wxFrame* frame = ShowWindow(loop, std::atoi(argv[2]), std::atoi(argv[3]));
      frame->SetDropTarget(new TextTarget);
      while (loop.Pending()) loop.Dispatch();
      Say("ready");
      Serve(loop);
    } else {
      rc = 2;
    }
  }
  std::fflush(stdout);
  wxEntryCleanup();
  return rc;
}
