/*
 * Divides p1, p0 and p4 by the big-arm length p3 and flags each quotient that came out finite, so
 * a zero p3 leaves the dependent shapes unflagged.
 */
#include "palletiser_geometry.h"

#include "guard.h"

using orvanta_engine::Finite;

PalletiserSizes PalletiserGeometry(const RobotState &state) {
  const float *p = state.fFrameParam;
  const double big = p[3];
  PalletiserSizes z;
  z.hb = static_cast<float>(p[1] / big + 0.2 - 0.35);
  z.a = static_cast<float>(p[1] / big);
  z.b = static_cast<float>(p[0] / big);
  z.f = p[4] / big;
  z.hbOk = Finite(z.hb);
  z.aOk = Finite(z.a);
  z.bOk = Finite(z.b);
  z.fOk = Finite(z.f);
  return z;
}
