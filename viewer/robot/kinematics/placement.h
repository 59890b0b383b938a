// Placement of one part as plain math: the chain of offsets from the base,
// the joint motions of the coupling table and whatever the robot's family
// rules add, returned as steps for the painter to apply.
#pragma once

#include "family_rules.h"

// The steps that carry the base frame to part's frame. When one cannot be
// computed (a non-finite value) the result is not ok() and the part must
// not be drawn.
orvanta_engine::Steps PartPlacement(const ModelRecord &record, int part, const float (*fTranslatedInfor)[3],
                                    const float (*fRotatedInfor)[3], const int32_t (*iTogetherInfor)[4],
                                    float fScale, const RobotState &state);

// The plain motion of one joint axis (first, last, motion, code) at
// position pos: a travel along, or a turn about, the axis of its code.
void AxisMotion(orvanta_engine::Steps &steps, const int32_t *axis, float pos, float fScale, float angleScale);

// The steps that move the link-chain triad, and the point it is drawn at.
orvanta_engine::Steps TriadPlacement(const ModelRecord &record, const PartArrays &a, const RobotState &state,
                                     double *x, double *y);
