// The general draw method: the common frame, plus the rods and platform of
// the family's parallel linkage drawn on every pass, and the triad where
// the family places it.
#include <GL/gl.h>

#include "draw_parts.h"
#include "guard.h"
#include "hidden_faces.h"
#include "placement.h"

using orvanta_engine::SideCount;

void ModelPainter::DrawLinkChain(const ModelRecord &record, const RobotState &state) {
  const CullHiddenFaces cull(*this);
  PartArrays a = UnpackRecord(record);
  const FamilyRules &rules = RulesOf(record);
  LinkBlock block;
  if (rules.linkBlock) rules.linkBlock(&block, a, state);
  // A block that cannot be drawn leaves the platform part to the loop, as
  // the record has it.
  const int moved = block.draw && block.platformByKind ? block.platformPart : -1;
  if (moved >= 0 && moved < kPartCount) a.iDraw[moved] = DRAW_CUSTOM;
  DrawParts(
      record, a, state, [](int i) { return i % 2 + 1; },
      [&](int i) {
        if (rules.linkBlock) DrawLinkBlock(record, block, a, i, state);
      },
      [](int, int32_t) {});
  if (!state.bShowCoor) return;
  double x = 0, y = 0;
  const orvanta_engine::Steps steps = TriadPlacement(record, a, state, &x, &y);
  ApplySteps(steps);
  // A placement that could not be computed (no X travel set) has no place
  // for the triad.
  if (steps.ok()) DrawAxisTriad(x, y, a.fOCoorInfor[2], 1.0, TriadStyleOf(record, state));
}

void DrawLinkChain(ModelPainter &painter, const ModelRecord &record, const RobotState &state) {
  painter.DrawLinkChain(record, state);
}

void ModelPainter::DrawLinkBlock(const ModelRecord &record, const LinkBlock &block, const PartArrays &a, int part,
                                 const RobotState &state) {
  SetMaterial(1);
  if (!block.draw) return;
  // The rods, and the tool stub drawn with the platform, are thick lines;
  // whatever follows the block gets the caller's width back.
  const WideLines thick(*this, 5.0f);
  for (int i = 0; i < block.rodCount; ++i) DrawLine(block.rods[i].start, block.rods[i].end);
  if (part != block.platformPart) return;
  glPushMatrix();
  ApplySteps(block.platform);
  if (block.platform.ok()) {
    if (block.platformByKind) {
      DrawPart(record, part, record.iDraw, a.fParametersInfor, state);
    } else {
      DrawPrism(a.fParametersInfor[part][0], a.fParametersInfor[part][1], SideCount(a.fParametersInfor[part][2]));
    }
    if (block.hasTool) {
      ApplySteps(block.toolTurn);
      if (block.toolMaterial) SetMaterial(block.toolMaterial);
      const double origin[3] = {0, 0, 0};
      if (block.toolTurn.ok()) DrawLine(origin, block.tool);
    }
  }
  glPopMatrix();
}
