// The common procedure of every model definition, written once. A
// definition describes its model as data (a ModelSpec) from the FRAME
// parameters and hands it to BuildModel, which stores it into the entry's
// model record and viewer records.
#pragma once

#include <cstdint>

#include "frame_table.h"
#include "part_arrays.h"
#include "robot_state.h"

namespace catalogue {

struct PartSpec {
  int32_t kind = 0;
  double dims[3] = {0, 0, 0};    // as the part's DrawKind reads them
  double offset[3] = {0, 0, 0};  // from the previous part, drawing units
  double turn[3] = {0, 0, 0};    // fixed rotation about X, Y, Z, degrees
};

struct AxisSpec {
  int32_t first = 0;  // first part moved, counted from 1; 0 = moves nothing
  int32_t last = 0;   // last part moved, counted from 1
  int32_t motion = 0;  // 1 translate, 2 rotate
  int32_t code = 0;   // +-1 X, +-2 Y, +-3 Z; the sign is the sense
};

struct ModelSpec {
  float scale = 0;          // fScale
  int32_t unitsAxis = -1;   // index into RobotState::iJointAxis, -1 none
  float unitsPulses = 0;    // copied from a FRAME parameter
  float triad[3] = {0, 0, 0};
  PartSpec parts[kPartCount];
  AxisSpec axes[kJointAxes];
  int32_t jointKinds[kJointAxes] = {};
  int32_t worldKinds[kJointAxes] = {};
  const char *name = "";
  int32_t paramCount = 0;             // nParams: rows the settings dialog shows
  const char *const *paramNames = nullptr;  // names in index order
  int nameCount = 0;
  const char *separator = ",";        // some models put a tab after the comma
};

// Model scale k / d in double precision, narrowed to single precision. A
// zero divisor is stored as it comes out; the engine refuses to draw what
// depends on a value that is not finite.
float ScaleRule(double numerator, double divisor);

// Direction codes that follow the Y or Z direction settings at build time.
int32_t FlipY(const RobotState &state, int32_t code);
int32_t FlipZ(const RobotState &state, int32_t code);

// Radians to degrees with the catalogue's value of pi.
constexpr double kDegrees = 180 / 3.14159265;

// The model's description and parameter list (nParams and the names it
// joins with the separator).
void SetNames(ModelSpec &model, const char *name, int32_t paramCount, const char *const *names, int nameCount,
              const char *separator = ",");

// Both axis-kind lists of a model at once.
void SetKinds(ModelSpec &model, const int32_t (&joints)[kJointAxes], const int32_t (&worlds)[kJointAxes]);

// Stores the model description: the record's tables, kinds, coupling and units fields,
// then the entry head into the three viewer records with their kinds, name
// and parameter list. The record's head and table pointers are kept.
int32_t BuildModel(const ModelSpec &model, ModelRecord *record, FrameAxisMap *axisMap,
                   FrameDescription *description, FrameParamList *paramList);

}  // namespace catalogue

// A catalogue definition: the DefineModelFn `function` builds the model that
// the expression after it, of the robot state `p`, describes. Every
// definition is this one call, so each family file lists its members one
// per line.
#define CATALOGUE_DEFINITION(function, ...)                                                            \
  int32_t function(ModelRecord *r, const RobotState &p, FrameAxisMap *a, FrameDescription *d,          \
                   FrameParamList *l) {                                                                \
    return catalogue::BuildModel(__VA_ARGS__, r, a, d, l);                                             \
  }
