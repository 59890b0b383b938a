// A second program on the same display for the clipboard and drag and
// drop tests, so that the data really passes between two X clients.
//   grid_transfer_peer get          prints the clipboard's text and exits
//   grid_transfer_peer put TEXT     owns the clipboard with TEXT, prints
//                                   "ready", and serves it until its
//                                   standard input closes
//   grid_transfer_peer late TEXT MS owns the clipboard with TEXT, prints
//                                   "ready", and serves it until its
//                                   standard input closes: the list of
//                                   formats at once, the text MS ms late,
//                                   and before that it takes the primary
//                                   selection, so that the program asking
//                                   loses it while it waits (plain Xlib:
//                                   the timing is this program's own)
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
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dnd.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "wxgridclipboard.h"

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

// The window of the drag kinds, shown and mapped before "ready". What
// fills it is made first, so that it is laid out over the whole window
// by the time the window shows (a child added later gets its size from a
// layout the toolkit may run after "ready"); and the server has mapped it
// before "ready": input another client sends on that word may otherwise
// reach the server before this client's requests do.
wxFrame* ShowWindow(wxEventLoop& loop, int x, int y, const std::function<void(wxFrame*)>& fill) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "peer", wxPoint(x, y), wxSize(200, 120));
  fill(frame);
  frame->Show();
  while (!frame->IsShownOnScreen() || loop.Pending()) loop.Dispatch();
  XSync(wxGetX11Display(), False);
  return frame;
}

// Answers one request for the clipboard: the formats at once, the text
// late, after taking the primary selection from whoever holds it.
void AnswerLate(Display* d, Window owner, const XSelectionRequestEvent& r, const std::string& text, int ms) {
  const Atom targets = XInternAtom(d, "TARGETS", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
  XSelectionEvent done{};
  done.type = SelectionNotify;
  done.requestor = r.requestor;
  done.selection = r.selection;
  done.target = r.target;
  done.time = r.time;
  done.property = r.property;
  if (r.target == targets) {
    Atom offered[] = {targets, utf8};
    XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(offered), 2);
  } else if (r.target == utf8) {
    XSetSelectionOwner(d, XA_PRIMARY, owner, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    XChangeProperty(d, r.requestor, r.property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  } else {
    done.property = None;
  }
  XSendEvent(d, r.requestor, False, 0, reinterpret_cast<XEvent*>(&done));
  XFlush(d);
}

int ServeLate(const std::string& text, int ms) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 3;
  const Window owner = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False), owner, CurrentTime);
  XSync(d, False);
  Say("ready");
  for (;;) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == SelectionRequest) AnswerLate(d, owner, e.xselectionrequest, text, ms);
    }
    pollfd fds[] = {{STDIN_FILENO, POLLIN, 0}, {ConnectionNumber(d), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) break;
    char c;
    if ((fds[0].revents & (POLLIN | POLLHUP)) && read(STDIN_FILENO, &c, 1) <= 0) break;
  }
  XCloseDisplay(d);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (std::strcmp(argv[1], "late") == 0) return argc > 3 ? ServeLate(argv[2], std::atoi(argv[3])) : 2;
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
      std::string text;
      if (CWxGridClipboard().GetText(&text)) {
        std::fputs(text.c_str(), stdout);
      } else {
        rc = 1;
      }
    } else if (std::strcmp(argv[1], "put") == 0 && argc > 2) {
      if (!wxTheClipboard->Open() || !wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(argv[2])))) {
        rc = 1;
      } else {
        wxTheClipboard->Close();
        Say("ready");
        Serve(loop);
      }
    } else if (std::strcmp(argv[1], "drag") == 0 && argc > 4) {
      ShowWindow(loop, std::atoi(argv[2]), std::atoi(argv[3]),
                 [&](wxFrame* frame) { new SourcePanel(frame, wxString::FromUTF8(argv[4])); });
      Say("ready");
      Serve(loop);
    } else if (std::strcmp(argv[1], "drop") == 0 && argc > 3) {
      ShowWindow(loop, std::atoi(argv[2]), std::atoi(argv[3]),
                 [](wxFrame* frame) { frame->SetDropTarget(new TextTarget); });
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
