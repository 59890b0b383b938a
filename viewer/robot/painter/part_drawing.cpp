// One part drawn at its placed origin by its DrawKind, and the composite
// housings and bars the kinds are made of.
#include <GL/gl.h>

#include "guard.h"
#include "model_painter.h"
#include "placement.h"

using orvanta_engine::Finite3;
using orvanta_engine::SideCount;

namespace {

// The composite shapes draw nothing for a zero size or side count.
bool Drawable(double a, double b, int sides) { return a != 0 && b != 0 && sides != 0 && Finite3(a, b, 0); }

}  // namespace

// Applies the steps PartPlacement computes to the current matrix, then reports whether all of them
// could be computed; on false the caller must skip drawing the part.
bool ModelPainter::PlacePart(const ModelRecord &record, int part, const float (*fTranslatedInfor)[3],
                             const float (*fRotatedInfor)[3], const int32_t (*iTogetherInfor)[4], float fScale,
                             const RobotState &state) {
  const orvanta_engine::Steps steps =
      PartPlacement(record, part, fTranslatedInfor, fRotatedInfor, iTogetherInfor, fScale, state);
  ApplySteps(steps);
  return steps.ok();
}

void ModelPainter::DrawPart(const ModelRecord &record, int part, const int32_t *iDraw,
                            const float (*fParametersInfor)[3], const RobotState &state) {
  if (part < 0 || part >= kPartCount) return;
  const bool collaborative = RulesOf(record).collaborativeShapes;
  // The three parameters of the part mean different things per kind: radius, height and side count
  // for prisms and housings; length, width and height for boxes and bars; start, end and axis for
  // guide lines.
  const double x = fParametersInfor[part][0], y = fParametersInfor[part][1], z = fParametersInfor[part][2];
  switch (iDraw[part]) {
    case DRAW_CYLINDER:
      DrawPrism(x, y, SideCount(z));
      break;
    case DRAW_BOX:
      DrawBox(x, y, z);
      break;
    case DRAW_ROUND_BAR:
      DrawRoundBar(x, y, z);
      break;
    case DRAW_HALF_ROUND_BAR:
      DrawHalfRoundBar(x, y, z);
      break;
    case DRAW_COLUMN_JOINT:
      // For the column-joint, elbow and open-elbow kinds, families with collaborative shapes get
      // the cobot housings instead.
      collaborative ? DrawColumnJointCobot(x, y, SideCount(z)) : DrawColumnJoint(x, y, SideCount(z));
      break;
    case DRAW_ELBOW:
      collaborative ? DrawElbowCobot(x, y, SideCount(z)) : DrawElbow(x, y, SideCount(z));
      break;
    case DRAW_OPEN_ELBOW:
      collaborative ? DrawJointColumnCobot(x, y, SideCount(z)) : DrawOpenElbow(x, y, SideCount(z));
      break;
    case DRAW_GUIDE_LINE: {
      SetColourMaterial(5);
      double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
      // The third parameter picks the axis: 1 is X, 2 is Y, anything else Z. With x=0.5, y=3, z=2,
      // the dashed line runs from (0,0.5,0) to (0,3,0).
      const int along = z == 1 ? 0 : (z == 2 ? 1 : 2);
      start[along] = x;
      end[along] = y;
      DrawDashedLine(start, end);
      break;
    }
    case DRAW_AXIS_TRIAD:
      // A triad part is drawn only once a build has run, at size 0.3 at the part's placed origin.
      if (m_bBuilt) DrawAxisTriad(0, 0, 0, 0.3, TriadStyleOf(record, state));
      break;
    default:  // none, skip, the draw method's own kinds and unknown values
      break;
  }
}

// The translations are not undone, so the matrix stays moved; the per-part push and pop of the
// caller restores it. With length 4 and width 1, caps of radius 0.5 stand at x=0 and x=-4, and the
// box spans from -4 to 0.
void ModelPainter::DrawRoundBar(double length, double width, double height) {
  if (length == 0 || width == 0 || height == 0 || !Finite3(length, width, height)) return;
  DrawPrism(width / 2, height, 16);
  Translate(-length / 2, 0, 0);
  DrawBox(length, width, height);
  Translate(-length / 2, 0, 0);
  DrawPrism(width / 2, height, 16);
}

void ModelPainter::DrawHalfRoundBar(double length, double width, double height) {
  if (length == 0 || width == 0 || height == 0 || !Finite3(length, width, height)) return;
  DrawPrism(width / 2, height, 16);
  Translate(-length / 2, 0, 0);
  DrawBox(length, width, height);
}

// Turning 90 degrees about X points the cross cylinder's axis along -Y. With r=1 and h=5, it runs
// from y=1 to y=-1 at z=5, across the top of a column slightly thinner than itself.
void ModelPainter::DrawColumnJoint(double r, double h, int n) {
  if (!Drawable(r, h, n)) return;
  DrawPrism(r - 0.01, h, n);
  Translate(0, r, h);
  glRotatef(90, 1, 0, 0);
  DrawPrism(r, 2 * r, n);
}

void ModelPainter::DrawColumnJointCobot(double r, double h, int n) {
  if (!Drawable(r, h, n)) return;
  DrawPrism(r, h + r, n);
  Translate(0, r, h);
  glRotatef(90, 1, 0, 0);
  DrawPrism(r - 0.02, r + 0.02, n);
}

// The later translate and rotate act on the matrix DrawOpenElbow leaves behind, not on the part's
// origin.
void ModelPainter::DrawElbow(double r, double h, int n) {
  if (!Drawable(r, h, n)) return;
  DrawOpenElbow(r, h, n);
  Translate(-r, 0, h);
  glRotatef(90, 0, 1, 0);
  DrawPrism(r, 2 * r, n);
}

void ModelPainter::DrawOpenElbow(double r, double h, int n) {
  if (!Drawable(r, h, n)) return;
  Translate(0, (r + 0.01) / 2, 0);
  glRotatef(90, 1, 0, 0);
  DrawPrism(r + 0.01, r + 0.01, n);
  Translate(0, 0, (r + 0.01) / 2);
  glRotatef(90, 0, -1, 0);
  DrawPrism(r - 0.01, h, n);
}

// The -90 turn and the -r move bring the matrix back to the part's origin before the column is
// drawn.
void ModelPainter::DrawElbowCobot(double r, double h, int n) {
  if (!Drawable(r, h, n)) return;
  Translate(0, r, 0);
  glRotatef(90, 1, 0, 0);
  DrawPrism(r + 0.01, 2 * r, n);
  glRotatef(-90, 1, 0, 0);
  Translate(0, -r, 0);
  DrawPrism(r - 0.01, h, n);
  Translate(0, r, h);
  glRotatef(90, 1, 0, 0);
  DrawPrism(r, 2 * r, n);
}

void ModelPainter::DrawJointColumnCobot(double r, double h, int n) {
  if (!Drawable(r, h, n)) return;
  DrawPrism(r - 0.02, r + 0.02, n);
  Translate(0, -r, r + 0.02);
  glRotatef(-90, 1, 0, 0);
  DrawPrism(r, h, n);
}

void ModelPainter::DrawRecordTriad(const ModelRecord &record, const PartArrays &a, const RobotState &state) {
  if (state.bShowCoor)
    DrawAxisTriad(a.fOCoorInfor[0], a.fOCoorInfor[1], a.fOCoorInfor[2], 1.0, TriadStyleOf(record, state));
}
