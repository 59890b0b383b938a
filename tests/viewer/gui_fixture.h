// The fixture of the GUI tests: the real application object under the test
// display, its frame, view and panel, and helpers that drive the toolkit's
// loop, click panel buttons and capture the screen. Message boxes and modal
// dialogs are collected instead of shown (a dialog no test answers is
// cancelled).
#pragma once

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include "eventually.h"
#include "live_session.h"
#include "message_box.h"
#include "modal_run.h"
#include "orvantaapp.h"
#include "orvantaview.h"
#include "robotchilddlg.h"
#include "viewer_state.h"

class ViewerGui : public testing::Test {
 protected:
  void SetUp() override {
    wxEventLoopBase::SetActive(&m_loop);
    g_iViewYaw = g_iViewPitch = 0;
    orvanta::SetMessageSink([this](const wxString &text) { m_messages.push_back(text.utf8_string()); });
    // A dialog is cancelled unless a test answers it.
    orvanta::SetModalHook([this](wxDialog &dlg) { m_dialogs.push_back(dlg.GetTitle().utf8_string()); });
    Start();
  }

  void TearDown() override {
    Stop();
    orvanta::SetModalHook({});
    orvanta::SetMessageSink({});
    wxEventLoopBase::SetActive(nullptr);
  }

  void Start() {
    m_app = static_cast<COrvantaApp *>(wxTheApp);
    ASSERT_TRUE(m_app->InitInstance());
    m_frame = dynamic_cast<wxFrame *>(m_app->GetTopWindow());
    ASSERT_NE(m_frame, nullptr);
    m_view = dynamic_cast<COrvantaView *>(m_app->GetDocManager()->GetCurrentView());
    ASSERT_NE(m_view, nullptr);
    m_frame->SetPosition({0, 0});
    SetClientSize({1000, 720});
    PumpUntil([this] { return m_view->GlReady() && m_view->UnitPixels() > 0; });
    ASSERT_NE(m_view->Panel(), nullptr);
  }

  void Stop() {
    if (m_frame) {
      m_frame->Close(true);
      Pump(100);
      m_frame = nullptr;
      m_view = nullptr;
    }
    if (m_app) m_app->ExitInstance();
    m_app = nullptr;
  }

  void SetClientSize(wxSize size) {
    m_frame->SetClientSize(size);
    PumpUntil([this, size] { return m_view->ViewWindow()->GetClientSize() == size; });
    Pump(50);
  }

  // Runs the toolkit's loop (events, idle work) for ms milliseconds.
  void Pump(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      m_loop.YieldFor(wxEVT_CATEGORY_ALL);  // never blocks
      wxTheApp->ProcessPendingEvents();
      wxTheApp->ProcessIdle();
      wxMilliSleep(2);
    } while (std::chrono::steady_clock::now() < end);
  }

  // The display works asynchronously: wait for what a step should lead to.
  template <class Done>
  bool PumpUntil(Done done, int ms = testsupport::kPatienceMs) {
    for (int waited = 0; waited < ms; waited += 20) {
      if (done()) return true;
      Pump(20);
    }
    return done();
  }

  wxImage Capture(const wxRect &screenRect) {
    wxBitmap bitmap(screenRect.width, screenRect.height, 24);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, screenRect.width, screenRect.height, &screen, screenRect.x, screenRect.y);
    memory.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
  }

  // The text of a panel field or label.
  std::string Text(int id) {
    wxWindow *w = m_view->Panel()->Control(id);
    if (auto *edit = dynamic_cast<wxTextCtrl *>(w)) return edit->GetValue().utf8_string();
    return w->GetLabel().utf8_string();
  }

  // The 3-D area as the view draws it now, read back through GL before the
  // swap (the screen's copy may lag behind).
  wxImage ReadScene() {
    EXPECT_TRUE(m_view->RenderScene());
    const wxSize size = m_view->Canvas()->GetClientSize();
    wxImage image(size.x, size.y);
    std::vector<unsigned char> rgb(static_cast<size_t>(size.x) * size.y * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    const size_t row = static_cast<size_t>(size.x) * 3;
    for (int y = 0; y < size.y; ++y)  // GL's rows run bottom up
      std::copy_n(&rgb[row * (size.y - 1 - y)], row, image.GetData() + row * y);
    return image;
  }

  // Clicks a panel button; a command that calls the controller is waited
  // for, since its calls run off the window's thread.
  void Click(int id) {
    wxWindow *control = m_view->Panel()->Control(id);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(event);
    Pump(20);
    EXPECT_TRUE(PumpUntil([this] { return !m_view->Session().Busy(); })) << "the command did not end";
  }

  void Choose(int id, int item) {
    auto *choice = dynamic_cast<wxChoice *>(m_view->Panel()->Control(id));
    choice->SetSelection(item);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(choice);
    event.SetInt(item);
    choice->GetEventHandler()->ProcessEvent(event);
    Pump(20);
  }

  void Key(int code) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetEventObject(m_view->Canvas());
    m_view->Canvas()->GetEventHandler()->ProcessEvent(event);
    Pump(20);
  }

  wxRect ScreenRectOf(int id) { return m_view->Panel()->Control(id)->GetScreenRect(); }

  wxGUIEventLoop m_loop;
  COrvantaApp *m_app = nullptr;
  wxFrame *m_frame = nullptr;
  COrvantaView *m_view = nullptr;
  std::vector<std::string> m_messages;
  std::vector<std::string> m_dialogs;  // titles of the dialogs shown
};

