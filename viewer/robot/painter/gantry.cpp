// The XYZ demo gantry: a red X beam, a green Y carriage riding on it and a
// blue Z column at the carriage's end, moved by the three demo axes.
#include <GL/gl.h>

#include "hidden_faces.h"
#include "model_painter.h"

void ModelPainter::DrawGantry(const RobotState &state) {
  const CullHiddenFaces cull(*this);
  const float *W = state.fWorldPos();
  // One scale for all three axes, taken from the Z travel.
  const float k = 1.2f / state.fAxisLength[2];
  const float sY = state.bFlipY ? -1.0f : 1.0f, sZ = state.bFlipZ ? -1.0f : 1.0f;
  glPushMatrix();
  SetColourMaterial(2);
  glTranslatef(0, 0, 1.2f);
  DrawBox(2.0, 0.15, 0.15);
  // The carriage and the column need the scale; without a usable one (no Z
  // travel set, positions not numbers) they are left out.
  orvanta_engine::Steps carriage, column;
  SetColourMaterial(3);
  carriage.Translate(k * W[0], sY * k * W[1], 0.15f);
  ApplySteps(carriage);
  if (carriage.ok()) DrawBox(0.15, 1.2, 0.15);
  SetColourMaterial(4);
  column.Translate(0, 0.675f, sZ * k * W[2] - 0.525f);
  ApplySteps(column);
  if (carriage.ok() && column.ok()) DrawBox(0.15, 0.15, 1.2);
  glPopMatrix();
  TriadStyle style;
  style.yDown = state.bFlipY;
  style.zDown = state.bFlipZ;
  if (state.bShowCoor) DrawAxisTriad(0, 0.675, 0.825, 1.0, style);
}
