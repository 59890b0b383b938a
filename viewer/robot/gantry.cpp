// The XYZ demo gantry: a red X beam, a green Y carriage riding on it and a
// blue Z column at the carriage's end, moved by the three demo axes.
#include <GL/gl.h>

#include "gl_guard.h"
#include "hidden_faces.h"
#include "model_store.h"
#include "robot_state.h"

void CModelStore::DrawGantry() {
  const CullHiddenFaces cull(*this);
  // One scale for all three axes, taken from the Z travel.
  const float k = 1.2f / g_fAxisLength[2];
  const float sY = g_bFlipY ? -1.0f : 1.0f, sZ = g_bFlipZ ? -1.0f : 1.0f;
  glPushMatrix();
  SetColourMaterial(2);
  glTranslatef(0, 0, 1.2f);
  DrawBox(2.0, 0.15, 0.15);
  // The carriage and the column need the scale; without a usable one (no Z
  // travel set, positions not numbers) they are left out.
  orvanta_engine::GlSteps steps;
  SetColourMaterial(3);
  steps.Translate(k * g_fWorldPos[0], sY * k * g_fWorldPos[1], 0.15f);
  if (steps.ok()) DrawBox(0.15, 1.2, 0.15);
  SetColourMaterial(4);
  steps.Translate(0, 0.675f, sZ * k * g_fWorldPos[2] - 0.525f);
  if (steps.ok()) DrawBox(0.15, 0.15, 1.2);
  glPopMatrix();
  if (g_bShowCoor) DrawAxisTriad(0, 0.675, 0.825, 1.0);
}
