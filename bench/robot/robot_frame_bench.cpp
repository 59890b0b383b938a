// Frame time of the standard SCARA 4-axis model and of the XYZ demo gantry
// at 800x600, each printed against an empty frame (clear and swap) of the
// same size measured in the same run, and the time of a model build.
// Run under an X display (xvfb-run).
#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "gl_harness.h"
#include "model_store.h"
#include "robot_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double MedianMicros(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// One repaint as the viewer does it: clear, turn the view, draw, finish, swap.
double FrameMicros(const std::function<void()> &draw, int frames) {
  std::vector<double> samples;
  for (int i = 0; i < frames; ++i) {
    const auto start = Clock::now();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glRotatef(15, 1, 0, 0);
    glRotatef(35, 0, 0, 1);
    draw();
    glPopMatrix();
    glFinish();
    glutSwapBuffers();
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return MedianMicros(samples);
}

}  // namespace

int main() {
  gltest::EnsureContext();
  gltest::ApplyViewerCamera();
  g_fFrameParam[0] = 400, g_fFrameParam[1] = 300, g_fFrameParam[2] = 3600, g_fFrameParam[5] = 100,
  g_fFrameParam[6] = 20;
  g_iFrame = 1, g_iFrameAxes = 4;
  g_fJointPos[0] = 30, g_fJointPos[1] = 60, g_fJointPos[2] = 45, g_fJointPos[3] = 120;
  g_fAxisLength[2] = 100;
  g_fWorldPos[0] = 40, g_fWorldPos[1] = -30, g_fWorldPos[2] = 20;

  CModelStore store;
  std::vector<double> builds;
  for (int i = 0; i < 2000; ++i) {
    const auto start = Clock::now();
    store.BuildAndSelect();
    builds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }

  const int frames = 400;
  FrameMicros([] {}, 50);  // warm up
  // Interleave the three kinds so that drift hits them alike.
  std::vector<double> empty, scara, gantry;
  for (int round = 0; round < 5; ++round) {
    empty.push_back(FrameMicros([] {}, frames / 5));
    scara.push_back(FrameMicros([&] { store.Draw(); }, frames / 5));
    gantry.push_back(FrameMicros([&] { store.DrawGantry(); }, frames / 5));
  }
  const double e = MedianMicros(empty), s = MedianMicros(scara), g = MedianMicros(gantry);
  std::printf("frame 800x600, median of %d frames each (clear, draw, finish, swap)\n", frames);
  std::printf("  empty frame          %9.1f us\n", e);
  std::printf("  SCARA 4-axis frame   %9.1f us   %.2fx empty (goal <= 2x)\n", s, s / e);
  std::printf("  gantry frame         %9.1f us   %.2fx empty (goal <= 2x)\n", g, g / e);
  std::printf("BuildAndSelect, median of %zu builds: %.2f us\n", builds.size(), MedianMicros(builds));
  return 0;
}
