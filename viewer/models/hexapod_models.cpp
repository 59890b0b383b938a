// Hexapods (FRAME 66, 67): the angle scale comes from the fourth virtual
// axis, the platform's first turn. Their definitions come with the
// catalogue.
#include "families.h"

namespace {

int32_t FourthWorldAxis(const ModelRecord &, const RobotState &state) { return state.iWorldAxis[3]; }

}  // namespace

constexpr FamilyRules kHexapodRules = FamilyRules{}.UnitsFrom(FourthWorldAxis);
