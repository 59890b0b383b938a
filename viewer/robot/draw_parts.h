// The common frame of every draw method: each of the 16 parts between a
// matrix push and pop, with its material, its placement, its kind and the
// method's own geometry for its custom kinds. A part whose placement could
// not be computed is left out; the others are still drawn.
#pragma once

#include <GL/gl.h>

#include "model_store.h"

template <class Material, class BeforePass, class Custom>
void CModelStore::DrawParts(const ModelRecord &record, const PartArrays &a, Material material,
                            BeforePass beforePass, Custom custom) {
  for (int i = 0; i < kPartCount; ++i) {
    beforePass(i);
    glPushMatrix();
    SetMaterial(material(i));
    if (PlacePart(record, i, a.iDraw, a.fParametersInfor, a.fTranslatedInfor, a.fRotatedInfor,
                  a.iTogetherInfor, a.fOCoorInfor, a.fScale)) {
      DrawPart(record, i, a.iDraw, a.fParametersInfor, a.fTranslatedInfor, a.fRotatedInfor,
               a.iTogetherInfor, a.fOCoorInfor, a.fScale);
      custom(i, a.iDraw[i]);
    }
    glPopMatrix();
  }
}
