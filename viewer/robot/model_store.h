// The drawing engine's store: it builds a model record for every catalogue
// entry from the robot state, keeps the one of the connected robot and
// draws it through its draw method on every repaint. It does no I/O: the
// angle scale is read by the caller and arrives in the robot state.
#pragma once

#include <cstdint>
#include <vector>

#include "frame_table.h"
#include "model_painter.h"
#include "robot_state.h"

class CModelStore : public ModelPainter {
 public:
  CModelStore();
  ~CModelStore();

  // Builds every entry's record and selects the one matching the state's
  // FRAME, axis count and variant: 0 when found, 1 when not. An entry
  // without a definition or a draw method matches nothing.
  int BuildAndSelect(const RobotState &state);
  // The controller axis whose UNITS gives the selected model's angle scale
  // and the pulses per revolution to divide by; false when it has none.
  bool UnitsAxis(const RobotState &state, int32_t *axis, float *pulsesPerRevolution) const;
  void BeginDraw();
  void Draw(const RobotState &state);

  ModelRecord m_Current{};  // the selected model (zeroed: nothing to draw)

 private:
  struct Block {
    double v[kPartCount][3];
  };
  void RunDefinitions(const RobotState &state);

  std::vector<Block> m_blocks;  // 3 per entry: parameters, translated, rotated
  std::vector<double (*)[3]> m_ppParameters;
  std::vector<double (*)[3]> m_ppTranslated;
  std::vector<double (*)[3]> m_ppRotated;
  std::vector<ModelRecord> m_pModels;
};
