/*
 * Turns the robot's joint and virtual axis numbers plus the engine's axis kinds into a PollPlan,
 * whose slot list builds one "?" query and later maps each blank-separated reply field back to the
 * slot that asked for it. ApplyPollReply stores values into the robot state where a slot has a
 * store index and writes three-decimal text to the panel. PrepareAxisPanel enables exactly the
 * fields PlanRobotPoll will fill, so both must see the same state and kinds.
 */
#include "axis_poll.h"

#include <algorithm>
#include <string_view>

#include "live_texts.h"
#include "number_text.h"

namespace orvanta::live {
namespace {

const char *QueryName(SlotGroup group) {
  switch (group) {
    case SlotGroup::kWorldDpos: return "WORLD_DPOS";
    case SlotGroup::kJointMpos: return "MPOS";
    // DPOS serves the joint, virtual and demo rows alike.
    default: return "DPOS";
  }
}

std::string QueryItem(const PollSlot &slot) {
  return std::string(QueryName(slot.group)) + "(" + std::to_string(slot.axis) + ")";
}

// Kinds 1 to 6 map to rows 0 to 5 (X to RZ); any other kind leaves the virtual axis out of the
// poll.
bool IsWorldKind(int32_t kind) { return kind >= 1 && kind <= 6; }

// Splits at every blank; an empty reply has no fields.
std::vector<std::string_view> SplitFields(const char *reply, size_t size) {
  std::vector<std::string_view> fields;
  if (!reply) return fields;
  size_t length = 0;
  while (length < size && reply[length] != 0) ++length;
  if (length == 0) return fields;
  std::string_view text(reply, length);
  size_t start = 0;
  for (;;) {
    size_t blank = text.find(' ', start);
    // Two blanks in a row give an empty field that still takes a slot, so "1  2" yields three
    // fields and shifts the later values.
    fields.push_back(text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  return fields;
}

PanelField &FieldOf(AxisPanel &panel, SlotGroup group, int row) {
  switch (group) {
    case SlotGroup::kJointDpos: return panel.jointDpos[row];
    case SlotGroup::kVirtDpos: return panel.virtDpos[row];
    case SlotGroup::kWorldDpos: return panel.worldDpos[row];
    default: return panel.jointMpos[row];
  }
}

}  // namespace

PollPlan PlanRobotPoll(const LiveState &s, const AxisKinds &kinds) {
  PollPlan plan;
  auto &slots = plan.slots;
  for (int k = 0; k < 6; ++k)
    if (s.jointAxis[k] != -1) slots.push_back({SlotGroup::kJointDpos, s.jointAxis[k], k, kinds.joint[k] == 2, -1});
  for (SlotGroup group : {SlotGroup::kVirtDpos, SlotGroup::kWorldDpos})
    for (int k = 0; k < 6; ++k) {
      const int32_t kind = kinds.world[k];
      if (s.worldAxis[k] == -1 || !IsWorldKind(kind)) continue;
      // Only the WORLD_DPOS pass stores; the virtual DPOS pass over the same axes is shown only.
      const int store = group == SlotGroup::kWorldDpos ? kWorldPosOffset + k : -1;
      // For example kind 4 (RX) lands in row 3 and is scaled as an angle, while kinds 1 to 3 are
      // lengths.
      slots.push_back({group, s.worldAxis[k], kind - 1, kind >= 4, store});
    }
  for (int k = 0; k < 6; ++k)
    if (s.jointAxis[k] != -1) slots.push_back({SlotGroup::kJointMpos, s.jointAxis[k], k, kinds.joint[k] == 2, kJointPosOffset + k});

  plan.query = "?";
  // Each item is followed by a comma, so the robot query ends with one, e.g. "?DPOS(0),MPOS(0),".
  for (const PollSlot &slot : slots) plan.query += QueryItem(slot) + ",";
  return plan;
}

PollPlan PlanDemoPoll(const LiveState &s) {
  PollPlan plan;
  plan.query = "?";
  for (int i = 0; i < 3; ++i) {
    // Demo rows use the first three joint axis numbers, store into the first three world positions
    // and are never scaled.
    plan.slots.push_back({SlotGroup::kDemoRow, s.jointAxis[i], i, false, kWorldPosOffset + i});
    if (i) plan.query += ",";
    plan.query += QueryItem(plan.slots.back());
  }
  return plan;
}

void ApplyPollReply(const PollPlan &plan, const char *reply, size_t size, LiveState &s, AxisPanel &panel) {
  const std::vector<std::string_view> fields = SplitFields(reply, size);
  const size_t count = std::min(fields.size(), plan.slots.size());
  for (size_t i = 0; i < count; ++i) {
    const PollSlot &slot = plan.slots[i];
    double value = ReadNumber(fields[i]);
    if (slot.store >= 0) {
      s.axisValue[slot.store] = static_cast<float>(value);
      // Reading back through the float makes the shown text match the stored value, not the double
      // that was parsed.
      value = s.axisValue[slot.store];
    }
    if (slot.group == SlotGroup::kDemoRow) {
      // The field as it came would carry the reply's line break into the
      // panel: the row shows the number read, as every other field does.
      for (auto *group : {&panel.jointDpos, &panel.jointMpos, &panel.virtDpos, &panel.worldDpos})
        (*group)[slot.field].text = Fixed3(value);
      continue;
    }
    // Scaling comes after storing, so the robot state keeps the controller's raw units.
    if (slot.angle) value *= s.angleScale;
    FieldOf(panel, slot.group, slot.field).text = Fixed3(value);
  }
}

void PrepareAxisPanel(LiveState &s, const AxisKinds &kinds, AxisPanel &panel) {
  panel.ClearAxes();
  // The demo enables rows 0 to 2 of every group with the first three joint axes as labels and
  // ignores the kinds.
  if (s.xyzDemo) {
    for (int k = 0; k < 3; ++k) {
      for (auto *group : {&panel.jointDpos, &panel.jointMpos, &panel.virtDpos, &panel.worldDpos})
        (*group)[k] = {text::kZero, true};
      const std::string axis = std::to_string(s.jointAxis[k]);
      panel.jointAxisNo[k] = panel.worldAxisNo[k] = panel.mposAxisNo[k] = axis;
    }
    return;
  }
  // Done before planning, so an axis that is both joint and virtual is polled and shown once, as a
  // joint; this changes the caller's state.
  for (int32_t &world : s.worldAxis)
    for (int32_t joint : s.jointAxis)
      if (world == joint) world = -1;
  // The fields in use are exactly the slots the poll will fill.
  for (const PollSlot &slot : PlanRobotPoll(s, kinds).slots) {
    FieldOf(panel, slot.group, slot.field) = {text::kZero, true};
    const std::string axis = std::to_string(slot.axis);
    if (slot.group == SlotGroup::kJointDpos) panel.jointAxisNo[slot.field] = axis;
    if (slot.group == SlotGroup::kJointMpos) panel.mposAxisNo[slot.field] = axis;
    if (slot.group == SlotGroup::kWorldDpos) panel.worldAxisNo[slot.field] = axis;
  }
}

}  // namespace orvanta::live
