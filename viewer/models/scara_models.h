// Standard SCARA arm, FRAME 1: 2, 3 and 4 axes, and the 4-axis variant 1.
#pragma once

#include "family_rules.h"
#include "frame_table.h"

DefineModelFn DefineFrame1_2Axis;
DefineModelFn DefineFrame1_3Axis;
DefineModelFn DefineFrame1_4Axis;
DefineModelFn DefineFrame1_4Axis_V1;

// The two- and three-axis arms place parts by the plain chain; the four-axis
// arm's lift also follows the end axis's screw.
extern const FamilyRules kScaraRules;
extern const FamilyRules kScaraFourAxisRules;

// The draw method: the common frame with a machine base in place of part 0
// and, with more than two axes, a quill in place of part 4.
DrawMethodFn DrawScara;
void DrawScaraBase(ModelPainter &painter);
// The plate, four posts and block under the column, in drawing units;
// the arm with a swing axis stands on the same one.
void DrawScaraPedestal(ModelPainter &painter);
void DrawScaraQuill(ModelPainter &painter);
