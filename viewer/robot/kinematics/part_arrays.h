// What a part is drawn as, and a draw method's single-precision working
// copy of a model record.
#pragma once

#include <cstdint>

#include "frame_table.h"

// What a part is drawn as; the three dimension values of the part size it.
enum DrawKind : int32_t {
  DRAW_NONE = 0,
  DRAW_CYLINDER = 1,
  DRAW_BOX = 2,
  DRAW_ROUND_BAR = 3,
  DRAW_HALF_ROUND_BAR = 4,
  DRAW_COLUMN_JOINT = 5,
  DRAW_ELBOW = 6,
  DRAW_OPEN_ELBOW = 7,
  DRAW_SKIP = 8,
  DRAW_GUIDE_LINE = 9,
  DRAW_AXIS_TRIAD = 10,
  DRAW_CUSTOM = 20,  // 20..27: drawn by the draw method itself
  DRAW_CUSTOM_LAST = 27,
};

// The record with the coupling table transposed to one group of four per
// joint axis.
struct PartArrays {
  int32_t iDraw[kPartCount];
  float fParametersInfor[kPartCount][3];
  float fTranslatedInfor[kPartCount][3];
  float fRotatedInfor[kPartCount][3];
  int32_t iTogetherInfor[kJointAxes][4];
  float fOCoorInfor[3];
  float fScale;
};
PartArrays UnpackRecord(const ModelRecord &record);
