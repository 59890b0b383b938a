#include "controller_live.h"

#include "qaux.h"

namespace orvanta {
namespace {

// SEAM: the connection exports (QMC_SearchEth ... QMC_GetState) are not in
// quelvo yet. Until they are, each reports the failure a missing device or
// link would; the real call is in the comment beside it.
constexpr int32_t kNotYetWired = 20021;

}  // namespace

int32_t LiveController::SearchEth(char *buffer, uint32_t bufferSize, uint32_t) {
  if (buffer && bufferSize) buffer[0] = '\0';
  return kNotYetWired;  // QMC_SearchEth(buffer, bufferSize, milliseconds)
}

int32_t LiveController::GetMaxPciCards() {
  return 0;  // QMC_GetMaxPciCards()
}

int32_t LiveController::GetMaxLocalRTes() {
  return 0;  // QMC_GetMaxLocalRTes()
}

int32_t LiveController::SetComDefaultBaud(uint32_t, uint32_t, uint32_t, uint32_t) {
  return kNotYetWired;  // QMC_SetComDefaultBaud(baud, dataBits, parity, stopBits)
}

int32_t LiveController::OpenCom(uint32_t, QMC_HANDLE *) {
  return kNotYetWired;  // QMC_OpenCom(port, handle)
}

int32_t LiveController::PeakCom(uint32_t, uint32_t, QMC_HANDLE *) {
  return kNotYetWired;  // QMC_PeakCom(port, milliseconds, handle)
}

int32_t LiveController::Open(int32_t, const char *, QMC_HANDLE *) {
  return kNotYetWired;  // QMC_Open(kind, name, handle)
}

int32_t LiveController::OpenEth(const char *, QMC_HANDLE *) {
  return kNotYetWired;  // QMC_OpenEth(address, handle)
}

int32_t LiveController::SearchAndOpenEth(const char *, uint32_t, QMC_HANDLE *) {
  return kNotYetWired;  // QMC_SearchAndOpenEth(address, milliseconds, handle)
}

int32_t LiveController::Close(QMC_HANDLE) {
  return kNotYetWired;  // QMC_Close(handle)
}

int32_t LiveController::GetState(QMC_HANDLE, uint8_t *) {
  return kNotYetWired;  // QMC_GetState(handle, state)
}

int32_t LiveController::AuxExecute(QMC_HANDLE handle, const char *command, char *reply, uint32_t replySize) {
  return QAux_Execute(handle, command, reply, replySize);
}

int32_t LiveController::AuxDirectCommand(QMC_HANDLE handle, const char *command, char *reply,
                                         uint32_t replySize) {
  return QAux_DirectCommand(handle, command, reply, replySize);
}

int32_t LiveController::AuxDirectGetTable(QMC_HANDLE handle, uint32_t start, uint32_t count, float *values) {
  return QAux_Direct_GetTable(handle, start, count, values);
}

int32_t LiveController::AuxClose(QMC_HANDLE handle) { return QAux_Close(handle); }

}  // namespace orvanta
