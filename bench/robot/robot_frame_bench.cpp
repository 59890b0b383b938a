// Frame time of the drawing engine at 800x600 against an empty frame
// (clear and swap) of the same size measured in the same run: the standard
// SCARA, the XYZ demo gantry, and every complete catalogue entry built from
// its simulator preset and posed by the preset's motion; and the time of a
// model build with every definition present, against the same empty frame.
// Rounds are interleaved so that drift hits every figure alike; each
// figure is the median over the rounds' medians. Run under an X display
// (xvfb-run).
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "gl_frame.h"
#include "gl_harness.h"
#include "model_store.h"
#include "preset_robot.h"
#include "robot_state.h"

namespace {

using namespace benchsupport;

constexpr int kRounds = 9;
constexpr int kFramesPerRound = 40;

// One figure measured round by round.
struct Figure {
  Figure(std::string n, std::function<void()> s, bool f = true) : name(std::move(n)), step(std::move(s)), frame(f) {}
  std::string name;
  std::function<void()> step;  // one frame or one build
  bool frame;
  std::vector<double> rounds;

  void Round() {
    rounds.push_back(Median(TimeEach(kFramesPerRound, [&] {
      if (frame) {
        ViewerFrame(step);
      } else {
        step();
      }
    })));
  }
};

// The parts a complete entry draws: the heaviest are the ones with most.
int PartCount(const ModelRecord &record) {
  int parts = 0;
  for (int32_t kind : record.iDraw) parts += kind != 0;
  return parts;
}

}  // namespace

int main() {
  gltest::EnsureContext();
  gltest::ApplyViewerCamera();
  RobotState scara;
  float *p = scara.fFrameParam;
  p[0] = 400, p[1] = 300, p[2] = 3600, p[5] = 100, p[6] = 20;
  scara.iFrame = 1, scara.iFrameAxes = 4;
  float *J = scara.fJointPos(), *W = scara.fWorldPos();
  J[0] = 30, J[1] = 60, J[2] = 45, J[3] = 120;
  scara.fAxisLength[2] = 100;
  W[0] = 40, W[1] = -30, W[2] = 20;
  CModelStore scaraStore;
  scaraStore.BuildAndSelect(scara);

  std::vector<Figure> figures;
  figures.emplace_back("empty frame", [] {});
  figures.emplace_back("SCARA 4-axis", [&] { scaraStore.Draw(scara); });
  figures.emplace_back("XYZ demo gantry", [&] { scaraStore.DrawGantry(scara); });
  // A build runs every definition of the table, whatever robot is chosen.
  CModelStore buildStore;
  figures.emplace_back("BuildAndSelect", [&] { buildStore.BuildAndSelect(scara); }, false);

  // Each complete entry in a store of its own, at a pose of its motion.
  std::vector<std::unique_ptr<CModelStore>> stores;
  std::vector<std::unique_ptr<robottest::PresetRobot>> robots;
  for (int i = 0; i < g_nFrameCount; ++i) {
    const FrameModelEntry &e = g_FrameTable[i];
    if (!e.pfnDefine || !e.pfnDraw || e.iFrame == 1) continue;
    stores.push_back(std::make_unique<CModelStore>());
    CModelStore &store = *stores.back();
    robots.push_back(std::make_unique<robottest::PresetRobot>(e, store));
    robottest::PresetRobot &robot = *robots.back();
    if (!robot.ok) continue;
    robot.Pose(2.3);
    const std::string name = robottest::PresetOf(e) + (e.iVariant ? " variant " + std::to_string(e.iVariant) : "") +
                             " (" + std::to_string(PartCount(store.m_Current)) + " parts)";
    figures.emplace_back(name, [&store, &robot] { store.Draw(robot.state); });
  }

  for (int warm = 0; warm < 20; ++warm) ViewerFrame([] {});
  for (int round = 0; round < kRounds; ++round)
    for (Figure &f : figures) f.Round();

  const double empty = Median(figures.front().rounds);
  std::printf("800x600, median of %d interleaved rounds of %d (clear, draw, finish, swap)\n", kRounds,
              kFramesPerRound);
  std::printf("  %-40s %9.1f us\n", "empty frame", empty);
  for (size_t i = 1; i < figures.size(); ++i) {
    const double m = Median(figures[i].rounds);
    std::printf("  %-40s %9.1f us   %.2fx empty frame (goal <= %dx)\n", figures[i].name.c_str(), m, m / empty,
                figures[i].frame ? 2 : 1);
  }
  return 0;
}
