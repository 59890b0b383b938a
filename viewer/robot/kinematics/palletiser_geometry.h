// The palletiser's fixed geometry is sized in units of its big-arm length
// p3: the column and the head follow the base's vertical offset p1, the
// block the horizontal offset p0, the forearm the forearm length p4.
#pragma once

#include "robot_state.h"

struct PalletiserSizes {
  float hb = 0;  // column height
  float a = 0;   // base height
  float b = 0;   // base offset
  double f = 0;  // forearm length
  // Which of them could be computed (p3 = 0 or an unusable parameter
  // leaves out the shapes that need it).
  bool hbOk = false, aOk = false, bOk = false, fOk = false;
};

PalletiserSizes PalletiserGeometry(const RobotState &state);
