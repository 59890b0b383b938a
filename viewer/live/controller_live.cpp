/*
 * Forwards each LiveController call to the matching quelvo (QMC_) or qaux (QAux_) function and
 * returns that library's result code unchanged. Unsigned ports, rates and time-outs wrapped in
 * Signed are narrowed first; handles, texts and buffers pass through as given. No state is kept
 * between calls, so the calls need no particular order beyond what the libraries themselves ask.
 */
#include "controller_live.h"

#include "qaux.h"

namespace orvanta {
namespace {

// The interface counts in unsigned values where the library takes signed
// ones: a value past the signed range must not turn negative on the way.
int32_t Signed(uint32_t v) { return v > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(v); }

}  // namespace

int32_t LiveController::SearchEth(char *buffer, uint32_t bufferSize, uint32_t milliseconds) {
  // A time-out of 0xFFFFFFFF ms reaches QMC_SearchEth as 0x7FFFFFFF, not as -1.
  return QMC_SearchEth(buffer, bufferSize, Signed(milliseconds));
}

int32_t LiveController::GetMaxPciCards() { return QMC_GetMaxPciCards(); }

int32_t LiveController::GetMaxLocalRTes() { return QMC_GetMaxLocalRTes(); }

int32_t LiveController::SetComDefaultBaud(uint32_t baud, uint32_t dataBits, uint32_t parity, uint32_t stopBits) {
  // All four serial settings are narrowed separately, so a huge baud cannot turn negative even
  // when the others are small.
  return QMC_SetComDefaultBaud(Signed(baud), Signed(dataBits), Signed(parity), Signed(stopBits));
}

int32_t LiveController::OpenCom(uint32_t port, QMC_HANDLE *handle) { return QMC_OpenCom(Signed(port), handle); }

int32_t LiveController::PeakCom(uint32_t port, uint32_t milliseconds, QMC_HANDLE *handle) {
  return QMC_PeakCom(Signed(port), Signed(milliseconds), handle);
}

int32_t LiveController::Open(int32_t kind, const char *name, QMC_HANDLE *handle) {
  return QMC_Open(kind, name, handle);
}

int32_t LiveController::OpenEth(const char *address, QMC_HANDLE *handle) { return QMC_OpenEth(address, handle); }

int32_t LiveController::SearchAndOpenEth(const char *address, uint32_t milliseconds, QMC_HANDLE *handle) {
  // The time-out goes to the library as given, without Signed.
  return QMC_SearchAndOpenEth(address, milliseconds, handle);
}

int32_t LiveController::Close(QMC_HANDLE handle) { return QMC_Close(handle); }

int32_t LiveController::GetState(QMC_HANDLE handle, uint8_t *state) { return QMC_GetState(handle, state); }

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

// EndLink(true), LoseLink and CloseForExit end a link here; EndLink(false) uses Close instead.
int32_t LiveController::AuxClose(QMC_HANDLE handle) { return QAux_Close(handle); }

}  // namespace orvanta
