// Position polling. One list of slots both builds the query and reads its
// reply, so a value can only ever land in the slot that asked for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "axis_panel.h"
#include "robot_engine.h"
#include "robot_state_refs.h"

namespace orvanta::live {

enum class SlotGroup {
  kJointDpos,  // shown only
  kVirtDpos,   // shown only
  kWorldDpos,  // stored as a world position and shown
  kJointMpos,  // stored as a joint position and shown
  kDemoRow,    // XYZ demo: stored as a world position, shown in every group's row
};

struct PollSlot {
  SlotGroup group;
  int32_t axis;     // controller axis number
  int field;        // panel row: joint index, axis kind - 1, or demo row
  bool angle;       // shown multiplied by the angle scale
  int store;        // index into RobotState::fAxisValue, -1 when only shown
};

struct PollPlan {
  std::vector<PollSlot> slots;
  std::string query;
};

// The robot's slots in query order: joint DPOS, virtual DPOS, WORLD_DPOS,
// joint MPOS. A virtual axis takes part only with a kind of 1 to 6.
PollPlan PlanRobotPoll(const LiveState &state, const AxisKinds &kinds);
// The XYZ demo's three DPOS slots (its query has no final comma).
PollPlan PlanDemoPoll(const LiveState &state);

// Stores and shows the fields of reply (blank-separated, zero-terminated or
// ending at size) slot by slot; slots beyond the last field keep their values.
void ApplyPollReply(const PollPlan &plan, const char *reply, size_t size, LiveState &state, AxisPanel &panel);

// Prepares the panel for the current robot or the demo. For a robot it first
// drops every virtual axis that is also a joint axis from the robot state.
void PrepareAxisPanel(LiveState &state, const AxisKinds &kinds, AxisPanel &panel);

}  // namespace orvanta::live
