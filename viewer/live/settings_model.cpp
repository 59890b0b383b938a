/*
 * Builds the axis settings grid from the robot state and writes edited values back. The
 * constructor lays out rows 0 to 4 in SettingsRow order, then the parameter rows. Apply finds a
 * direction's options by indexing lines_ with that same row number, so this order must hold.
 * SettingsRowApplies decides from FRAME and axis count, or demo mode, which value rows are
 * editable. Apply validates every applicable value before writing any.
 */
#include "settings_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "live_texts.h"
#include "number_text.h"

namespace orvanta::live {
namespace {

struct Kind {
  int32_t frame;
  int32_t axes;
};

// The (FRAME, axis count) pairs whose Y direction may be set, matched exactly on both numbers;
// kFlipZKinds does the same for Z.
constexpr Kind kFlipYKinds[] = {{1, 2},   {1, 3},   {1, 4},   {101, 5}, {105, 5}, {106, 2}, {106, 3},
                                {106, 4}, {107, 2}, {107, 3}, {107, 4}, {108, 5}, {11, 3},  {17, 5},
                                {18, 4},  {19, 5},  {3, 3},   {3, 4},   {103, 4}, {5, 2},   {5, 3},
                                {15, 2},  {25, 5},  {100, 5}, {104, 4}, {104, 5}};
constexpr Kind kFlipZKinds[] = {{1, 4}, {106, 4}, {107, 4}, {17, 5}, {18, 4}, {19, 5}};

template <size_t N>
bool IsOneOf(const LiveState &s, const Kind (&kinds)[N]) {
  for (const Kind &k : kinds)
    if (s.frame == k.frame && s.frameAxes == k.axes) return true;
  return false;
}

bool Is(const LiveState &s, int32_t frame, int32_t axes) { return s.frame == frame && s.frameAxes == axes; }

// Four decimals in the C locale, so 200 shows as "200.0000".
std::string Value(double v) { return Fixed(v, 4); }

// Only space and tab are trimmed around a length, so "5\n" is refused.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

SettingsLine DirectionLine(const char *label, bool applies, bool flipped, const char *normal,
                           const char *turned) {
  SettingsLine line;
  line.label.text = label;
  line.value.text = text::kNotApplicable;
  if (!applies) return line;
  // The cell shows the current choice and lists both options, normal first, and Apply accepts only
  // these two texts.
  line.value = {flipped ? turned : normal, true, {normal, turned}};
  return line;
}

SettingsLine LengthLine(const char *label, bool applies, float length) {
  SettingsLine line;
  line.label.text = label;
  line.value.text = text::kNotApplicable;
  if (applies) line.value = {Value(length), true, {}};
  return line;
}

}  // namespace

bool SettingsRowApplies(const LiveState &s, int row) {
  switch (row) {
    case kRowFlipY:
      // Demo mode makes both direction rows and the Z length apply whatever the FRAME.
      return s.xyzDemo || IsOneOf(s, kFlipYKinds);
    case kRowFlipZ:
      return s.xyzDemo || IsOneOf(s, kFlipZKinds);
    case kRowLengthX:
      // The two table kinds take the X length only while their own first
      // two parameters leave it undefined (summed in single precision).
      if (Is(s, 11, 3) || Is(s, 18, 4)) return std::fabs(s.frameParam[0]) + std::fabs(s.frameParam[1]) == 0.0f;
      return Is(s, 17, 5) || Is(s, 19, 5);
    case kRowLengthY:
      return Is(s, 15, 2);
    case kRowLengthZ:
      return s.xyzDemo || Is(s, 104, 4);
    default:
      return false;
  }
}

bool ReadLength(std::string_view text, float *length) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // from_chars takes no '+', so one is dropped; "+-3" then parses as -3 and is refused below.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be the number, so "12mm" and an empty text are refused.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
  // The length is kept in single precision: it must stay finite there too.
  const float narrow = static_cast<float>(value);
  // The negated test also refuses NaN; "1e39" is finite as a double but becomes infinity as a
  // float.
  if (!std::isfinite(narrow) || !(narrow > 0.0f)) return false;
  *length = narrow;
  return true;
}

SettingsModel::SettingsModel(const LiveState &state, int32_t paramCount, std::vector<std::string> paramNames)
    : s_(state) {
  lines_.push_back(DirectionLine(text::kFlipYLabel, SettingsRowApplies(s_, kRowFlipY), s_.flipY,
                                 text::kYOutOfScreen, text::kYIntoScreen));
  lines_.push_back(DirectionLine(text::kFlipZLabel, SettingsRowApplies(s_, kRowFlipZ), s_.flipZ, text::kZUp,
                                 text::kZDown));
  lines_.push_back(LengthLine(text::kLengthXLabel, SettingsRowApplies(s_, kRowLengthX), s_.axisLength[0]));
  lines_.push_back(LengthLine(text::kLengthYLabel, SettingsRowApplies(s_, kRowLengthY), s_.axisLength[1]));
  lines_.push_back(LengthLine(text::kLengthZLabel, SettingsRowApplies(s_, kRowLengthZ), s_.axisLength[2]));
  // One row per parameter, however many names the list holds; a row past
  // the names has none and no value, and names past the rows are not shown.
  const int32_t rows = paramCount < 0 ? 0 : std::min<int32_t>(paramCount, kFrameParamCount);
  for (int32_t k = 0; k < rows; ++k) {
    SettingsLine line;
    if (k < static_cast<int32_t>(paramNames.size())) {
      line.label.text = std::move(paramNames[static_cast<size_t>(k)]);
      line.value.text = Value(s_.frameParam[k]);
    }
    lines_.push_back(std::move(line));
  }
}

const char *SettingsRefusal(int row) {
  return row == kRowFlipY || row == kRowFlipZ ? text::kBadDirection : text::kBadLength;
}

int SettingsModel::Apply(const std::array<std::string, kSettingsValueRows> &texts) {
  // The direction cells are lists, yet a paste or a drop writes any text
  // into them: one that is neither option must not read as "not turned".
  for (int row = kRowFlipY; row <= kRowFlipZ; ++row) {
    if (!SettingsRowApplies(s_, row)) continue;
    const std::vector<std::string> &options = lines_[static_cast<size_t>(row)].value.options;
    if (std::find(options.begin(), options.end(), texts[static_cast<size_t>(row)]) == options.end()) return row;
  }
  // Lengths go into a copy, so a refusal on a later row leaves the state untouched; rows that do
  // not apply keep their value.
  float lengths[3] = {s_.axisLength[0], s_.axisLength[1], s_.axisLength[2]};
  for (int row = kRowLengthX; row <= kRowLengthZ; ++row) {
    if (!SettingsRowApplies(s_, row)) continue;
    if (!ReadLength(texts[static_cast<size_t>(row)], &lengths[row - kRowLengthX])) return row;
  }
  std::copy(std::begin(lengths), std::end(lengths), s_.axisLength);
  // Both options were checked above, so any text but the turned one means the normal direction.
  if (SettingsRowApplies(s_, kRowFlipY)) s_.flipY = texts[kRowFlipY] == text::kYIntoScreen;
  if (SettingsRowApplies(s_, kRowFlipZ)) s_.flipZ = texts[kRowFlipZ] == text::kZDown;
  return -1;
}

}  // namespace orvanta::live
