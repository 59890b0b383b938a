// The angle scale is read by the live logic after a build, from the UNITS of
// the model's units axis, and reaches the engine in the robot state.
#include <gtest/gtest.h>

#include "angle_scale.h"
#include "live_fakes.h"

namespace orvanta::live {
namespace {

using testing::FakeController;
using testing::Handle;

TEST(AngleScale, ComesFromTheUnitsOfTheUnitsAxis) {
  const struct {
    float pulses;
    const char *reply;
    int32_t result;
    float scale;
  } cases[] = {
      {3600, "10", 0, 1.0f},       // 10 pulses per unit, 3600 per turn: one unit is one degree
      {3600, "5", 0, 0.5f},
      {3600, " 10\r\n", 0, 1.0f},  // leading blanks and a line end
      {3600, "20.5abc", 0, 2.05f},
      {3600, "0", 0, 1.0f},        // no usable units: degrees as polled
      {3600, "-10", 0, 1.0f},
      {3600, "", 0, 1.0f},
      {3600, "abc", 0, 1.0f},
      {3600, "nan", 0, 1.0f},
      {3600, "1e400", 0, 1.0f},    // out of range
      {0, "10", 0, 1.0f},          // no pulses per turn
      {3600, "10", 20009, 1.0f},   // the query failed: its reply is not read
  };
  for (const auto &c : cases) {
    FakeController api;
    api.unitsReply = c.reply;
    api.result["AuxExecute"] = c.result;
    EXPECT_FLOAT_EQ(ReadAngleScale(api, Handle(1), 3, c.pulses), c.scale)
        << "pulses " << c.pulses << " reply '" << c.reply << "'";
    ASSERT_EQ(api.calls.size(), 1u);
    EXPECT_EQ(api.calls[0], "AuxExecute(?Units(3),32)");
  }
}

TEST(AngleScale, NoQueryWithoutAUnitsAxis) {
  FakeController api;
  EXPECT_EQ(ReadAngleScale(api, Handle(1), -1, 3600), 1.0f);
  EXPECT_TRUE(api.calls.empty());
}

}  // namespace
}  // namespace orvanta::live
