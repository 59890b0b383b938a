// XYZ gantry with a two-axis wrist (FRAME 100, 104): the triad rule of the
// five-axis members. Their definitions come with the catalogue.
#include "families.h"

namespace {

// The vertical head points down when P0 is negative, whatever the Z setting.
void ZDownWithNegativeP0(TriadStyle *style, const RobotState &state) { style->zDown = state.fFrameParam[0] < 0; }

}  // namespace

constexpr FamilyRules kXyzWristFiveAxisRules = FamilyRules{}.Triad(ZDownWithNegativeP0);
