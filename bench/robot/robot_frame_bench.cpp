// Frame time of the standard SCARA 4-axis model, of the XYZ demo gantry and
// of the heaviest robot of every other draw method at 800x600, each printed
// against an empty frame (clear and swap) of the same size measured in the
// same run, and the time of a model build. Run under an X display
// (xvfb-run).
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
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

// One robot of a draw method at a pose away from home, with a store of its
// own holding the built model.
struct Robot {
  std::string name;
  RobotState state;
  CModelStore store;
  bool built = false;
  std::vector<double> micros;

  Robot(std::string label, int frame, int axes, std::initializer_list<float> params,
        std::initializer_list<float> joints, std::initializer_list<float> world)
      : name(std::move(label)) {
    state.iFrame = frame, state.iFrameAxes = axes;
    int k = 0;
    for (float p : params) state.fFrameParam[k++] = p;
    k = 0;
    for (float j : joints) state.fJointPos()[k++] = j;
    k = 0;
    for (float w : world) state.iWorldAxis[k] = 10 + k, state.fWorldPos()[k++] = w;
    state.fAxisLength[0] = state.fAxisLength[2] = 200;
    built = store.BuildAndSelect(state) == 0;
  }
};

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

  // The heaviest member of each draw method: the most parts and shapes.
  std::vector<Robot *> robots = {
      new Robot("delta, FRAME 12/4", 12, 4, {200, 50, 300, 600, 3600, 3600, 3600, 10, -5, 20, 3600},
                {20, 30, 10, 45}, {30, -20, -450}),
      new Robot("palletiser, FRAME 3/4", 3, 4, {200, 500, 3600, 1000, 800, 3600, 3600, 0, 0, 3600},
                {15, 30, 45, 60}, {}),
      new Robot("collaborative, FRAME 76/6", 76, 6,
                {1000, 400, 400, 100, 100, 100, 3600, 3600, 3600, 3600, 3600, 3600, 80, 80, 80, 80, 0, 0, 0, 0},
                {20, 30, 40, 50, 60, 70}, {}),
      new Robot("hexapod, FRAME 67/6", 67, 6, {120, 0.3f, 200, 0.2f, 300, 250, 400, 3600, 5, -7, 40, 0, 0, 0}, {},
                {20, -10, 380, 5, -8, 12}),
      new Robot("XYZ wrist, FRAME 104/5", 104, 5, {80, 3600, 3600, 10, 5}, {40, -30, 20, 60, 30}, {}),
      new Robot("SCARA swing, FRAME 101/5", 101, 5, {250, 200, 3600, 3600, 3600, 80, 3600, 30, 20, 10},
                {20, 40, 60, 80, 100}, {}),
  };

  const int frames = 400, rounds = 5;
  FrameMicros([] {}, 50);  // warm up
  // Interleave every kind so that drift hits them alike.
  std::vector<double> empty, scara, gantry;
  for (int round = 0; round < rounds; ++round) {
    empty.push_back(FrameMicros([] {}, frames / rounds));
    scara.push_back(FrameMicros([&] { store.Draw(state); }, frames / rounds));
    gantry.push_back(FrameMicros([&] { store.DrawGantry(state); }, frames / rounds));
    for (Robot *r : robots)
      if (r->built) r->micros.push_back(FrameMicros([r] { r->store.Draw(r->state); }, frames / rounds));
  }
  const double e = Median(empty), s = Median(scara), g = Median(gantry);
  std::printf("frame 800x600, median of %d rounds of %d frames each (clear, draw, finish, swap)\n", rounds,
              frames / rounds);
  std::printf("  empty frame                 %9.1f us\n", e);
  std::printf("  SCARA 4-axis frame          %9.1f us   %.2fx empty (goal <= 2x)\n", s, s / e);
  std::printf("  gantry frame                %9.1f us   %.2fx empty (goal <= 2x)\n", g, g / e);
  for (Robot *r : robots) {
    if (!r->built) {
      std::printf("  %-27s not in the catalogue\n", r->name.c_str());
    } else {
      const double m = Median(r->micros);
      std::printf("  %-27s %9.1f us   %.2fx empty (goal <= 2x)\n", r->name.c_str(), m, m / e);
    }
    delete r;
  }
  std::printf("BuildAndSelect, median of %zu builds: %.2f us\n", builds.size(), Median(builds));
  return 0;
}
