/*
 * Turns a ModelSpec into the stored model. The small helpers fill spec fields: the scale, flipped
 * direction codes, names and axis kinds. BuildModel then copies the spec into the model record and
 * stamps the record's entry into the axis map, description and parameter list. BuildModel only
 * reads record->entry, so that entry must already be set when it is called.
 */
#include "model_builder.h"

namespace catalogue {

float ScaleRule(double numerator, double divisor) {
  // The division runs in double before narrowing, so ScaleRule(1.0, 2.0) gives 0.5f.
  return static_cast<float>(numerator / divisor);
}

// With bFlipY set, code 3 becomes -3: the same axis with its sense reversed.
int32_t FlipY(const RobotState &state, int32_t code) { return state.bFlipY ? -code : code; }
int32_t FlipZ(const RobotState &state, int32_t code) { return state.bFlipZ ? -code : code; }

void SetNames(ModelSpec &model, const char *name, int32_t paramCount, const char *const *names, int nameCount,
              const char *separator) {
  model.name = name;
  model.paramCount = paramCount;
  // Only the pointer is stored, so the name array must outlive the spec until BuildModel joins it.
  model.paramNames = names;
  model.nameCount = nameCount;
  model.separator = separator;
}

void SetKinds(ModelSpec &model, const int32_t (&joints)[kJointAxes], const int32_t (&worlds)[kJointAxes]) {
  for (int j = 0; j < kJointAxes; ++j) {
    model.jointKinds[j] = joints[j];
    model.worldKinds[j] = worlds[j];
  }
}

int32_t BuildModel(const ModelSpec &model, ModelRecord *record, FrameAxisMap *axisMap,
                   FrameDescription *description, FrameParamList *paramList) {
  record->iUnitsAxis = model.unitsAxis;
  record->fUnitsPulses = model.unitsPulses;
  record->fScale = model.scale;
  for (int k = 0; k < 3; ++k) record->fOCoorInfor[k] = model.triad[k];

  // Every part slot is copied, so parts a definition leaves out keep PartSpec's kind 0 and zero
  // vectors.
  for (int i = 0; i < kPartCount; ++i) {
    const PartSpec &part = model.parts[i];
    record->iDraw[i] = part.kind;
    for (int k = 0; k < 3; ++k) {
      record->fParametersInfor[i][k] = part.dims[k];
      record->fTranslatedInfor[i][k] = part.offset[k];
      record->fRotatedInfor[i][k] = part.turn[k];
    }
  }
  // iTogetherInfor holds one column per axis, with rows for first part, last part, motion and
  // code.
  for (int j = 0; j < kJointAxes; ++j) {
    const AxisSpec &axis = model.axes[j];
    record->iTogetherInfor[0][j] = axis.first;
    record->iTogetherInfor[1][j] = axis.last;
    record->iTogetherInfor[2][j] = axis.motion;
    record->iTogetherInfor[3][j] = axis.code;
  }

  axisMap->entry = record->entry;
  for (int j = 0; j < kJointAxes; ++j) {
    axisMap->iJointKind[j] = model.jointKinds[j];
    axisMap->iWorldKind[j] = model.worldKinds[j];
  }

  description->entry = record->entry;
  description->strName = model.name;

  paramList->entry = record->entry;
  paramList->nParams = model.paramCount;
  // Cleared first so a rebuild replaces the list rather than appending. For example, names
  // {"a","b"} with "," give "a,b".
  paramList->strParams.clear();
  for (int k = 0; k < model.nameCount; ++k) {
    if (k > 0) paramList->strParams += model.separator;
    paramList->strParams += model.paramNames[k];
  }
  return 0;
}

}  // namespace catalogue
