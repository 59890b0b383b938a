/*
 * Adapts the drawing engine's global model table, its per-entry records and its model store to the
 * RobotEngine interface the live logic uses. Table lookups go through FindFrameEntry, the
 * description, axis-map and parameter records through FirstRecord, and building and the units
 * query go to the store together with the viewer's robot state.
 */
#include "engine_link.h"

#include <algorithm>

#include "frame_table.h"
#include "model_store.h"
#include "param_names.h"

namespace orvanta::live {
namespace {

// The per-entry records are searched like the table: first match wins.
template <typename Record>
const Record *FirstRecord(const Record *records, int32_t frame, int32_t axes) {
  // Only the first g_nFrameCount records are scanned, so each record array must hold at least that
  // many; with no match the callers answer an empty string or false.
  for (int i = 0; i < g_nFrameCount; ++i)
    if (records[i].entry.iFrame == frame && records[i].entry.iAxes == axes) return &records[i];
  return nullptr;
}

}  // namespace

bool EngineLink::HasEntry(int32_t frame, int32_t axes) const { return FindFrameEntry(frame, axes) >= 0; }

bool EngineLink::HasVariant(int32_t frame, int32_t axes, int32_t variant) const {
  return FindFrameEntry(frame, axes, variant) >= 0;
}

std::string EngineLink::Description(int32_t frame, int32_t axes) const {
  const FrameDescription *d = FirstRecord(g_FrameDescription, frame, axes);
  return d ? d->strName : std::string();
}

bool EngineLink::Kinds(int32_t frame, int32_t axes, AxisKinds *kinds) const {
  const FrameAxisMap *map = FirstRecord(g_FrameAxisMap, frame, axes);
  if (!map) return false;
  std::copy(std::begin(map->iJointKind), std::end(map->iJointKind), kinds->joint.begin());
  std::copy(std::begin(map->iWorldKind), std::end(map->iWorldKind), kinds->world.begin());
  return true;
}

bool EngineLink::ClearAndBuild() {
  // The current model is reset before the build, unlike Rebuild, which builds over whatever record
  // is current.
  store_.m_Current = ModelRecord{};
  return store_.BuildAndSelect(state_) == 0;
}

bool EngineLink::Rebuild() { return store_.BuildAndSelect(state_) == 0; }

int32_t EngineLink::DrawnVariant() const {
  // A current frame of 0 means nothing is drawn, reported as -1 rather than a stale variant.
  return store_.m_Current.entry.iFrame == 0 ? -1 : store_.m_Current.entry.iVariant;
}

bool EngineLink::Params(int32_t frame, int32_t axes, int32_t *count, std::vector<std::string> *names) const {
  const FrameParamList *list = FirstRecord(g_FrameParamList, frame, axes);
  if (!list) return false;
  *count = list->nParams;
  *names = catalogue::ParamNames(list->strParams);
  return true;
}

bool EngineLink::UnitsAxis(int32_t *axis, float *pulsesPerRevolution) const {
  return store_.UnitsAxis(state_, axis, pulsesPerRevolution);
}

}  // namespace orvanta::live
