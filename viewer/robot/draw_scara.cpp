// Standard SCARA: the common frame with a machine base in place of part 0
// and, with more than two axes, a quill in place of part 4.
#include "draw_parts.h"
#include "hidden_faces.h"
#include "robot_state.h"

namespace {
constexpr int32_t kBaseKind = DRAW_CUSTOM;
constexpr int32_t kQuillKind = DRAW_CUSTOM + 1;
}  // namespace

void CModelStore::DrawScara(ModelRecord record) {
  const CullHiddenFaces cull(*this);
  PartArrays a = UnpackRecord(record);
  a.iDraw[0] = kBaseKind;
  if (g_iFrameAxes > 2) a.iDraw[4] = kQuillKind;
  DrawParts(
      record, a, [](int i) { return i % 5; }, [](int) {},
      [this](int, int32_t kind) {
        if (kind == kBaseKind) DrawScaraBase();
        if (kind == kQuillKind) DrawScaraQuill();
      });
  if (g_bShowCoor) DrawAxisTriad(a.fOCoorInfor[0], a.fOCoorInfor[1], a.fOCoorInfor[2], 1.0);
}

void CModelStore::DrawScaraBase() {
  SetMaterial(1);
  DrawBox(0.6, 0.4, 0.1);
  const float posts[4][2] = {{0.27f, 0.17f}, {-0.27f, 0.17f}, {0.27f, -0.17f}, {-0.27f, -0.17f}};
  for (const auto &post : posts) {
    glPushMatrix();
    glTranslatef(post[0], post[1], 0);
    DrawPrism(0.01, 0.15, 32);
    glPopMatrix();
  }
  DrawBox(0.45, 0.35, 0.4);
  SetMaterial(2);
  DrawPrism(0.11, 0.5, 32);
}

void CModelStore::DrawScaraQuill() {
  SetMaterial(2);
  glPushMatrix();
  glTranslatef(0, 0, -0.5f);
  DrawPrism(0.03, 1.5, 32);  // shaft
  glPopMatrix();
  SetMaterial(1);
  glPushMatrix();
  glTranslatef(0, 0, -0.49f);
  DrawPrism(0.05, 0.03, 32);  // lower collar
  glPopMatrix();
  glPushMatrix();
  glTranslatef(0, 0, 0.97f);
  DrawPrism(0.05, 0.03, 32);  // upper collar
  glPopMatrix();
  SetMaterial(2);
  glPushMatrix();
  glTranslatef(0.03f, 0, -0.49f);
  DrawBox(0.05, 0.1, 0.03);  // bracket
  glPopMatrix();
}
