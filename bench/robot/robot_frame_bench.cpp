// Frame time of the standard SCARA 4-axis model and of the XYZ demo gantry
// at 800x600, each printed against an empty frame (clear and swap) of the
// same size measured in the same run, and the time of a model build.
// Run under an X display (xvfb-run).
#include <cstdio>
#include <functional>
#include <vector>

#include "bench_support.h"
#include "gl_frame.h"
#include "gl_harness.h"
#include "model_store.h"
#include "robot_state.h"

namespace {

using namespace benchsupport;

// The median microseconds of `frames` repaints drawing `draw`.
double FrameMicros(const std::function<void()> &draw, int frames) {
  return Median(TimeEach(frames, [&] { ViewerFrame(draw); }));
}

}  // namespace

int main() {
  gltest::EnsureContext();
  gltest::ApplyViewerCamera();
  RobotState state;
  float *p = state.fFrameParam;
  p[0] = 400, p[1] = 300, p[2] = 3600, p[5] = 100, p[6] = 20;
  state.iFrame = 1, state.iFrameAxes = 4;
  float *J = state.fJointPos(), *W = state.fWorldPos();
  J[0] = 30, J[1] = 60, J[2] = 45, J[3] = 120;
  state.fAxisLength[2] = 100;
  W[0] = 40, W[1] = -30, W[2] = 20;

  CModelStore store;
  const std::vector<double> builds = TimeEach(2000, [&] { store.BuildAndSelect(state); });

  const int frames = 400;
  FrameMicros([] {}, 50);  // warm up
  // Interleave the three kinds so that drift hits them alike.
  std::vector<double> empty, scara, gantry;
  for (int round = 0; round < 5; ++round) {
    empty.push_back(FrameMicros([] {}, frames / 5));
    scara.push_back(FrameMicros([&] { store.Draw(state); }, frames / 5));
    gantry.push_back(FrameMicros([&] { store.DrawGantry(state); }, frames / 5));
  }
  const double e = Median(empty), s = Median(scara), g = Median(gantry);
  std::printf("frame 800x600, median of %d frames each (clear, draw, finish, swap)\n", frames);
  std::printf("  empty frame          %9.1f us\n", e);
  std::printf("  SCARA 4-axis frame   %9.1f us   %.2fx empty (goal <= 2x)\n", s, s / e);
  std::printf("  gantry frame         %9.1f us   %.2fx empty (goal <= 2x)\n", g, g / e);
  std::printf("BuildAndSelect, median of %zu builds: %.2f us\n", builds.size(), Median(builds));
  return 0;
}
