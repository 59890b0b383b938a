#include "model_store.h"

#include "family_rules.h"

CModelStore::CModelStore()
    : m_blocks(3 * static_cast<size_t>(g_nFrameCount)),
      m_ppParameters(g_nFrameCount),
      m_ppTranslated(g_nFrameCount),
      m_ppRotated(g_nFrameCount),
      m_pModels(g_nFrameCount) {
  for (int i = 0; i < g_nFrameCount; ++i) {
    m_ppParameters[i] = m_blocks[3 * i].v;
    m_ppTranslated[i] = m_blocks[3 * i + 1].v;
    m_ppRotated[i] = m_blocks[3 * i + 2].v;
  }
  // Names and parameter lists do not depend on the parameters: fill them now
  // so that the first robot choice can show them. This is not a build.
  RunDefinitions(RobotState{});
}

CModelStore::~CModelStore() = default;

void CModelStore::RunDefinitions(const RobotState &state) {
  for (int i = 0; i < g_nFrameCount; ++i) {
    // Everything is zeroed first, so whatever a definition does not write
    // reads as "nothing" rather than as left-overs of the last build.
    m_blocks[3 * i] = Block{};
    m_blocks[3 * i + 1] = Block{};
    m_blocks[3 * i + 2] = Block{};
    ModelRecord record{};
    record.entry = g_FrameTable[i];
    record.fParametersInfor = m_ppParameters[i];
    record.fTranslatedInfor = m_ppTranslated[i];
    record.fRotatedInfor = m_ppRotated[i];
    record.iUnitsAxis = -1;
    m_pModels[i] = record;
    g_FrameAxisMap[i] = FrameAxisMap{};
    g_FrameDescription[i].entry = FrameModelEntry{};
    g_FrameDescription[i].strName.clear();
    g_FrameParamList[i].entry = FrameModelEntry{};
    g_FrameParamList[i].nParams = 0;
    g_FrameParamList[i].strParams.clear();
    if (g_FrameTable[i].pfnDefine)
      g_FrameTable[i].pfnDefine(&m_pModels[i], state, &g_FrameAxisMap[i], &g_FrameDescription[i],
                                &g_FrameParamList[i]);
  }
}

int CModelStore::BuildAndSelect(const RobotState &state) {
  m_bBuilt = true;
  RunDefinitions(state);
  for (int i = 0; i < g_nFrameCount; ++i) {
    const FrameModelEntry &e = m_pModels[i].entry;
    if (e.iFrame != state.iFrame || e.iAxes != state.iFrameAxes || e.iVariant != state.iFrameVariant) continue;
    // A kind whose model is not in the catalogue yet has nothing to show:
    // the viewer then says so instead of drawing an empty scene.
    if (!e.pfnDefine || !e.pfnDraw) return 1;
    m_Current = m_pModels[i];
    return 0;
  }
  return 1;
}

bool CModelStore::UnitsAxis(const RobotState &state, int32_t *axis, float *pulsesPerRevolution) const {
  if (m_Current.entry.iFrame == 0) return false;  // nothing selected
  const int32_t index = m_Current.iUnitsAxis;
  if (index < 0 || index >= kRobotAxes) return false;  // -1 and anything out of range: none
  const auto rule = RulesOf(m_Current).unitsAxis;
  *axis = rule ? rule(m_Current, state) : state.iJointAxis[index];
  *pulsesPerRevolution = m_Current.fUnitsPulses;
  return *axis >= 0;
}

void CModelStore::BeginDraw() {}

void CModelStore::Draw(const RobotState &state) {
  if (state.iFrame == 0 || state.iFrameAxes == 0) return;
  if (!m_Current.entry.pfnDraw) return;
  m_Current.entry.pfnDraw(*this, m_Current, state);
}
