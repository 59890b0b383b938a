// The settings dialog's OK as the user waits for it: the edited texts
// written into the robot state, the model rebuilt keeping the one shown,
// and one 800x600 repaint of the robot; printed against an empty frame of
// the same size measured in the same run, in interleaved rounds.
// Run under an X display (xvfb-run).
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine_link.h"
#include "gl_frame.h"
#include "gl_harness.h"
#include "model_store.h"
#include "robot_state.h"
#include "settings_model.h"

namespace {

using namespace benchsupport;

}  // namespace

int main() {
  gltest::EnsureContext();
  gltest::ApplyViewerCamera();
  RobotState state;
  QMC_HANDLE link = nullptr;
  float *p = state.fFrameParam;
  p[0] = 250, p[1] = 200, p[2] = 3600, p[3] = 3600, p[4] = 3600, p[5] = 50, p[6] = 20;
  state.iFrame = 1, state.iFrameAxes = 4;
  float *J = state.fJointPos();
  J[0] = 30, J[1] = 60, J[2] = 45, J[3] = 20;
  CModelStore store;
  orvanta::live::EngineLink engine(store, state);
  if (!engine.ClearAndBuild()) {
    std::fprintf(stderr, "no SCARA model\n");
    return 1;
  }
  const orvanta::live::LiveState live = orvanta::live::LiveStateOf(state, link);
  // Alternate the Z direction so that every OK changes what is drawn.
  const std::array<std::string, orvanta::live::kSettingsValueRows> texts[2] = {
      {"向屏幕外为正", "向屏幕下为正", "/", "/", "/"}, {"向屏幕外为正", "向屏幕上为正", "/", "/", "/"}};
  int turn = 0;
  auto ok = [&] {
    orvanta::live::SettingsModel model(live, 7, {});
    model.Apply(texts[turn++ & 1]);
    engine.Rebuild();
    ViewerFrame([&] { store.Draw(state); });
  };
  auto empty = [] { ViewerFrame([] {}); };

  for (int i = 0; i < 50; ++i) ok(), empty();  // warm up
  const int rounds = 15, perRound = 40;
  std::vector<double> emptyRounds, okRounds;
  for (int round = 0; round < rounds; ++round) {
    emptyRounds.push_back(Median(TimeEach(perRound, empty)));
    okRounds.push_back(Median(TimeEach(perRound, ok)));
  }
  const double e = Median(emptyRounds), o = Median(okRounds);
  std::printf("settings OK, SCARA 4-axis, 800x600: medians of %d interleaved rounds of %d\n", rounds, perRound);
  std::printf("  empty frame                   %9.1f us\n", e);
  std::printf("  apply + rebuild + one frame   %9.1f us   %.2fx empty (goal <= 2x)\n", o, o / e);
  return 0;
}
