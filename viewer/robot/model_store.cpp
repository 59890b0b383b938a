#include "model_store.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "controller_api.h"
#include "robot_state.h"

namespace {

// Reads a decimal number at the start of a controller reply: leading blanks
// skipped, reading stops where the number ends. Parsed in the C locale
// whatever the host's locale is. False when there is no finite number.
bool ParseLeadingNumber(const char *text, double *out) {
  const char *p = text;
  const char *end = text + std::strlen(text);
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
  if (p < end && *p == '+') ++p;
  double value = 0;
  const auto result = std::from_chars(p, end, value, std::chars_format::general);
  if (result.ec != std::errc() || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

}  // namespace

PartArrays UnpackRecord(const ModelRecord &record) {
  PartArrays a{};
  for (int i = 0; i < kPartCount; ++i) {
    a.iDraw[i] = record.iDraw[i];
    for (int k = 0; k < 3; ++k) {
      a.fParametersInfor[i][k] = static_cast<float>(record.fParametersInfor[i][k]);
      a.fTranslatedInfor[i][k] = static_cast<float>(record.fTranslatedInfor[i][k]);
      a.fRotatedInfor[i][k] = static_cast<float>(record.fRotatedInfor[i][k]);
    }
  }
  for (int j = 0; j < kJointAxes; ++j)
    for (int row = 0; row < 4; ++row) a.iTogetherInfor[j][row] = record.iTogetherInfor[row][j];
  for (int k = 0; k < 3; ++k) a.fOCoorInfor[k] = record.fOCoorInfor[k];
  a.fScale = record.fScale;
  return a;
}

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
  RunDefinitions();
}

CModelStore::~CModelStore() = default;

void CModelStore::RunDefinitions() {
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
      g_FrameTable[i].pfnDefine(&m_pModels[i], g_fFrameParam, &g_FrameAxisMap[i],
                                &g_FrameDescription[i], &g_FrameParamList[i]);
  }
}

int CModelStore::UnitsAxisOf(const ModelRecord &record) const {
  const int32_t index = record.iUnitsAxis;
  if (index < 0 || index >= kRobotAxes) return -1;  // -1 and anything out of range: none
  if (g_iFrame == 66 || g_iFrame == 67) return g_iWorldAxis[3];
  return g_iJointAxis[index];
}

int CModelStore::BuildAndSelect() {
  m_bBuilt = true;
  RunDefinitions();
  for (int i = 0; i < g_nFrameCount; ++i) {
    const FrameModelEntry &e = m_pModels[i].entry;
    if (e.iFrame != g_iFrame || e.iAxes != g_iFrameAxes || e.iVariant != g_iFrameVariant) continue;
    m_Current = m_pModels[i];
    LoadAngleScale(UnitsAxisOf(m_Current), m_Current.fUnitsPulses);
    return 0;
  }
  return 1;
}

void CModelStore::LoadAngleScale(int axis, float pulsesPerRevolution) {
  g_fAngleScale = 1.0f;
  if (axis < 0) return;
  char query[32];
  std::snprintf(query, sizeof query, "?Units(%d)", axis);
  char reply[32] = {};
  orvanta::Controller().AuxExecute(g_hController, query, reply, sizeof reply);
  reply[sizeof reply - 1] = '\0';
  // UNITS is pulses per controller unit, so one controller unit of a rotary
  // axis is UNITS * 360 / pulses-per-revolution degrees.
  double units = 0;
  if (!ParseLeadingNumber(reply, &units) || units <= 0) return;
  const double scale = units * 360.0 / pulsesPerRevolution;
  if (std::isfinite(scale) && scale != 0.0) g_fAngleScale = static_cast<float>(scale);
}

void CModelStore::BeginDraw() {}

void CModelStore::Draw() {
  if (g_iFrame == 0 || g_iFrameAxes == 0) return;
  if (!m_Current.entry.pfnDraw) return;
  (this->*m_Current.entry.pfnDraw)(m_Current);
}
