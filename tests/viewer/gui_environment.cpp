// The GUI tests run the real application object under the test display,
// with a private HOME so the per-user configuration lands in the build tree.
// Set up once before the first test (a listing of the tests needs no
// display and sets up nothing).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "orvantaapp.h"

namespace {

class ViewerToolkit : public testing::Environment {
 public:
  void SetUp() override {
    m_home = std::string(VIEWER_TEST_OUT) + "/home-XXXXXX";
    ASSERT_NE(mkdtemp(m_home.data()), nullptr) << "no home for the tests in " << VIEWER_TEST_OUT;
    setenv("HOME", m_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_home + "/.config").c_str(), 1);
    // The connection dialog opens the serial ports it lists: point every one
    // the viewer may look at away from the machine's own devices.
    for (int port = 1; port <= 1024; ++port)
      setenv(("QUELVO_COM" + std::to_string(port)).c_str(), "/nonexistent/tty", 1);

    wxApp::SetInstance(new COrvantaApp);
    // The toolkit sees no arguments: those left are the test program's.
    int argc = 1;
    char *argv[] = {program_invocation_name, nullptr};
    ASSERT_TRUE(m_started = wxEntryStart(argc, argv)) << "the toolkit did not start (no display?)";
    delete wxLog::SetActiveTarget(new wxLogStderr);  // never a modal log window
    wxImage::AddHandler(new wxPNGHandler);
  }

  void TearDown() override {
    if (m_started) wxEntryCleanup();
    if (!m_home.empty()) std::filesystem::remove_all(m_home);
  }

 private:
  std::string m_home;
  bool m_started = false;
};

testing::Environment *const kViewerToolkit = testing::AddGlobalTestEnvironment(new ViewerToolkit);

}  // namespace
