// The platform of a grid on wxWidgets: the toolkit's system colours,
// metrics and message font, and measuring contexts of the screen.
#pragma once

#include "gridhost.h"
#include "wxgriddc.h"

class CWxGridPlatform : public IGridPlatform {
 public:
  static CWxGridPlatform& Instance();
  COLORREF SysColour(int index) override;
  int SysMetric(int index) override;
  LOGFONT MessageFont() override;
  IGridDC* AcquireScreenDC() override { return new CWxMeasureDC; }
  void ReleaseScreenDC(IGridDC* dc) override { delete dc; }
  int WheelScrollLines() override { return 3; }
  // The theme changed: its metrics are asked again.
  static void ForgetThemeMetrics();
};

