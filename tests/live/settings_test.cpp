// The axis settings without a window: what the dialog's rows show and which
// may be edited, for each kind of robot; which edited texts are written; and
// the session's rebuild after OK.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "live_fakes.h"
#include "settings_model.h"

namespace orvanta::live {
namespace {

using testing::Handle;
using testing::Rig;
using testing::StateStorage;

constexpr char kOut[] = "向屏幕外为正";
constexpr char kIn[] = "向屏幕里为正";
constexpr char kUp[] = "向屏幕上为正";
constexpr char kDown[] = "向屏幕下为正";

std::vector<std::string> Names(int n) {
  std::vector<std::string> names;
  for (int k = 0; k < n; ++k) names.push_back("P" + std::to_string(k));
  return names;
}

TEST(SettingsRows, ValueCellsFollowTheRobotKind) {
  struct Case {
    const char *name;
    int32_t frame, axes;
    float p0, p1;
    bool demo;
    bool flipY, flipZ;
    // The value texts of rows 0 to 4; "/" marks a row that does not apply.
    const char *values[5];
  };
  const Case cases[] = {
      {"15/2", 15, 2, 0, 0, false, false, false, {kOut, "/", "/", "200.0000", "/"}},
      {"15/2 y turned", 15, 2, 0, 0, false, true, false, {kIn, "/", "/", "200.0000", "/"}},
      {"11/3 without lengths in its parameters", 11, 3, 0, 0, false, false, false,
       {kOut, "/", "100.0000", "/", "/"}},
      {"11/3 with p0", 11, 3, 5, 0, false, false, false, {kOut, "/", "/", "/", "/"}},
      {"11/3 with p1 cancelling p0 in sum of signs", 11, 3, 1, -1, false, false, false,
       {kOut, "/", "/", "/", "/"}},
      {"104/4", 104, 4, 0, 0, false, false, false, {kOut, "/", "/", "/", "300.0000"}},
      {"1/4", 1, 4, 200, 150, false, false, true, {kOut, kDown, "/", "/", "/"}},
      {"18/4 without lengths", 18, 4, 0, 0, false, false, false, {kOut, kUp, "100.0000", "/", "/"}},
      {"17/5", 17, 5, 3, 3, false, false, false, {kOut, kUp, "100.0000", "/", "/"}},
      {"no robot", 0, 0, 0, 0, false, true, true, {"/", "/", "/", "/", "/"}},
      {"the demo", 0, 0, 0, 0, true, false, false, {kOut, kUp, "/", "/", "300.0000"}},
      {"88/5", 88, 5, 0, 0, false, false, false, {"/", "/", "/", "/", "/"}},
  };
  for (const Case &c : cases) {
    StateStorage st;
    st.frame = c.frame;
    st.frameAxes = c.axes;
    st.frameParam[0] = c.p0;
    st.frameParam[1] = c.p1;
    st.xyzDemo = c.demo;
    st.flipY = c.flipY;
    st.flipZ = c.flipZ;
    st.axisLength[0] = 100;
    st.axisLength[1] = 200;
    st.axisLength[2] = 300;
    SettingsModel model(st.Refs(), 0, {});
    ASSERT_EQ(model.Lines().size(), 5u) << c.name;
    const char *labels[] = {"y坐标的方向", "z坐标的方向", "x的长度(mm)", "y的长度(mm)", "z的长度(mm)"};
    for (int r = 0; r < 5; ++r) {
      const SettingsLine &line = model.Lines()[r];
      EXPECT_EQ(line.label.text, labels[r]);
      EXPECT_FALSE(line.label.editable);
      EXPECT_EQ(line.value.text, c.values[r]) << c.name << " row " << r;
      const bool applies = std::string(c.values[r]) != "/";
      EXPECT_EQ(line.value.editable, applies) << c.name << " row " << r;
      // Only the direction rows are combos, with both options in order.
      std::vector<std::string> options;
      if (applies && r == 0) options = {kOut, kIn};
      if (applies && r == 1) options = {kUp, kDown};
      EXPECT_EQ(line.value.options, options) << c.name << " row " << r;
    }
  }
}

TEST(SettingsRows, OneReadOnlyRowPerParameterNamedWhileNamesLast) {
  struct Case {
    const char *name;
    int32_t count;
    int names;
    size_t rows;
    int named;
  };
  const Case cases[] = {
      {"7 names for 7 parameters", 7, 7, 12, 7},
      {"12 names for 20 parameters", 20, 12, 25, 12},
      {"5 names for 4 parameters", 4, 5, 9, 4},
      {"no list", 0, 0, 5, 0},
      {"more parameters than the state holds", 40, 40, 5 + 32, 32},
  };
  for (const Case &c : cases) {
    StateStorage st;
    st.frame = 88;
    st.frameAxes = 5;
    for (int k = 0; k < 32; ++k) st.frameParam[k] = 0.5f * k;
    SettingsModel model(st.Refs(), c.count, Names(c.names));
    ASSERT_EQ(model.Lines().size(), c.rows) << c.name;
    for (size_t r = 5; r < c.rows; ++r) {
      const SettingsLine &line = model.Lines()[r];
      const int k = static_cast<int>(r) - 5;
      EXPECT_FALSE(line.label.editable || line.value.editable) << c.name << " row " << r;
      EXPECT_TRUE(line.value.options.empty());
      if (k < c.named) {
        EXPECT_EQ(line.label.text, "P" + std::to_string(k)) << c.name;
        char want[32];
        std::snprintf(want, sizeof want, "%.4f", 0.5 * k);
        EXPECT_EQ(line.value.text, want) << c.name;
      } else {
        EXPECT_EQ(line.label.text, "") << c.name;
        EXPECT_EQ(line.value.text, "") << c.name;
      }
    }
  }
}

// Switches the process to a locale whose decimal separator is a comma, when
// the machine has one.
bool UnderCommaLocale() {
  for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
    if (std::setlocale(LC_ALL, name) && *std::localeconv()->decimal_point == ',') return true;
  return false;
}

TEST(SettingsApply, LengthsMustBeNumbersAboveZero) {
  struct Case {
    const char *text;
    bool accepted;
    float value;
  };
  const Case cases[] = {
      {"400", true, 400},     {" 12.5\t", true, 12.5f}, {"+7", true, 7},        {"1.5", true, 1.5f},
      {"abc", false, 0},      {"", false, 0},           {"0", false, 0},        {"-5", false, 0},
      {"1e400", false, 0},    {"1e39", false, 0},       {"nan", false, 0},      {"inf", false, 0},
      {"12abc", false, 0},    {"1,5", false, 0},        {"1 5", false, 0},      {"0x10", false, 0},
  };
  const bool comma = UnderCommaLocale();
  for (const Case &c : cases) {
    StateStorage st;
    st.frame = 15;
    st.frameAxes = 2;
    st.axisLength[1] = 200;
    SettingsModel model(st.Refs(), 0, {});
    const int refused = model.Apply({kIn, "/", "/", c.text, "/"});
    if (c.accepted) {
      EXPECT_EQ(refused, -1) << c.text;
      EXPECT_FLOAT_EQ(st.axisLength[1], c.value) << c.text;
      EXPECT_TRUE(st.flipY) << c.text;
    } else {
      // Nothing at all is written, the direction neither.
      EXPECT_EQ(refused, kRowLengthY) << c.text;
      EXPECT_FLOAT_EQ(st.axisLength[1], 200) << c.text;
      EXPECT_FALSE(st.flipY) << c.text;
    }
  }
  std::setlocale(LC_ALL, "C");
  if (!comma) std::printf("note: no decimal-comma locale here; the cases ran in C\n");
}

// A direction cell takes any text by a paste or a drop: only its own two
// options are written; anything else is refused at its row, before any
// length, and nothing at all is written. A row that does not apply is
// never read.
TEST(SettingsApply, DirectionsMustBeOneOfTheirOwnOptions) {
  struct Case {
    int frame, axes;
    std::array<std::string, kSettingsValueRows> texts;
    int refused;
  };
  const Case cases[] = {
      {1, 4, {"任意文字", kUp, "/", "/", "/"}, kRowFlipY},
      {1, 4, {kIn, "任意文字", "/", "/", "/"}, kRowFlipZ},
      {1, 4, {kIn, "", "/", "/", "/"}, kRowFlipZ},
      {1, 4, {std::string(kIn) + " ", kDown, "/", "/", "/"}, kRowFlipY},
      {1, 4, {kDown, kIn, "/", "/", "/"}, kRowFlipY},  // the other row's options
      {17, 5, {"任意文字", kUp, "abc", "/", "/"}, kRowFlipY},
      {15, 2, {kIn, "任意文字", "/", "400", "/"}, -1},  // no Z direction here
      {1, 4, {kIn, kDown, "/", "/", "/"}, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.texts[0] + " | " + c.texts[1] + " on " + std::to_string(c.frame) + "/" + std::to_string(c.axes));
    StateStorage st;
    st.frame = c.frame;
    st.frameAxes = c.axes;
    st.axisLength[1] = 200;
    SettingsModel model(st.Refs(), 0, {});
    EXPECT_EQ(model.Apply(c.texts), c.refused);
    if (c.refused >= 0) {
      EXPECT_FALSE(st.flipY || st.flipZ);
      EXPECT_FLOAT_EQ(st.axisLength[1], 200);
      EXPECT_STREQ(SettingsRefusal(c.refused), "方向必须是列表中的一项");
    } else {
      EXPECT_TRUE(st.flipY);
    }
  }
  EXPECT_STREQ(SettingsRefusal(kRowLengthX), "长度必须是大于0的数字");
}

TEST(SettingsApply, OnlyRowsThatApplyAreWritten) {
  StateStorage st;
  st.xyzDemo = true;
  st.axisLength[0] = 1;
  st.axisLength[1] = 2;
  st.axisLength[2] = 100;
  SettingsModel model(st.Refs(), 0, {});
  // The demo's x and y rows show "/": their texts are never read.
  EXPECT_EQ(model.Apply({kIn, kDown, "abc", "-1", "200"}), -1);
  EXPECT_FLOAT_EQ(st.axisLength[0], 1);
  EXPECT_FLOAT_EQ(st.axisLength[1], 2);
  EXPECT_FLOAT_EQ(st.axisLength[2], 200);
  EXPECT_TRUE(st.flipY);
  EXPECT_TRUE(st.flipZ);
  // The first refused length of several is the one reported.
  StateStorage t;
  t.frame = 17;
  t.frameAxes = 5;
  SettingsModel second(t.Refs(), 0, {});
  EXPECT_EQ(second.Apply({kOut, kUp, "0", "x", "y"}), kRowLengthX);
  // A robot without settings writes nothing: both directions stay.
  StateStorage none;
  none.flipY = none.flipZ = true;
  SettingsModel third(none.Refs(), 0, {});
  EXPECT_EQ(third.Apply({kOut, kUp, "", "", ""}), -1);
  EXPECT_TRUE(none.flipY && none.flipZ);
}

// ---- the session

struct SettingsRig : Rig {
  SettingsRig() {
    state.controller = Handle(1);
    state.frame = 15;
    state.frameAxes = 2;
    state.axisLength[1] = 200;
    engine.models[{15, 2}] = {"FRAME15-2轴", {{1, 1, 0, 0, 0, 0}, {1, 2, 0, 0, 0, 0}}, {0}};
    engine.params[{15, 2}] = {2, {"a", "b"}};
    engine.unitsAxis = 0;
    api.unitsReply = "10";
  }
};

TEST(SettingsSession, OkRebuildsKeepingTheModelAndReloadsTheScale) {
  SettingsRig rig;
  rig.host.settingsTexts = std::array<std::string, kSettingsValueRows>{kIn, "/", "/", "400", "/"};
  rig.session.OnSettings();
  EXPECT_EQ(rig.host.settingsShown.size(), 7u);  // 5 rows and the two parameters
  EXPECT_EQ(rig.engine.rebuilds, 1);
  EXPECT_EQ(rig.engine.builds, 0);  // never the build that empties the model first
  EXPECT_FLOAT_EQ(rig.state.axisLength[1], 400);
  EXPECT_TRUE(rig.state.flipY);
  EXPECT_EQ(std::count(rig.api.calls.begin(), rig.api.calls.end(), "AuxExecute(?Units(0),32)"), 1);
  EXPECT_GT(rig.host.invalidations, 0);
  // Unchanged texts still rebuild.
  rig.session.OnSettings();
  EXPECT_EQ(rig.engine.rebuilds, 2);
}

TEST(SettingsSession, CancelWritesNothingAndDoesNotRebuild) {
  SettingsRig rig;
  rig.session.OnSettings();  // no texts: the dialog was cancelled
  EXPECT_EQ(rig.engine.rebuilds, 0);
  EXPECT_FLOAT_EQ(rig.state.axisLength[1], 200);
  EXPECT_FALSE(rig.state.flipY);
  EXPECT_TRUE(rig.api.calls.empty());
}

TEST(SettingsSession, ARefusedLengthWritesNothing) {
  SettingsRig rig;
  rig.host.settingsTexts = std::array<std::string, kSettingsValueRows>{kIn, "/", "/", "abc", "/"};
  rig.session.OnSettings();
  EXPECT_EQ(rig.host.settingsRefused, kRowLengthY);
  EXPECT_EQ(rig.engine.rebuilds, 0);
  EXPECT_FLOAT_EQ(rig.state.axisLength[1], 200);
}

TEST(SettingsSession, LinkLostWhileOpenWritesButDoesNotRebuild) {
  SettingsRig rig;
  rig.host.settingsTexts = std::array<std::string, kSettingsValueRows>{kIn, "/", "/", "400", "/"};
  rig.host.onSettings = [&] { rig.state.controller = nullptr; };  // a link timer tick meanwhile
  rig.session.OnSettings();
  EXPECT_FLOAT_EQ(rig.state.axisLength[1], 400);
  EXPECT_EQ(rig.engine.rebuilds, 0);
  EXPECT_GT(rig.host.invalidations, 0);  // the new direction and length show at once
}

TEST(SettingsSession, NoModelKeepsTheOneDrawnAndItsVariant) {
  SettingsRig rig;
  rig.state.frameVariant = 1;  // chosen on the panel; 15/2 has no second model
  rig.engine.buildResult = false;
  rig.engine.drawnVariant = 0;
  rig.host.settingsTexts = std::array<std::string, kSettingsValueRows>{kOut, "/", "/", "200", "/"};
  rig.session.OnSettings();
  EXPECT_EQ(rig.engine.rebuilds, 1);
  EXPECT_TRUE(rig.host.messages.empty());  // nothing is shown to the user
  EXPECT_EQ(rig.state.frameVariant, 0);
  EXPECT_EQ(std::count(rig.api.calls.begin(), rig.api.calls.end(), "AuxExecute(?Units(0),32)"), 0);
}

}  // namespace
}  // namespace orvanta::live
