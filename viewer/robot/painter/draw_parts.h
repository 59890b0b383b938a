// The common frame of every draw method: each of the 16 parts between a
// matrix push and pop, with its material, its placement, its kind and the
// method's own geometry for its custom kinds. A part whose placement could
// not be computed is left out; the others are still drawn.
#pragma once

#include "model_painter.h"

template <class Material, class BeforePass, class Custom>
void ModelPainter::DrawParts(const ModelRecord &record, const PartArrays &a, const RobotState &state,
                             Material material, BeforePass beforePass, Custom custom) {
  for (int i = 0; i < kPartCount; ++i) {
    beforePass(i);
    PushMatrix();
    SetMaterial(material(i));
    if (PlacePart(record, i, a.fTranslatedInfor, a.fRotatedInfor, a.iTogetherInfor, a.fScale, state)) {
      DrawPart(record, i, a.iDraw, a.fParametersInfor, state);
      custom(i, a.iDraw[i]);
    }
    PopMatrix();
  }
}
