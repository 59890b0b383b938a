// The GUI tests run the real application object under the test display,
// with a private HOME so the per-user configuration lands in the build tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "orvantaapp.h"

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  // listing needs no display

  std::string home = std::string(VIEWER_TEST_OUT) + "/home-XXXXXX";
  if (!mkdtemp(home.data())) return 2;
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  // The connection dialog opens the serial ports it lists: point every one
  // the viewer may look at away from the machine's own devices.
  for (int port = 1; port <= 1024; ++port)
    setenv(("QUELVO_COM" + std::to_string(port)).c_str(), "/nonexistent/tty", 1);

  wxApp::SetInstance(new COrvantaApp);
  if (!wxEntryStart(argc, argv)) return 3;
  delete wxLog::SetActiveTarget(new wxLogStderr);  // never a modal log window
  wxImage::AddHandler(new wxPNGHandler);
  int result = RUN_ALL_TESTS();
  wxEntryCleanup();
  std::filesystem::remove_all(home);
  return result;
}
