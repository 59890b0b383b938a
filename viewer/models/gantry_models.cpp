// Gantries of FRAME 110 to 118: the mirrored triad of the workpiece
// rotation with swing (116) and the closing linkage of the five-bar arm
// (117). Their definitions come with the catalogue.
#include <cmath>

#include "families.h"
#include "guard.h"

using orvanta_engine::kPi;
using orvanta_engine::SafeAcos;
using orvanta_engine::Steps;

namespace {

void Frame116Triad(Steps &steps, double *x, double *y, const PartArrays &, const RobotState &) {
  steps.Rotate(180, 1, 0, 0);
  *x = -*x;
  *y = -*y;
}

// The passive links of the five-bar arm follow the closure of the linkage;
// when it cannot close they keep their plain placement. The driving angles
// are the ones the joint motions turned the links by (the positions are
// held unscaled), so the correction takes them back exactly.
void FiveBarCorrection(Steps &steps, int part, const PlaceContext &c) {
  if (part != 1 && part != 3) return;
  const float *P = c.state.fFrameParam;
  const float *J = c.state.fJointPos();
  const double q0 = J[0] * c.state.fAngleScale, q1 = J[1] * c.state.fAngleScale;
  const double a0 = q0 / 180.0 * kPi, a1 = q1 / 180.0 * kPi;
  const double x1 = std::cos(a0) * P[0], y1 = std::sin(a0) * P[0];
  const double x2 = std::cos(a1) * P[3] + P[4], y2 = std::sin(a1) * P[3];
  const double dx = x2 - x1, dy = y2 - y1;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (!(d <= static_cast<double>(P[1]) + P[2]) || d == 0) return;
  double ux = dx / d, uy = dy / d;
  double phi = std::atan2(uy, ux);
  bool flipped = false;
  if (phi >= 1.570796325 || phi < -1.570796325) {
    ux = -ux;
    uy = -uy;
    phi = std::atan2(uy, ux);
    flipped = true;
  }
  double A1 = 0, A2 = 0;
  if (!SafeAcos((P[1] * P[1] + d * d - P[2] * P[2]) / (2.0 * P[1] * d), &A1)) return;
  if (!SafeAcos((P[2] * P[2] + d * d - P[1] * P[1]) / (2.0 * P[2] * d), &A2)) return;
  const double t1 = flipped ? phi + kPi - A1 : phi + A1;
  const double t2 = flipped ? A2 + phi : kPi - A2 + phi;
  if (part == 1) steps.Rotate(-(t1 / kPi * 180 - q0), 0, 1, 0);
  if (part == 3) steps.Rotate(-(t2 / kPi * 180 - q1), 0, 1, 0);
}

}  // namespace

constexpr FamilyRules kFrame116_5Rules = FamilyRules{}.TriadAt(Frame116Triad);
constexpr FamilyRules kFrame117_2Rules = FamilyRules{}.AfterTurn(FiveBarCorrection);
