/*
 * Narrows the controller's frame connections to those the engine can draw, names each one and
 * finds the earlier choice among them, then sets the kind-dependent flip flags and axis lengths
 * once parameters are read.
 */
#include "robot_detection.h"

#include <cmath>

#include "live_texts.h"

namespace orvanta::live {

std::string RobotCandidate::Line() const {
  std::string base = connection.baseText;
  while (!base.empty() && (base.back() == '\n' || base.back() == '\r')) base.pop_back();
  return description + base;
}

CandidateList MatchCandidates(const std::vector<FrameConnection> &connections, const RobotEngine &engine,
                              int32_t previousFrame, int32_t previousAxes, const std::string &previousBase) {
  CandidateList list;
  for (const FrameConnection &c : connections) {
    if (!engine.HasEntry(c.frame, c.axes)) continue;
    // previous indexes the filtered list, not connections, and only the first exact match, BASE
    // text included, counts.
    if (list.previous < 0 && c.frame == previousFrame && c.axes == previousAxes && c.baseText == previousBase)
      list.previous = static_cast<int32_t>(list.candidates.size());
    std::string name = engine.Description(c.frame, c.axes);
    list.candidates.push_back({c, name.empty() ? std::string(text::kUnknownRobot) : name});
  }
  return list;
}

void ApplyKindDefaults(LiveState &s) {
  const int32_t frame = s.frame, axes = s.frameAxes;
  const float *p = s.frameParam;
  s.flipY = false;
  s.flipZ = (frame == 101 || frame == 105 || frame == 108) && axes == 5 && p[5] < 0;

  float *length = s.axisLength;
  if (frame == 15 && axes == 2) {
    length[1] = 200;
  } else if (frame == 104 && axes == 4) {
    length[2] = 200;
  } else if (((frame == 11 && axes == 3) || (frame == 18 && axes == 4)) && std::fabs(p[0]) + std::fabs(p[1]) == 0) {
    length[0] = 200;
  } else if ((frame == 17 || frame == 19) && axes == 5) {
    length[0] = 100;
  } else {
    length[0] = length[1] = length[2] = 0;
  }
}

}  // namespace orvanta::live
