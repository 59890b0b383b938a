// Turning a "?*FRAME" reply into the robots the viewer can show, and the
// display settings that follow from the chosen robot's kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame_reply.h"
#include "robot_engine.h"
#include "robot_state_refs.h"

namespace orvanta::live {

struct RobotCandidate {
  FrameConnection connection;
  std::string description;  // the kind's display name, or "未识别的机械手"
  // The line the choice list shows: the name followed by the BASE text
  // (its line break left out).
  std::string Line() const;
};

struct CandidateList {
  std::vector<RobotCandidate> candidates;
  // The candidate that is the robot chosen before (same FRAME, axis count
  // and BASE text); -1 when the controller no longer reports it.
  int32_t previous = -1;
  // The line a choice starts on: the previous robot's, else the first.
  int32_t Preselected() const { return previous < 0 ? 0 : previous; }
};

// Keeps the connections whose FRAME and axis count the model table holds, in
// reply order, and finds the previous choice among them.
CandidateList MatchCandidates(const std::vector<FrameConnection> &connections, const RobotEngine &engine,
                              int32_t previousFrame, int32_t previousAxes, const std::string &previousBase);

// The axis-direction flags and default axis lengths that a robot's kind and
// parameters call for; run after the parameters are read.
void ApplyKindDefaults(LiveState &state);

}  // namespace orvanta::live
