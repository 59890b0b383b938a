// The programs as the README builds them, each a process of its own: the
// simulator with a robot, and the viewer connected to it, driven from here
// only through the X server (real pointer and keys) and read back through
// its windows and the clipboard.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "child_process.h"
#include "inplaceedit.h"
#include "wxgridclipboard.h"
#include "x_input.h"
#include "x_windows.h"

namespace {

namespace x = testsupport::xinput;
namespace xw = testsupport::xwindows;

// What the viewer's windows are made of, in the units their code uses:
// the panel is the frame's right 300 pixels and holds 参数 at
// (155, 214, 120 x 26); the settings dialog is 234 x 313 dialog units,
// its grid at (7, 7) with rows 25 pixels high and columns
// max(100, (client width - 50) / 2) wide, 确定 at (100, 286, 45 x 20).
constexpr int kPanelWidth = 300;
const wxPoint kSettingsButton(155 + 60, 214 + 13);
constexpr int kDialogUnitsWide = 234, kDialogUnitsHigh = 313;
constexpr int kRowHeight = 25;

class ShippedViewer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(testsupport::xinput::StartToolkit("viewer_shipped_test"));
    wxImage::AddHandler(new wxPNGHandler);
  }
  static void TearDownTestSuite() { wxEntryCleanup(); }

  // The simulator with the robot, on loopback ports it picks; the viewer
  // told to connect to it at start, as scripts/demo.sh does. gtkSettings:
  // lines of the toolkit's settings file the viewer reads, if any.
  void Start(const std::string &robot, const std::string &gtkSettings = "") {
    ASSERT_TRUE(x::Available());
    m_sim = std::make_unique<testsupport::ChildProcess>(std::vector<std::string>{
        QMCSIM_PROGRAM, "--listen", "127.0.0.1:0", "--discovery", "127.0.0.1:0", "--robot", robot});
    ASSERT_TRUE(m_sim->Started());
    const std::string said = m_sim->ReadUntil("discovery on");
    const std::string port = After(said, "listening on 127.0.0.1:"), discovery = After(said, "discovery on 127.0.0.1:");
    ASSERT_FALSE(port.empty()) << said;
    ASSERT_FALSE(discovery.empty()) << said;
    m_name = "127.0.0.1:" + port;
    m_home = std::string(VIEWER_TEST_OUT) + "/shipped-home-XXXXXX";
    ASSERT_NE(mkdtemp(m_home.data()), nullptr);
    if (!gtkSettings.empty()) {
      std::filesystem::create_directories(m_home + "/.config/gtk-3.0");
      std::ofstream(m_home + "/.config/gtk-3.0/settings.ini") << "[Settings]\n" << gtkSettings << "\n";
    }
    m_viewer = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{ORVANTA_PROGRAM, "--connect", m_name},
        testsupport::ChildProcess::Env{{"HOME", m_home},
                                       {"XDG_CONFIG_HOME", m_home + "/.config"},
                                       {"QUELVO_DISCOVERY_PORT", discovery}});
    ASSERT_TRUE(m_viewer->Started());
    // Connected and the robot detected: the title names both, and no
    // longer tells of a command under way ("正在…").
    const std::string titled = "Orvanta - " + m_name + " - FRAME1";
    ASSERT_TRUE(x::SettleUntil([&] {
      for (const xw::TopWindow &w : xw::Viewable())
        if (w.pid == m_viewer->Pid() && w.title.compare(0, titled.size(), titled) == 0 &&
            w.title.find("…") == std::string::npos) {
          m_frame = w;
          return true;
        }
      return false;
    })) << "no frame titled " << titled << " among " << Titles();
  }

  void TearDown() override {
    if (m_viewer) m_viewer->Stop(SIGTERM);
    if (m_sim) m_sim->Stop(SIGTERM);
    if (!m_home.empty()) std::filesystem::remove_all(m_home);
  }

  // The titles of the windows shown, for messages.
  static std::string Titles() {
    std::string all;
    for (const xw::TopWindow &w : xw::Viewable()) all += "\"" + w.title + "\" (" + std::to_string(w.pid) + ") ";
    return all;
  }

  static std::string After(const std::string &text, const std::string &lead) {
    const size_t at = text.find(lead);
    if (at == std::string::npos) return std::string();
    const size_t from = at + lead.size();
    return text.substr(from, text.find_first_not_of("0123456789", from) - from);
  }

  // Clicks 参数 and waits for the dialog; gives it the keyboard.
  xw::TopWindow OpenSettings() {
    x::ClickScreen(TopLeft(m_frame) + wxPoint(m_frame.rect.width - kPanelWidth, 0) + kSettingsButton);
    xw::TopWindow dialog;
    EXPECT_TRUE(x::SettleUntil([&] { return (dialog = xw::Find(m_viewer->Pid(), "参数")).id != 0; }));
    xw::Focus(dialog.id);
    return dialog;
  }

  // "3.14159 长文本 " (12 characters) again and again, at least bytes long,
  // ended with "3.14" (a blank at the end would not be kept); and the
  // first hundred characters of such a line.
  static constexpr char kLineUnit[] = "3.14159 长文本 ";
  static std::string LongLine(size_t bytes) {
    std::string line;
    while (line.size() < bytes) line += kLineUnit;
    return line + "3.14";
  }
  static std::string FirstHundred(const std::string &line) {
    return line.substr(0, 8 * (sizeof kLineUnit - 1)) + "3.14";
  }

  // The median milliseconds that round(i) takes over rounds rounds; after
  // each, between (not timed).
  template <class Round, class Between = void (*)()>
  static double MedianMs(int rounds, Round round, Between between = [] {}) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
      const auto start = std::chrono::steady_clock::now();
      round(i);
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      between();
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
  }

  static wxPoint TopLeft(const xw::TopWindow &w) { return wxPoint(w.rect.x, w.rect.y); }

  // A point of the dialog given in its dialog units.
  static wxPoint DialogPoint(const xw::TopWindow &dialog, double ux, double uy) {
    return TopLeft(dialog) + wxPoint(static_cast<int>(ux * dialog.rect.width / kDialogUnitsWide + 0.5),
                                     static_cast<int>(uy * dialog.rect.height / kDialogUnitsHigh + 0.5));
  }

  // The middle of a value cell (column 1) of the dialog's grid.
  static wxPoint ValueCell(const xw::TopWindow &dialog, int row) {
    const int column = std::max(100, (dialog.rect.width - 50) / 2);
    return DialogPoint(dialog, 7, 7) + wxPoint(2 + column + column / 2, 2 + row * kRowHeight + kRowHeight / 2);
  }

  // What the clipboard holds, once it holds want (else the last text).
  // Read as the grid reads it: the viewer takes the clipboard from us
  // while we may be waiting for an answer.
  static std::string ClipboardOnce(const std::string &want) {
    std::string text;
    x::SettleUntil([&] { return CWxGridClipboard().GetText(&text) && text == want; });
    return text;
  }

  // The focus cell's text, as the grid copies it with Ctrl+C (over a text
  // of ours, so that an earlier copy cannot pass for this one).
  static std::string CopyFocusCell(const std::string &want) {
    EXPECT_TRUE(CWxGridClipboard().PutText("-"));
    EXPECT_EQ(ClipboardOnce("-"), "-");
    x::Key(XK_c, x::kControl);
    return ClipboardOnce(want);
  }

  // The viewer's boxes standing now.
  std::vector<xw::TopWindow> Boxes() const {
    std::vector<xw::TopWindow> boxes;
    for (const xw::TopWindow &w : xw::Viewable())
      if (w.pid == m_viewer->Pid() && w.title == "Orvanta") boxes.push_back(w);
    return boxes;
  }

  // Owns the clipboard with text until the viewer has taken it: this
  // process serves it from its loop.
  static bool PasteFromHere(const std::string &text) {
    auto taken = std::make_shared<bool>(false);
    {
      wxClipboardLocker lock;
      if (!lock || !wxTheClipboard->SetData(new ServedText(text, taken))) return false;
    }
    x::Key(XK_v, x::kControl);
    return x::SettleUntil([&] { return *taken; });
  }

  // 参数 of a four-axis SCARA (frame1-4) open and taking input, its Y
  // direction (a list cell holding 向屏幕外为正) the focus cell.
  void OpenOnYDirection(xw::TopWindow *dialog) {
    ASSERT_NO_FATAL_FAILURE(Start("frame1-4"));
    *dialog = OpenSettings();
    ASSERT_NE(dialog->id, 0u);
    ASSERT_TRUE(xw::Ping(dialog->id, 20000));  // shown and taking input
    ASSERT_TRUE(x::ClickScreen(ValueCell(*dialog, 0)));
    ASSERT_EQ(CopyFocusCell("向屏幕外为正"), "向屏幕外为正");
  }

  // Presses F2 on the focus cell, a list cell, and waits for the list it
  // drops: the pop-up that was not there before; 0 when none came.
  xw::WindowId DropByF2() {
    const std::vector<xw::TopWindow> before = xw::Viewable();
    if (!x::Key(XK_F2)) return 0;
    xw::WindowId list = 0;
    x::SettleUntil([&] {
      for (const xw::TopWindow &w : xw::Viewable())
        if (w.pid == m_viewer->Pid() && w.popup &&
            std::none_of(before.begin(), before.end(), [&](const xw::TopWindow &b) { return b.id == w.id; }))
          list = w.id;
      return list != 0;
    });
    return list;
  }

  static void Save(const wxRect &rect, const std::string &name) {
    wxBitmap bitmap(rect.width, rect.height, 24);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    memory.SelectObject(wxNullBitmap);
    bitmap.ConvertToImage().SaveFile(wxString(VIEWER_TEST_OUT) + "/" + name, wxBITMAP_TYPE_PNG);
  }

  std::unique_ptr<testsupport::ChildProcess> m_sim, m_viewer;
  std::string m_name, m_home;
  xw::TopWindow m_frame;

 private:
  class ServedText : public wxTextDataObject {
   public:
    ServedText(const std::string &text, std::shared_ptr<bool> taken)
        : wxTextDataObject(wxString::FromUTF8(text)), m_taken(std::move(taken)) {}
    using wxTextDataObject::GetDataHere;
    bool GetDataHere(const wxDataFormat &format, void *buf) const override {
      *m_taken = true;
      return wxTextDataObject::GetDataHere(format, buf);
    }

   private:
    std::shared_ptr<bool> m_taken;
  };
};

// 参数 on a four-axis SCARA (FRAME 1): the Y direction is a list of two
// options. Its list opens, the other option is chosen with the pointer,
// 确定 keeps it, and the dialog opened again shows it.
TEST_F(ShippedViewer, SettingsDirectionListOpensAndItsChoiceIsKept) {
  ASSERT_NO_FATAL_FAILURE(Start("frame1-4"));
  xw::TopWindow dialog = OpenSettings();
  ASSERT_NE(dialog.id, 0u);
  ASSERT_TRUE(x::ClickScreen(ValueCell(dialog, 0)));  // the cell becomes the focus cell
  EXPECT_EQ(CopyFocusCell("向屏幕外为正"), "向屏幕外为正");

  const auto before = xw::Viewable();
  ASSERT_TRUE(x::Key(XK_F2));
  xw::TopWindow list;
  ASSERT_TRUE(x::SettleUntil([&] {
    for (const xw::TopWindow &w : xw::Viewable())
      if (w.id != dialog.id && w.id != m_frame.id &&
          std::none_of(before.begin(), before.end(), [&](const xw::TopWindow &b) { return b.id == w.id; })) {
        list = w;
        return true;
      }
    return false;
  })) << "no list opened";
  EXPECT_GE(list.rect.y, ValueCell(dialog, 0).y);
  EXPECT_GE(list.rect.height, 2 * kRowHeight);
  x::Settle(100);
  Save(wxRect(TopLeft(dialog), wxSize(dialog.rect.width, list.rect.y + list.rect.height - dialog.rect.y)),
       "shipped_settings_list.png");
  // The second line of the list, one row high each.
  ASSERT_TRUE(x::ClickScreen(TopLeft(list) + wxPoint(20, 1 + kRowHeight + kRowHeight / 2)));
  ASSERT_TRUE(x::SettleUntil([&] {
    for (const xw::TopWindow &w : xw::Viewable())
      if (w.id == list.id) return false;
    return true;
  })) << "the list stayed open";
  EXPECT_EQ(CopyFocusCell("向屏幕里为正"), "向屏幕里为正");

  ASSERT_TRUE(x::ClickScreen(DialogPoint(dialog, 100 + 22.5, 286 + 10)));  // 确定
  ASSERT_TRUE(x::SettleUntil([&] { return xw::Find(m_viewer->Pid(), "参数").id == 0; })) << "确定 left it open";

  dialog = OpenSettings();
  ASSERT_NE(dialog.id, 0u);
  ASSERT_TRUE(x::ClickScreen(ValueCell(dialog, 0)));
  EXPECT_EQ(CopyFocusCell("向屏幕里为正"), "向屏幕里为正");
}

// In 参数 the Y direction is chosen with the keyboard (it is then the
// focus cell) and double-clicked as a hand does it: the second press once
// the list the first click dropped is on the screen, within the
// double-click time (made long here, for a loaded machine). The list
// stays dropped, and Escape closes it, not the dialog.
TEST_F(ShippedViewer, DoubleClickOnTheDirectionChosenByKeyboardDropsItsList) {
  ASSERT_NO_FATAL_FAILURE(Start("frame1-4", "gtk-double-click-time=3000"));
  const xw::TopWindow dialog = OpenSettings();
  ASSERT_NE(dialog.id, 0u);
  ASSERT_TRUE(xw::Ping(dialog.id, 20000));  // shown and taking input
  ASSERT_TRUE(x::ClickScreen(ValueCell(dialog, 1)));
  ASSERT_TRUE(x::Key(XK_Up));
  ASSERT_EQ(CopyFocusCell("向屏幕外为正"), "向屏幕外为正") << "the Y direction is not the focus cell";

  const std::vector<xw::TopWindow> before = xw::Viewable();
  ASSERT_TRUE(x::ClickScreen(ValueCell(dialog, 0)));
  xw::WindowId list = 0;
  ASSERT_TRUE(x::SettleUntil([&] {
    for (const xw::TopWindow &w : xw::Viewable())
      if (w.popup && std::none_of(before.begin(), before.end(), [&](const xw::TopWindow &b) { return b.id == w.id; }))
        list = w.id;
    return list != 0;
  })) << "the first click dropped no list";
  ASSERT_TRUE(x::SendButton(x::Button::kLeft, true));
  ASSERT_TRUE(x::SendButton(x::Button::kLeft, false));
  ASSERT_TRUE(xw::Ping(dialog.id, 20000));  // the second click handled
  EXPECT_TRUE(xw::IsMapped(list)) << "the second click closed the list";
  ASSERT_TRUE(x::Key(XK_Escape));
  EXPECT_TRUE(x::SettleUntil([&] { return !xw::IsMapped(list); })) << "Escape left the list";
  ASSERT_TRUE(xw::Ping(dialog.id, 20000));
  EXPECT_TRUE(xw::IsMapped(dialog.id)) << "Escape closed the dialog";
  EXPECT_EQ(CopyFocusCell("向屏幕外为正"), "向屏幕外为正");
}

// In 参数 the Y direction's list, dropped by F2, is walked by End and Home
// as a list is: the direction they highlight is the one Return writes.
TEST_F(ShippedViewer, SettingsDirectionHomeAndEndChooseWhatReturnWrites) {
  xw::TopWindow dialog;
  ASSERT_NO_FATAL_FAILURE(OpenOnYDirection(&dialog));
  struct Case {
    x::KeySym key;
    const char *written;
  } const cases[] = {{XK_End, "向屏幕里为正"}, {XK_Home, "向屏幕外为正"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.written);
    ASSERT_TRUE(x::Key(XK_F2));
    ASSERT_TRUE(xw::Ping(dialog.id, 20000));
    ASSERT_TRUE(x::Key(c.key));
    ASSERT_TRUE(x::Key(XK_Return));
    ASSERT_TRUE(xw::Ping(dialog.id, 20000));
    xw::Focus(dialog.id);  // the list that held the keyboard has gone
    EXPECT_EQ(CopyFocusCell(c.written), c.written);
  }
}

// In 参数 the Y direction's list dropped by F2 and closed by a click on
// the editor's own arrow leaves the editor open with the keyboard: Escape
// then puts the direction back and Return writes the one chosen, as with
// the list dropped, and the dialog stays open.
TEST_F(ShippedViewer, SettingsDirectionListClosedByItsArrowKeepsItsKeys) {
  xw::TopWindow dialog;
  ASSERT_NO_FATAL_FAILURE(OpenOnYDirection(&dialog));
  const int column = std::max(100, (dialog.rect.width - 50) / 2);
  const wxPoint arrow = ValueCell(dialog, 0) + wxPoint(column / 2 - 6, 0);
  struct Case {
    x::KeySym key;
    const char *written;
  } const cases[] = {{XK_Escape, "向屏幕外为正"}, {XK_Return, "向屏幕里为正"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key == XK_Escape ? "Escape" : "Return");
    const xw::WindowId list = DropByF2();
    ASSERT_NE(list, 0u) << "F2 dropped no list";
    ASSERT_TRUE(x::Key(XK_Down));
    ASSERT_TRUE(x::ClickScreen(arrow));
    ASSERT_TRUE(x::SettleUntil([&] { return !xw::IsMapped(list); })) << "the click left the list dropped";
    ASSERT_TRUE(xw::Ping(dialog.id, 20000));
    ASSERT_TRUE(x::Key(c.key));
    ASSERT_TRUE(xw::Ping(dialog.id, 20000));
    ASSERT_TRUE(xw::IsMapped(dialog.id)) << "the key went to the dialog";
    EXPECT_EQ(CopyFocusCell(c.written), c.written);
  }
}

// In 参数, with the Y direction's list dropped and another direction
// chosen, a tap on 确定 (its press and release at once) closes the list,
// writes the choice and closes the dialog, which applied it: open again,
// it shows the direction chosen.
TEST_F(ShippedViewer, TapOnOkWithTheDirectionListDroppedAppliesTheChoice) {
  xw::TopWindow dialog;
  ASSERT_NO_FATAL_FAILURE(OpenOnYDirection(&dialog));
  ASSERT_NE(DropByF2(), 0u) << "F2 dropped no list";
  ASSERT_TRUE(x::Key(XK_Down));
  ASSERT_TRUE(x::ClickScreen(DialogPoint(dialog, 100 + 22.5, 286 + 10)));  // 确定, a tap
  ASSERT_TRUE(x::SettleUntil([&] { return !xw::IsMapped(dialog.id); })) << "the tap on 确定 left the dialog open";
  EXPECT_TRUE(xw::Ping(m_frame.id, 20000)) << "the viewer stopped answering";
  EXPECT_TRUE(Boxes().empty()) << "a box came";
  dialog = OpenSettings();
  ASSERT_NE(dialog.id, 0u);
  ASSERT_TRUE(xw::Ping(dialog.id, 20000));
  ASSERT_TRUE(x::ClickScreen(ValueCell(dialog, 0)));
  EXPECT_EQ(CopyFocusCell("向屏幕里为正"), "向屏幕里为正");
}

// 参数's direction cells are lists, yet Ctrl+V writes any text into them.
// On 确定 a direction that is neither of its options is refused by a box
// over the dialog, its cell is then the focus cell, and nothing is applied:
// the Y direction, pasted with its other option, is unchanged once the
// dialog is opened again.
TEST_F(ShippedViewer, SettingsDirectionThatIsNoOptionIsRefused) {
  ASSERT_NO_FATAL_FAILURE(Start("frame1-4"));
  xw::TopWindow dialog = OpenSettings();
  ASSERT_NE(dialog.id, 0u);
  ASSERT_TRUE(xw::Ping(dialog.id, 20000));  // shown and taking input
  ASSERT_TRUE(x::ClickScreen(ValueCell(dialog, 0)));
  ASSERT_TRUE(PasteFromHere("向屏幕里为正")) << "the viewer did not paste";
  ASSERT_TRUE(x::ClickScreen(ValueCell(dialog, 1)));
  ASSERT_TRUE(PasteFromHere("任意文字")) << "the viewer did not paste";
  EXPECT_EQ(CopyFocusCell("任意文字"), "任意文字");
  ASSERT_TRUE(x::ClickScreen(ValueCell(dialog, 0)));  // the focus away from the refused cell

  ASSERT_TRUE(x::ClickScreen(DialogPoint(dialog, 100 + 22.5, 286 + 10)));  // 确定
  std::vector<xw::TopWindow> boxes;
  const bool told = x::SettleUntil([&] { return !(boxes = Boxes()).empty(); });
  if (!told) Save(wxRect(wxPoint(0, 0), wxGetDisplaySize()), "shipped_settings_refusal.png");
  ASSERT_TRUE(told) << "taken without a word; shown: " << Titles();
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_TRUE(xw::IsMapped(dialog.id)) << "the refusal ended the dialog";
  EXPECT_EQ(xw::Viewable().back().id, boxes[0].id) << "the box is not over the dialog";
  xw::Focus(boxes[0].id);
  x::Key(XK_Return);
  ASSERT_TRUE(x::SettleUntil([&] { return !xw::IsMapped(boxes[0].id); }));
  xw::Focus(dialog.id);
  EXPECT_EQ(CopyFocusCell("任意文字"), "任意文字") << "the refused cell is not the focus cell";

  ASSERT_TRUE(x::ClickScreen(DialogPoint(dialog, 168 + 22.5, 286 + 10)));  // 取消
  ASSERT_TRUE(x::SettleUntil([&] { return !xw::IsMapped(dialog.id); })) << "取消 left it open";
  dialog = OpenSettings();
  ASSERT_NE(dialog.id, 0u);
  ASSERT_TRUE(x::ClickScreen(ValueCell(dialog, 0)));
  EXPECT_EQ(CopyFocusCell("向屏幕外为正"), "向屏幕外为正") << "the refused 确定 applied the Y direction";
}

// The axis dialog of xyz演示 (panel button at (155, 250, 120 x 26)): 148 x
// 118 dialog units of its own font, its fields at (68, 17 / 43 / 69, 40 x
// 14), 完成 at (58, 91, 50 x 20).
class ShippedXyzDialog : public ShippedViewer {
 protected:
  static constexpr int kUnitsWide = 148, kUnitsHigh = 118;
  static constexpr int kFieldTop[3] = {17, 43, 69};

  xw::TopWindow OpenAxes() {
    x::ClickScreen(TopLeft(m_frame) + wxPoint(m_frame.rect.width - kPanelWidth + 155 + 60, 250 + 13));
    xw::TopWindow dialog;
    EXPECT_TRUE(x::SettleUntil([&] { return (dialog = xw::Find(m_viewer->Pid(), "请输入轴号")).id != 0; }))
        << Titles();
    xw::Focus(dialog.id);
    return dialog;
  }

  static wxPoint UnitPoint(const xw::TopWindow &dialog, double ux, double uy) {
    return TopLeft(dialog) + wxPoint(static_cast<int>(ux * dialog.rect.width / kUnitsWide + 0.5),
                                     static_cast<int>(uy * dialog.rect.height / kUnitsHigh + 0.5));
  }
  static wxPoint Field(const xw::TopWindow &dialog, int axis) {
    return UnitPoint(dialog, 68 + 20, kFieldTop[axis] + 7);
  }
  static wxPoint Done(const xw::TopWindow &dialog) { return UnitPoint(dialog, 58 + 25, 91 + 10); }
};

// The dialog is as large as its 148 x 118 dialog units make in its font
// (the dialog units of a dialog of this process, which shares the display
// and its fonts), and that leaves the whole caption room beside the
// usual title bar's buttons: the caption's width in the bold face of the
// system font, which title bars use, and minimise, maximise and close,
// some 34 pixels each, with 12 pixels of margin at either end.
TEST_F(ShippedXyzDialog, SizedInDialogUnitsWithRoomForItsWholeCaption) {
  ASSERT_NO_FATAL_FAILURE(Start("frame1-4"));
  const xw::TopWindow dialog = OpenAxes();
  ASSERT_NE(dialog.id, 0u);
  wxDialog probe(nullptr, wxID_ANY, "");
  const wxSize units = probe.ConvertDialogToPixels(wxSize(kUnitsWide, kUnitsHigh));
  EXPECT_EQ(dialog.rect.width, units.x);
  EXPECT_EQ(dialog.rect.height, units.y);

  wxScreenDC screen;
  screen.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
  const int caption = screen.GetTextExtent(wxString::FromUTF8("请输入轴号")).x;
  constexpr int kTitleBarButtons = 3 * 34 + 2 * 12;
  EXPECT_GE(dialog.rect.width - kTitleBarButtons, caption) << "the caption is cut";
  EXPECT_EQ(xw::Title(dialog.id), "请输入轴号");
  Save(wxRect(TopLeft(dialog), wxSize(dialog.rect.width, dialog.rect.height)), "shipped_xyz_dialog.png");
}

// A field left empty, or holding digits past what an axis number can be or
// pasted text that is no number, is refused by a box over the dialog, on
// 完成 or on Return in another field; once the box is answered, the
// refused field has the keyboard with its text selected, so a number typed
// replaces it and Return starts the demo. (Without a window manager the
// dialog is given the keyboard again as one would give it.)
TEST_F(ShippedXyzDialog, RefusedFieldSaysWhyAndTakesTheNumberTypedOverIt) {
  ASSERT_NO_FATAL_FAILURE(Start("frame1-4"));
  enum class Confirm { kDone, kReturnInAnotherField };
  struct Case {
    int axis;
    const char *typed;   // once the field is cleared
    const char *pasted;  // then, when given
    Confirm confirm;
  } const cases[] = {
      {0, "", nullptr, Confirm::kDone},
      {2, "", nullptr, Confirm::kReturnInAnotherField},
      {1, "99999999999", nullptr, Confirm::kReturnInAnotherField},
      {0, "1", "a", Confirm::kDone},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.axis) + " " + c.typed + (c.pasted ? c.pasted : ""));
    const xw::TopWindow dialog = OpenAxes();
    ASSERT_NE(dialog.id, 0u);
    ASSERT_TRUE(xw::Ping(dialog.id, 20000));  // shown and taking input
    ASSERT_TRUE(x::ClickScreen(Field(dialog, c.axis)));
    x::Key(XK_a, x::kControl);
    x::Key(XK_BackSpace);
    x::Type(c.typed);
    if (c.pasted) {
      ASSERT_TRUE(PasteFromHere(c.pasted)) << "the viewer did not paste";
    }
    if (c.confirm == Confirm::kDone) {
      ASSERT_TRUE(x::ClickScreen(Done(dialog)));
    } else {
      ASSERT_TRUE(x::ClickScreen(Field(dialog, (c.axis + 1) % 3)));
      x::Key(XK_Return);
    }
    std::vector<xw::TopWindow> boxes;
    ASSERT_TRUE(x::SettleUntil([&] { return !(boxes = Boxes()).empty(); })) << "refused without a word";
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(xw::IsMapped(dialog.id)) << "the refusal ended the dialog";
    const std::vector<xw::TopWindow> shown = xw::Viewable();
    EXPECT_EQ(shown.back().id, boxes[0].id) << "the box is not over the dialog";
    xw::Focus(boxes[0].id);
    x::Key(XK_Return);
    ASSERT_TRUE(x::SettleUntil([&] { return !xw::IsMapped(boxes[0].id); }));

    xw::Focus(dialog.id);
    x::Type("7\n");
    ASSERT_TRUE(x::SettleUntil([&] { return !xw::IsMapped(dialog.id) || !Boxes().empty(); }));
    EXPECT_FALSE(xw::IsMapped(dialog.id)) << "the number typed did not replace the refused text";
    ASSERT_TRUE(Boxes().empty()) << "refused again";
    EXPECT_TRUE(x::SettleUntil([&] {
      const std::string title = xw::Title(m_frame.id);
      return title.size() >= 9 && title.compare(title.size() - 9, 9, "xyz演示") == 0;
    })) << xw::Title(m_frame.id);
  }
}

// 参数 of a SCARA whose x的长度 (row 2) can be written (frame17-5), watched
// on the screen through the value cells of rows 1 to 3.
class ShippedSettingsLongText : public ShippedViewer {
 protected:
  static constexpr int kLengthX = 2;

  static xw::Rect Around(const xw::TopWindow &dialog) {
    const int column = std::max(100, (dialog.rect.width - 50) / 2);
    const wxPoint grid = DialogPoint(dialog, 7, 7);
    return {grid.x + 4 + column, grid.y + 2 + (kLengthX - 1) * kRowHeight, column - 4, 3 * kRowHeight};
  }

  // The rectangle's pixels once two looks a little apart agree.
  static std::vector<uint8_t> Steady(const xw::Rect &r) {
    std::vector<uint8_t> before, shown = xw::Grab(r);
    x::SettleUntil([&] {
      x::Settle(150);
      before = std::move(shown);
      shown = xw::Grab(r);
      return shown == before;
    });
    return shown;
  }

  // The rectangle's pixels once they differ from before (the viewer has
  // drawn what a click led to: two looks may agree while it is too busy
  // to draw at all) and two looks a little apart agree.
  static std::vector<uint8_t> SteadyOnceChanged(const xw::Rect &r, const std::vector<uint8_t> &before) {
    EXPECT_TRUE(xw::WaitUntil([&] { return xw::Grab(r) != before; }, 20000)) << "nothing changed on the screen";
    return Steady(r);
  }

  // The median milliseconds from a click on the cell above x的长度, or
  // below it, until the rectangle shows the focus there as it showed it.
  static double FocusMoveMs(const xw::TopWindow &dialog, const xw::Rect &r, const std::vector<uint8_t> &above,
                            const std::vector<uint8_t> &below) {
    return MedianMs(10, [&](int i) {
      const bool up = i % 2 == 0;
      EXPECT_TRUE(x::ClickScreen(ValueCell(dialog, up ? kLengthX - 1 : kLengthX + 1)));
      EXPECT_TRUE(xw::WaitUntil([&] { return xw::Grab(r) == (up ? above : below); }, 20000)) << "move " << i;
    });
  }
};

// A megabyte pasted into x的长度 on one line ("3.14159 长文本 " again and
// again, millions of pixels wide) shows its start ended with the ellipsis,
// as its first hundred characters show, and the focus moved beside it
// shows as soon as beside those hundred characters.
TEST_F(ShippedSettingsLongText, MegabyteShowsItsStartAndKeepsFocusMovesBesideItQuick) {
  ASSERT_NO_FATAL_FAILURE(Start("frame17-5"));
  const xw::TopWindow dialog = OpenSettings();
  ASSERT_NE(dialog.id, 0u);
  ASSERT_TRUE(xw::Ping(dialog.id, 20000));  // shown and taking input
  const std::string line = LongLine(size_t{1} << 20), first = FirstHundred(line);
  const xw::Rect around = Around(dialog);

  ASSERT_TRUE(x::ClickScreen(ValueCell(dialog, kLengthX)));
  ASSERT_TRUE(PasteFromHere(first)) << "the viewer did not paste";
  ASSERT_TRUE(xw::Ping(dialog.id, 20000));
  const std::vector<uint8_t> pasted = Steady(around);
  ASSERT_TRUE(x::ClickScreen(ValueCell(dialog, kLengthX - 1)));
  const std::vector<uint8_t> above = SteadyOnceChanged(around, pasted);
  ASSERT_TRUE(x::ClickScreen(ValueCell(dialog, kLengthX + 1)));
  const std::vector<uint8_t> below = SteadyOnceChanged(around, above);
  ASSERT_NE(above, below) << "the focus does not show";
  const double beside100 = FocusMoveMs(dialog, around, above, below);

  ASSERT_TRUE(x::ClickScreen(ValueCell(dialog, kLengthX)));
  ASSERT_TRUE(PasteFromHere(line)) << "the viewer did not paste";
  EXPECT_TRUE(CopyFocusCell(line) == line) << "x的长度 does not hold the megabyte";
  ASSERT_TRUE(x::ClickScreen(ValueCell(dialog, kLengthX + 1)));
  const bool same = xw::WaitUntil([&] { return xw::Grab(around) == below; }, 20000);
  if (!same) Save(wxRect(around.x, around.y, around.width, around.height), "shipped_settings_megabyte.png");
  ASSERT_TRUE(same) << "x的长度 does not show the megabyte as its first hundred characters";
  // Laid out whole, the megabyte held each move for twenty times as long
  // or more; the two medians, taken a few seconds apart, never differ by
  // as much for what a crowded machine does to both.
  const double besideMegabyte = FocusMoveMs(dialog, around, above, below);
  EXPECT_LT(besideMegabyte, 5 * beside100) << "beside the megabyte a focus move shows in " << besideMegabyte
                                           << " ms, beside 100 characters in " << beside100 << " ms";
}

// 参数 of frame17-5 with a value pasted into x的长度 and edited there.
class ShippedSettingsValueEdit : public ShippedSettingsLongText {
 protected:
  // The dialog open, value pasted into x的长度, which is the focus cell.
  void OpenWithLength(const std::string &value, xw::TopWindow *dialog) {
    ASSERT_NO_FATAL_FAILURE(Start("frame17-5"));
    *dialog = OpenSettings();
    ASSERT_NE(dialog->id, 0u);
    ASSERT_TRUE(xw::Ping(dialog->id, 20000));  // shown and taking input
    ASSERT_TRUE(x::ClickScreen(ValueCell(*dialog, kLengthX)));
    ASSERT_TRUE(PasteFromHere(value)) << "the viewer did not paste";
    ASSERT_TRUE(CopyFocusCell(value) == value) << "x的长度 does not hold the value pasted";
  }

  static bool ClickOk(const xw::TopWindow &dialog) {
    return x::ClickScreen(DialogPoint(dialog, 100 + 22.5, 286 + 10));
  }

  // The title of the box the viewer shows next over the dialog ("" when
  // none comes), answered with Return; the dialog has the keyboard again.
  std::string AnswerBox(const xw::TopWindow &dialog) {
    xw::TopWindow box;
    const bool shown = x::SettleUntil([&] {
      for (const xw::TopWindow &w : xw::Viewable())
        if (w.pid == m_viewer->Pid() && !w.popup && w.id != dialog.id && w.id != m_frame.id) box = w;
      return box.id != 0;
    });
    if (!shown) return std::string();
    EXPECT_TRUE(xw::IsMapped(dialog.id)) << "the box ended the dialog";
    xw::Focus(box.id);
    x::Key(XK_Return);
    EXPECT_TRUE(x::SettleUntil([&] { return !xw::IsMapped(box.id); })) << "the box stayed";
    xw::Focus(dialog.id);
    return box.title;
  }
};

// "175", blanks and "abc" are more than the editor takes: 65,534 bytes
// (the toolkit field's own most, where one arrow key held the viewer for
// a minute and more) and 70,000. 确定 refuses them as a length, and no way
// into an edit (F2, a typed digit, Return) opens an editor on them. A box
// says why; the cell keeps every byte (its copy is the whole value, which
// an open editor would not give), and 确定 still refuses it.
TEST_F(ShippedSettingsValueEdit, ValueLongerThanTheEditorHoldsIsNotEditedAndStaysRefused) {
  const auto blanked = [](size_t bytes) { return "175" + std::string(bytes - 6, ' ') + "abc"; };
  const std::string values[] = {blanked(65534), blanked(70006)};
  xw::TopWindow dialog;
  ASSERT_NO_FATAL_FAILURE(OpenWithLength(values[0], &dialog));
  for (size_t i = 0; i < std::size(values); ++i) {
    const std::string &value = values[i];
    SCOPED_TRACE(value.size());
    if (i > 0) {
      ASSERT_TRUE(PasteFromHere(value)) << "the viewer did not paste";
    }
    ASSERT_TRUE(ClickOk(dialog));
    ASSERT_EQ(AnswerBox(dialog), "Orvanta") << "确定 took the value";
    struct Way {
      const char *name;
      bool (*go)();
    } const ways[] = {
        {"F2", [] { return x::Key(XK_F2); }},
        {"a typed digit", [] { return x::Type("5"); }},
        {"Return", [] { return x::Key(XK_Return); }},
    };
    for (const Way &way : ways) {
      SCOPED_TRACE(way.name);
      ASSERT_TRUE(way.go());
      const std::string box = AnswerBox(dialog);
      EXPECT_FALSE(box.empty()) << "no word of the edit declined";
      EXPECT_NE(box, "Orvanta") << "确定's refusal, not the edit's";
      EXPECT_TRUE(CopyFocusCell(value) == value) << "x的长度 lost bytes, or an editor has the keys";
    }
  }
  ASSERT_TRUE(ClickOk(dialog));
  EXPECT_EQ(AnswerBox(dialog), "Orvanta") << "确定 took the value";
}

// A value the editor takes (as long as it takes, of figures and Chinese
// words) comes out of an edit ended untouched, by Escape or by Return,
// byte for byte; a digit typed at its end is added to it.
TEST_F(ShippedSettingsValueEdit, ValueTheEditorHoldsSurvivesUntouchedEditsAndTakesADigit) {
  const std::string value = LongLine(kFieldMostBytes - sizeof kLineUnit - 4);
  ASSERT_LT(value.size(), kFieldMostBytes);
  xw::TopWindow dialog;
  ASSERT_NO_FATAL_FAILURE(OpenWithLength(value, &dialog));
  for (const x::KeySym end : {XK_Escape, XK_Return}) {
    SCOPED_TRACE(end == XK_Escape ? "Escape" : "Return");
    ASSERT_TRUE(x::Key(XK_F2));
    ASSERT_TRUE(x::Key(end));
    EXPECT_TRUE(CopyFocusCell(value) == value) << "the value did not come out whole";
  }
  ASSERT_TRUE(x::Key(XK_F2));
  ASSERT_TRUE(x::Key(XK_End));
  ASSERT_TRUE(x::Type("7"));
  ASSERT_TRUE(x::Key(XK_Return));
  EXPECT_TRUE(CopyFocusCell(value + "7") == value + "7") << "the digit typed was not added";
  EXPECT_TRUE(Boxes().empty()) << "a box over the edits";
}

// x的长度 holding "100", edited, its text selected and a paste over it
// that the editor cannot take (a megabyte, 200,000 bytes of Chinese): no
// box comes (it would take the keyboard, and the edit with it); a note
// shows beside the cell, and the editor is still open with the keyboard:
// End and a digit typed reach it, and Return ends the edit with the value
// it held and the digit, not the start of the paste.
TEST_F(ShippedSettingsValueEdit, PasteTheEditorCannotTakeLeavesTheEditOpenAndSaysSo) {
  std::string chinese;
  while (chinese.size() < 200000) chinese += "长文本";
  xw::TopWindow dialog;
  ASSERT_NO_FATAL_FAILURE(OpenWithLength("100", &dialog));
  std::string value = "100";
  for (const std::string &paste : {std::string(size_t{1} << 20, '7'), chinese}) {
    SCOPED_TRACE(paste.size());
    const std::vector<xw::TopWindow> before = xw::Viewable();
    ASSERT_TRUE(x::Key(XK_F2));
    ASSERT_TRUE(x::Key(XK_a, x::kControl));
    ASSERT_TRUE(PasteFromHere(paste)) << "the viewer did not paste";
    const bool noted = x::SettleUntil([&] {
      for (const xw::TopWindow &w : xw::Viewable())
        if (w.pid == m_viewer->Pid() && w.popup &&
            std::none_of(before.begin(), before.end(), [&](const xw::TopWindow &b) { return b.id == w.id; }))
          return true;
      return false;
    });
    EXPECT_TRUE(noted) << "no note beside the editor; shown: " << Titles();
    ASSERT_TRUE(xw::Ping(dialog.id, 20000));  // the refusal handled
    for (const xw::TopWindow &w : xw::Viewable())
      EXPECT_FALSE(w.pid == m_viewer->Pid() && !w.popup && w.id != dialog.id && w.id != m_frame.id)
          << "a box over the edit: \"" << w.title << "\"";
    ASSERT_TRUE(x::Key(XK_End));
    ASSERT_TRUE(x::Type("7"));
    ASSERT_TRUE(x::Key(XK_Return));
    value += "7";
    EXPECT_EQ(CopyFocusCell(value), value) << "x的长度 took part of the paste, or the edit had ended";
  }
}

// 参数 closed by 取消 while a note stands beside its editor: the note goes
// with the dialog, and the viewer answers on.
TEST_F(ShippedSettingsValueEdit, NoteGoesWithItsDialog) {
  xw::TopWindow dialog;
  ASSERT_NO_FATAL_FAILURE(OpenWithLength("100", &dialog));
  const std::vector<xw::TopWindow> before = xw::Viewable();
  ASSERT_TRUE(x::Key(XK_F2));
  ASSERT_TRUE(PasteFromHere(std::string(size_t{1} << 20, '7'))) << "the viewer did not paste";
  xw::WindowId note = 0;
  ASSERT_TRUE(x::SettleUntil([&] {
    for (const xw::TopWindow &w : xw::Viewable())
      if (w.pid == m_viewer->Pid() && w.popup &&
          std::none_of(before.begin(), before.end(), [&](const xw::TopWindow &b) { return b.id == w.id; }))
        note = w.id;
    return note != 0;
  })) << "no note beside the editor";
  ASSERT_TRUE(x::ClickScreen(DialogPoint(dialog, 168 + 22.5, 286 + 10)));  // 取消
  EXPECT_TRUE(x::SettleUntil([&] { return !xw::IsMapped(dialog.id); })) << "取消 left the dialog open";
  EXPECT_TRUE(x::SettleUntil([&] { return !xw::IsMapped(note); })) << "the note outlived its dialog";
  EXPECT_TRUE(xw::Ping(m_frame.id, 20000)) << "the viewer stopped answering";
}

// A negative length typed on x的长度 as a user types it, the sign first,
// opens its editor with the sign and is written whole.
TEST_F(ShippedSettingsValueEdit, NegativeValueTypedOnTheCellIsWrittenWhole) {
  xw::TopWindow dialog;
  ASSERT_NO_FATAL_FAILURE(OpenWithLength("100", &dialog));
  ASSERT_TRUE(x::Type("-20"));
  ASSERT_TRUE(x::Key(XK_Return));
  EXPECT_EQ(CopyFocusCell("-20"), "-20");
}

// x的长度 being edited when the user goes to another program's window
// (one of this test's own, activated as a window manager activates it)
// and types there: the keys stay in that window, 参数 stays behind it,
// and the edit ended with what it held.
TEST_F(ShippedSettingsValueEdit, EditLeftForAnotherProgramLeavesItsKeysThere) {
  xw::TopWindow dialog;
  ASSERT_NO_FATAL_FAILURE(OpenWithLength("100.0000", &dialog));
  struct Closer {
    void operator()(wxFrame *f) const {
      f->Destroy();
      x::Settle();
    }
  };
  // Beside the dialog, where a point of it is its own to click.
  const wxPoint at(dialog.rect.x + dialog.rect.width + 20 + 300 < wxGetDisplaySize().x
                       ? dialog.rect.x + dialog.rect.width + 20
                       : std::max(0, dialog.rect.x - 320),
                   dialog.rect.y);
  std::unique_ptr<wxFrame, Closer> other(new wxFrame(nullptr, wxID_ANY, "other program", at, wxSize(300, 120)));
  auto *field = new wxTextCtrl(other.get(), wxID_ANY);
  other->Show();
  x::Settle(100);
  xw::Focus(dialog.id);
  ASSERT_TRUE(x::Key(XK_F2));
  ASSERT_TRUE(x::Key(XK_End));
  ASSERT_TRUE(x::Type("5"));
  ASSERT_TRUE(xw::Ping(dialog.id, 20000));
  ASSERT_TRUE(x::FocusTopLevel(other.get()));
  ASSERT_TRUE(xw::Ping(dialog.id, 20000));  // the viewer has seen the keyboard go
  x::Settle(600);                           // and anything it does later
  ASSERT_TRUE(x::Type("zz"));
  EXPECT_EQ(field->GetValue(), "zz") << "the keys went elsewhere";
  const std::vector<xw::TopWindow> shown = xw::Viewable();  // bottom to top
  const auto place = [&](const std::function<bool(const xw::TopWindow &)> &is) {
    for (size_t i = 0; i < shown.size(); ++i)
      if (is(shown[i])) return static_cast<int>(i);
    return -1;
  };
  const int otherPlace = place([](const xw::TopWindow &w) { return w.title == "other program"; });
  ASSERT_GE(otherPlace, 0);
  EXPECT_GT(otherPlace, place([&](const xw::TopWindow &w) { return w.id == dialog.id; })) << "参数 came to the front";
  EXPECT_EQ(xw::KeyboardTopLevel(), shown[static_cast<size_t>(otherPlace)].id) << "参数 took the keyboard back";
  xw::Focus(dialog.id);
  EXPECT_EQ(CopyFocusCell("100.00005"), "100.00005");
}

// 参数 of a four-axis SCARA (frame1-4) with one long line pasted into
// y坐标的方向 (row 0), a selection-only list, watched through its field.
class ShippedSettingsLongDirection : public ShippedViewer {
 protected:
  // The list's field: the value cell within its borders.
  static xw::Rect Field(const xw::TopWindow &dialog) {
    const int column = std::max(100, (dialog.rect.width - 50) / 2);
    const wxPoint middle = ValueCell(dialog, 0);
    return {middle.x - column / 2 + 2, middle.y - kRowHeight / 2 + 2, column - 4, kRowHeight - 4};
  }

  // The list F2 drops below the cell (not a tip over it), once it is on
  // the screen; an id of 0 if none came. The dialog is given the keyboard
  // first, as a window manager gives it back once a list that held it
  // has gone (without one the X focus falls to the root window).
  static xw::WindowId DropList(const xw::TopWindow &dialog) {
    xw::Focus(dialog.id);
    const std::vector<xw::TopWindow> before = xw::Viewable();
    xw::WindowId list = 0;
    x::Key(XK_F2);
    xw::WaitUntil(
        [&] {
          for (const xw::TopWindow &w : xw::Viewable())
            if (w.popup && w.rect.y >= ValueCell(dialog, 0).y && w.rect.height >= 2 * kRowHeight &&
                std::none_of(before.begin(), before.end(), [&](const xw::TopWindow &b) { return b.id == w.id; }))
              list = w.id;
          return list != 0;
        },
        20000);
    return list;
  }

  // The median milliseconds from F2 until the list is shown and then
  // Escape has taken it away again.
  static double DropAndEscapeMs(const xw::TopWindow &dialog) {
    return MedianMs(5, [&](int i) {
      const xw::WindowId list = DropList(dialog);
      EXPECT_NE(list, 0u) << "no list dropped, round " << i;
      x::Key(XK_Escape);
      EXPECT_TRUE(xw::WaitUntil([&] { return list == 0 || !xw::IsMapped(list); }, 20000)) << "round " << i;
    }, [&] { EXPECT_TRUE(xw::Ping(dialog.id, 20000)); });
  }
};

// Five megabytes on one line ("3.14159 长文本 " again and again) drop their
// list as fast as their first hundred characters do, its field shows
// their start as those hundred characters show, and Escape leaves the
// cell holding every byte.
TEST_F(ShippedSettingsLongDirection, FiveMegabytesDropTheListAtOnceShowTheirStartAndSurviveEscape) {
  ASSERT_NO_FATAL_FAILURE(Start("frame1-4"));
  const xw::TopWindow dialog = OpenSettings();
  ASSERT_NE(dialog.id, 0u);
  ASSERT_TRUE(xw::Ping(dialog.id, 20000));  // shown and taking input
  const std::string line = LongLine(size_t{5} << 20), first = FirstHundred(line);
  const xw::Rect field = Field(dialog);

  ASSERT_TRUE(x::ClickScreen(ValueCell(dialog, 0)));
  ASSERT_TRUE(PasteFromHere(first)) << "the viewer did not paste";
  EXPECT_EQ(CopyFocusCell(first), first);
  const double short100 = DropAndEscapeMs(dialog);
  xw::WindowId list = DropList(dialog);
  ASSERT_NE(list, 0u);
  std::vector<uint8_t> shown100 = xw::Grab(field), before;
  x::SettleUntil([&] {
    x::Settle(150);
    before = std::move(shown100);
    shown100 = xw::Grab(field);
    return shown100 == before;
  });
  x::Key(XK_Escape);
  ASSERT_TRUE(xw::WaitUntil([&] { return !xw::IsMapped(list); }, 20000));

  xw::Focus(dialog.id);
  ASSERT_TRUE(PasteFromHere(line)) << "the viewer did not paste";
  ASSERT_TRUE(CopyFocusCell(line) == line) << "y坐标的方向 does not hold the five megabytes";
  const double long5 = DropAndEscapeMs(dialog);
  list = DropList(dialog);
  ASSERT_NE(list, 0u);
  const bool same = xw::WaitUntil([&] { return xw::Grab(field) == shown100; }, 20000);
  if (!same) Save(wxRect(field.x, field.y, field.width, field.height), "shipped_settings_long_direction.png");
  EXPECT_TRUE(same) << "the field does not show the five megabytes as their first hundred characters";
  x::Key(XK_Escape);
  ASSERT_TRUE(xw::WaitUntil([&] { return !xw::IsMapped(list); }, 20000));
  xw::Focus(dialog.id);
  EXPECT_TRUE(CopyFocusCell(line) == line) << "Escape did not leave the five megabytes whole";
  // Drawn or set whole, the five megabytes held the list for seconds.
  EXPECT_LT(long5, 5 * short100) << "F2 to Escape answered in " << long5 << " ms beside " << short100
                                 << " ms for a hundred characters";
}

}  // namespace
