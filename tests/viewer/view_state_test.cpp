/*
 * Unit tests for the viewer's state helpers: the triad flag's text form, the view preset texts and
 * turn buttons, and the window title.
 */
#include <gtest/gtest.h>

#include "triad_flag.h"
#include "view_presets.h"
#include "viewer_state.h"

namespace orvanta {
namespace {

TEST(TriadFlag, OnlyTheTextZeroHidesTheTriad) {
  struct Case {
    std::optional<std::string> stored;
    uint8_t flag;
  } cases[] = {{std::nullopt, 1}, {"0", 0}, {"1", 1}, {"00", 1}, {"", 1}, {"false", 1}, {" 0", 1}};
  // Only the exact text "0" hides the triad; missing, empty, "00", "false" and " 0" all give 1.
  for (const Case &c : cases) EXPECT_EQ(ParseCoordinateFlag(c.stored), c.flag) << c.stored.value_or("<missing>");
  EXPECT_EQ(FormatCoordinateFlag(0), "0");
  EXPECT_EQ(FormatCoordinateFlag(1), "1");
  EXPECT_EQ(ParseCoordinateFlag(FormatCoordinateFlag(0)), 0);
}

TEST(ViewPresets, EachTextSetsItsAngles) {
  struct Case {
    const char *text;
    int32_t yaw, pitch;
    bool manual;
  } cases[] = {
      {"手动视角", 33, -7, true},  // keeps the angles
      {"前视角", 0, 0, false},     {"后视角", 180, 0, false},    {"左视角", 90, 0, false},
      {"右视角", -90, 0, false},   {"俯视角", 0, -90, false},    {"仰视角", 0, 11, false},
      {"西南视角", 45, 0, false},  {"西北视角", 135, 0, false},  {"东南视角", -45, 0, false},
      {"东北视角", -135, 0, false}, {"something else", -135, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from 33/-7 shows that the manual view leaves the angles alone, while every other
    // text overwrites both.
    int32_t yaw = 33, pitch = -7;
    // Text that matches no preset ends at the same angles as the last preset and does not count as
    // manual.
    EXPECT_EQ(ApplyViewPreset(c.text, yaw, pitch), c.manual);
    EXPECT_EQ(yaw, c.yaw);
    EXPECT_EQ(pitch, c.pitch);
  }
  EXPECT_EQ(ViewAngleItems().size(), 11u);
  EXPECT_EQ(ViewAngleItems().front(), "手动视角");
}

TEST(ViewPresets, TurnButtonsActOnlyInTheManualView) {
  int32_t yaw = 0, pitch = 0;
  // Outside the manual view a turn button returns false and leaves the angles unchanged.
  EXPECT_FALSE(ApplyTurnButton(TurnButton::YawLeft, false, yaw, pitch));
  EXPECT_EQ(yaw, 0);
  EXPECT_TRUE(ApplyTurnButton(TurnButton::YawLeft, true, yaw, pitch));
  EXPECT_TRUE(ApplyTurnButton(TurnButton::PitchUp, true, yaw, pitch));
  // Each press moves 5 degrees: YawLeft adds to yaw and PitchUp subtracts from pitch, so the
  // opposite buttons bring both back to 0.
  EXPECT_EQ(yaw, 5);
  EXPECT_EQ(pitch, -5);
  ApplyTurnButton(TurnButton::YawRight, true, yaw, pitch);
  ApplyTurnButton(TurnButton::PitchDown, true, yaw, pitch);
  EXPECT_EQ(yaw, 0);
  EXPECT_EQ(pitch, 0);
}

TEST(WindowTitle, NamesConnectionAndRobot) {
  // g_strConnName stands for the unconnected state, and an empty robot name gives the placeholder
  // text.
  EXPECT_EQ(WindowTitle(g_strConnName, TitleRobotName("", false)), "Orvanta - 未连接 - 无机械手");
  EXPECT_EQ(WindowTitle("127.0.0.1", TitleRobotName("FRAME1-SCARA-4轴", false)),
            "Orvanta - 127.0.0.1 - FRAME1-SCARA-4轴");
  // With the flag set, the robot's name is replaced by a fixed demo name.
  EXPECT_EQ(TitleRobotName("FRAME1-SCARA-4轴", true), "xyz演示");
}

}  // namespace
}  // namespace orvanta
