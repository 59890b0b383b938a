// The command-text interpreter of the simulated controller: one line at a
// time, case-insensitive.
//   ?*FRAME                      the robots: "BASE(...)" and "CONNFRAME(...)"/"CONNREFRAME(...)" lines
//   ?expr[,expr...][,]  (or PRINT) values separated by blanks; a line break
//                                ends the output unless the list ends with a comma
//   TABLE(i)=v  VR(i)=v  UNITS(n)=v  DPOS(n)=v (holds the axis there)
//   IFAUTOUP_PORT=1 / 0          start / stop 400 pushes on this connection
//   DELAY(ms)                    the channel reports itself busy for ms
// Expressions: numbers, + - * / and parentheses, TABLE(i), VR(i), UNITS(n),
// DPOS(n), MPOS(n), WORLD_DPOS(n). Numbers print with at most four decimals,
// trailing zeros dropped ("90", "12.5", "-0.1235").
#pragma once
#include <cstdint>
#include <string>

namespace qmcsim {

class Controller;

std::string FormatNumber(double v);

struct LineResult {
  std::string output;
  uint32_t status = 0;  // 0 or the controller error of the line
  int autoup = -1;      // 0 / 1 when the line set IFAUTOUP_PORT
  int delay_ms = 0;     // DELAY(ms)
};

class Interpreter {
 public:
  // The caller holds the controller's state lock.
  Interpreter(Controller &c, double now) : c_(c), now_(now) {}
  LineResult Run(const std::string &line);

 private:
  Controller &c_;
  double now_;
};

}  // namespace qmcsim
