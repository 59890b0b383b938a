// Hexapods (FRAME 66, 67): the angle scale comes from the fourth virtual
// axis, the platform's first turn; the draw method poses the platform from
// the six virtual axes of the robot state and aims the legs between it and
// the base. Their definitions come with the catalogue.
#include "families.h"
#include "family_draw_methods.h"
#include "guard.h"
#include "hexapod_geometry.h"
#include "hidden_faces.h"
#include "model_painter.h"

using orvanta_engine::SideCount;

namespace {

int32_t FourthWorldAxis(const ModelRecord &, const RobotState &state) { return state.iWorldAxis[3]; }

// Colour rows cycle through 2..6 with the shape's index.
int Row(int i) { return i % 5 + 2; }

void Prism(ModelPainter &painter, const float *row, double height) {
  painter.DrawPrism(row[0], height, SideCount(row[2]));
}

constexpr int kPlatformPass = 7;

// The platform with its flange and the tool line, in the platform's frame.
void DrawPlatform(ModelPainter &painter, const HexapodPlatform &h, const PartArrays &a) {
  const orvanta_engine::Steps steps = HexapodPlatformSteps(h);
  if (!steps.ok()) return;
  painter.ApplySteps(steps);
  Prism(painter, a.fParametersInfor[7], a.fParametersInfor[7][1]);
  painter.SetColourMaterial(Row(kPlatformPass + 1));
  painter.Translate(0, 0, 0.1f);
  const float *flange = a.fParametersInfor[8];
  const float flangeHeight = flange[1] / 3;
  Prism(painter, flange, flangeHeight);
  painter.SetColourMaterial(Row(kPlatformPass + 3));
  const double start[3] = {0, 0, flangeHeight};
  const double end[3] = {h.s * h.tool[0], h.s * h.tool[1], h.s * h.tool[2]};
  const ModelPainter::WideLines thick(painter, 5.0f);
  painter.DrawLine(start, end);
}

// A leg piece aimed by `leg`, `height` long.
void DrawLegPiece(ModelPainter &painter, const LegPiece &leg, const float *row, double height) {
  if (!leg.steps.ok()) return;
  painter.PushMatrix();
  painter.ApplySteps(leg.steps);
  Prism(painter, row, height);
  painter.PopMatrix();
}

}  // namespace

constexpr FamilyRules kHexapodRules = FamilyRules{}.UnitsFrom(FourthWorldAxis);

void DrawHexapod(ModelPainter &painter, const ModelRecord &record, const RobotState &state) {
  const ModelPainter::CullHiddenFaces cull(painter);
  const PartArrays a = UnpackRecord(record);
  const HexapodPlatform h = HexapodPose(state);
  // Everything but the triad is sized by s; without it only the triad stays.
  if (orvanta_engine::Finite(h.s) && h.s != 0) {
    // Of the sixteen shape slots only the base (0) and the platform (7)
    // hold a shape; each takes colour row i mod 5 + 2.
    painter.SetColourMaterial(Row(0));
    Prism(painter, a.fParametersInfor[0], a.fParametersInfor[0][1]);
    painter.SetColourMaterial(Row(kPlatformPass));
    painter.PushMatrix();
    DrawPlatform(painter, h, a);
    painter.PopMatrix();
    if (h.ok) {
      double P[6][3], B[6][3];
      for (int k = 0; k < 6; ++k)
        for (int i = 0; i < 3; ++i) P[k][i] = h.s * h.joints[k][i], B[k][i] = a.fTranslatedInfor[k + 1][i];
      // Upper rods hang from the platform joints, never longer than the
      // longest leg; lower sleeves stand on the base joints.
      painter.SetColourMaterial(2);
      for (int k = 0; k < 6; ++k) {
        const LegPiece rod = AimLeg(P[k], B[k]);
        DrawLegPiece(painter, rod, a.fParametersInfor[k + 9], UpperRodLength(rod.distance, h.s, state.fFrameParam[6]));
      }
      painter.SetColourMaterial(3);
      for (int k = 0; k < 6; ++k)
        DrawLegPiece(painter, AimLeg(B[k], P[k]), a.fParametersInfor[k + 1], a.fParametersInfor[k + 1][1]);
    }
  }
  painter.DrawRecordTriad(record, a, state);
}
