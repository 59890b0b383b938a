#include "model_builder.h"

namespace catalogue {

float ScaleRule(double numerator, double divisor) {
  return static_cast<float>(numerator / divisor);
}

int32_t FlipY(const RobotState &state, int32_t code) { return state.bFlipY ? -code : code; }
int32_t FlipZ(const RobotState &state, int32_t code) { return state.bFlipZ ? -code : code; }

void SetKinds(ModelSpec &spec, const int32_t (&joints)[kJointAxes], const int32_t (&worlds)[kJointAxes]) {
  for (int j = 0; j < kJointAxes; ++j) {
    spec.jointKinds[j] = joints[j];
    spec.worldKinds[j] = worlds[j];
  }
}

int32_t BuildModel(const ModelSpec &spec, ModelRecord *record, FrameAxisMap *axisMap,
                   FrameDescription *description, FrameParamList *paramList) {
  record->iUnitsAxis = spec.unitsAxis;
  record->fUnitsPulses = spec.unitsPulses;
  record->fScale = spec.scale;
  for (int k = 0; k < 3; ++k) record->fOCoorInfor[k] = spec.triad[k];

  for (int i = 0; i < kPartCount; ++i) {
    const PartSpec &part = spec.parts[i];
    record->iDraw[i] = part.kind;
    for (int k = 0; k < 3; ++k) {
      record->fParametersInfor[i][k] = part.dims[k];
      record->fTranslatedInfor[i][k] = part.offset[k];
      record->fRotatedInfor[i][k] = part.turn[k];
    }
  }
  for (int j = 0; j < kJointAxes; ++j) {
    const AxisSpec &axis = spec.axes[j];
    record->iTogetherInfor[0][j] = axis.first;
    record->iTogetherInfor[1][j] = axis.last;
    record->iTogetherInfor[2][j] = axis.motion;
    record->iTogetherInfor[3][j] = axis.code;
  }

  axisMap->entry = record->entry;
  for (int j = 0; j < kJointAxes; ++j) {
    axisMap->iJointKind[j] = spec.jointKinds[j];
    axisMap->iWorldKind[j] = spec.worldKinds[j];
  }

  description->entry = record->entry;
  description->strName = spec.name;

  paramList->entry = record->entry;
  paramList->nParams = spec.paramCount;
  paramList->strParams.clear();
  for (int k = 0; k < spec.nameCount; ++k) {
    if (k > 0) paramList->strParams += spec.separator;
    paramList->strParams += spec.paramNames[k];
  }
  return 0;
}

}  // namespace catalogue
