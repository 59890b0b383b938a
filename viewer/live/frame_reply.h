// The controller answers "?*FRAME" with its axis groups ("BASE(a,b,...)") and
// the robots connected to them ("CONNFRAME(frame,table,virtual axes...)" on
// the joint axes of the BASE before it, "CONNREFRAME(frame,table,joint
// axes...)" on the virtual axes of the BASE before it). This reads such a
// reply into one record per connection, so nothing later has to reparse it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvanta::live {

// Controller axis numbers, -1 for none. A robot has at most six of each kind.
using AxisList = std::array<int32_t, 6>;
constexpr AxisList kNoAxes = {-1, -1, -1, -1, -1, -1};

struct FrameConnection {
  bool reframe = false;     // CONNREFRAME (the BASE holds the virtual axes)
  int32_t frame = 0;        // FRAME number
  int32_t paramTable = 0;   // first TABLE index of its 32 parameters
  int32_t axes = 0;         // joint axis count (may exceed six: matches no model)
  // " - BASE(" and the rest of the BASE line as the controller sent it, line
  // break included; it tells apart robots of one kind on different axes.
  std::string baseText;
  AxisList joint = kNoAxes;
  AxisList world = kNoAxes;
};

// Scans at most size bytes of reply, stopping early at a zero byte, so a
// reply that fills its buffer without a terminator is still read safely.
// Connections with fewer than two values (no parameter table) are dropped.
std::vector<FrameConnection> ScanFrameReply(const char *reply, size_t size);

}  // namespace orvanta::live
