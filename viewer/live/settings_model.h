// What the axis settings dialog shows and writes, without a window: the
// rows of its two-column grid (labels, value texts, which cells may be
// edited, the direction options) built from the robot state and the current
// robot's parameter list, and the write-back of the edited texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "robot_state_refs.h"

namespace orvanta::live {

enum SettingsRow : int {
  kRowFlipY = 0,
  kRowFlipZ = 1,
  kRowLengthX = 2,
  kRowLengthY = 3,
  kRowLengthZ = 4,
  kFirstParamRow = 5,
};
constexpr int kSettingsValueRows = kFirstParamRow;

struct SettingsCell {
  std::string text;
  bool editable = false;             // a value that applies: white and editable
  std::vector<std::string> options;  // a drop-list combo when not empty
};

struct SettingsLine {
  SettingsCell label;
  SettingsCell value;
};

// Whether a value row (0 to 4) applies to the robot the state describes.
bool SettingsRowApplies(const LiveState &state, int row);

// What the dialog says of a value Apply refused in row.
const char *SettingsRefusal(int row);

// A length as the dialog accepts it: a finite number above 0, read in the C
// locale, blanks around it allowed and nothing else.
bool ReadLength(std::string_view text, float *length);

class SettingsModel {
 public:
  // paramCount and paramNames: the current robot's parameter list (the
  // count of parameter rows and the names the catalogue reads from it).
  SettingsModel(const LiveState &state, int32_t paramCount, std::vector<std::string> paramNames);

  // Rows 0 to 4, then one row per parameter.
  const std::vector<SettingsLine> &Lines() const { return lines_; }

  // Writes the edited value texts of rows 0 to 4 (texts[row]) into the
  // state. Returns -1 once written; with a value that is refused (a
  // direction that is neither of its options, a length that is no number
  // above 0), the row of the first such value, and nothing is written.
  int Apply(const std::array<std::string, kSettingsValueRows> &texts);

 private:
  LiveState s_;
  std::vector<SettingsLine> lines_;
};

}  // namespace orvanta::live
