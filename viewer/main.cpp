// The program: the viewer on the real controller libraries.
#include "controller_live.h"
#include "orvantaapp.h"

wxIMPLEMENT_APP_NO_MAIN(COrvantaApp);

int main(int argc, char **argv) {
  orvanta::LiveController controller;
  orvanta::SetController(&controller);
  const int result = wxEntry(argc, argv);
  orvanta::SetController(nullptr);
  return result;
}
