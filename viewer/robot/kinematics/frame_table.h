// The catalogue of robot models: one entry per (FRAME number, axis count,
// variant), the record a built model lives in, and the per-entry records
// that the viewer reads (axis kinds, display name, parameter names). The
// entries themselves, with everything particular to a robot kind, live in
// the model family files.
#pragma once

#include <cstdint>
#include <string>

class ModelPainter;
struct FamilyRules;
struct ModelRecord;
struct RobotState;
struct FrameAxisMap;
struct FrameDescription;
struct FrameParamList;

constexpr int kPartCount = 16;
constexpr int kJointAxes = 6;

// Fills an entry's model record and its three viewer records from the 32
// FRAME parameters and the direction settings of the robot state; always
// returns 0.
using DefineModelFn = int32_t(ModelRecord *record, const RobotState &state, FrameAxisMap *axisMap,
                              FrameDescription *description, FrameParamList *paramList);
// A draw method: draws the whole robot for one repaint from its record and
// the robot state, through the painter.
using DrawMethodFn = void(ModelPainter &painter, const ModelRecord &record, const RobotState &state);

struct FrameModelEntry {
  int32_t iFrame;
  int32_t iAxes;
  int32_t iVariant;
  DefineModelFn *pfnDefine;  // null: nothing to build
  DrawMethodFn *pfnDraw;     // null: nothing to draw
  // The placement and drawing rules particular to the robot kind (the
  // family file's); null: the plain chain and nothing else.
  const FamilyRules *pRules;
};

struct ModelRecord {
  FrameModelEntry entry;
  int32_t iDraw[kPartCount];  // DrawKind of each part
  // The three 16 x 3 tables live in blocks that the store owns; a copied
  // record shows whatever the entry's blocks hold now.
  double (*fParametersInfor)[3];  // part dimensions
  double (*fTranslatedInfor)[3];  // offset of each part from the previous one
  double (*fRotatedInfor)[3];     // fixed rotation about X, Y, Z in degrees
  // Axis coupling, one column per joint axis: first part, last part (1-based),
  // motion (1 translate, 2 rotate), axis code (+-1 X, +-2 Y, +-3 Z).
  int32_t iTogetherInfor[4][kJointAxes];
  int32_t iUnitsAxis;   // index into RobotState::iJointAxis of the units axis, -1 none
  float fUnitsPulses;   // pulses per revolution of that axis
  float fScale;         // controller lengths to drawing units
  float fOCoorInfor[3];  // where the base triad is drawn
};

struct FrameAxisMap {
  FrameModelEntry entry;
  int32_t iJointKind[kJointAxes];  // 0 none, 2 rotary, other linear
  int32_t iWorldKind[kJointAxes];  // 0 none, 1..3 X Y Z, 4..6 orientation
};

struct FrameDescription {
  FrameModelEntry entry;
  std::string strName;  // "FRAME<n>-<kind>-<axes>轴"
};

struct FrameParamList {
  FrameModelEntry entry;
  int32_t nParams;
  std::string strParams;  // names joined by commas
};

constexpr int kFrameTableSize = 52;
constexpr int kFrameRecordSlots = 100;

extern const int32_t g_nFrameCount;
extern const FrameModelEntry g_FrameTable[kFrameTableSize];

extern FrameAxisMap g_FrameAxisMap[kFrameRecordSlots];
extern FrameDescription g_FrameDescription[kFrameRecordSlots];
extern FrameParamList g_FrameParamList[kFrameRecordSlots];

// Linear searches from entry 0, first match wins; -1 when nothing matches.
// Detection searches by FRAME and axes alone, the store by the full key.
int FindFrameEntry(int32_t frame, int32_t axes);
int FindFrameEntry(int32_t frame, int32_t axes, int32_t variant);
