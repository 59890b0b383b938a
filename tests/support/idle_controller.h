// A controller stand-in whose every call succeeds and does nothing, for
// tests that script only the calls they look at.
#pragma once
#include <cstdint>

#include "controller_api.h"

namespace testsupport {

// Each of the fifteen overrides of orvanta::ControllerApi ignores its arguments and returns 0,
// writing nothing through its pointers, so output handles, the state byte, reply text and table
// floats keep whatever the caller put there before the call. The overrides stay virtual, so a test
// derives from this class and overrides only the calls it scripts, inheriting these no-ops for the
// rest.
class IdleController : public orvanta::ControllerApi {
 public:
  int32_t SearchEth(char *, uint32_t, uint32_t) override { return 0; }
  int32_t GetMaxPciCards() override { return 0; }
  int32_t GetMaxLocalRTes() override { return 0; }
  int32_t SetComDefaultBaud(uint32_t, uint32_t, uint32_t, uint32_t) override { return 0; }
  int32_t OpenCom(uint32_t, QMC_HANDLE *) override { return 0; }
  int32_t PeakCom(uint32_t, uint32_t, QMC_HANDLE *) override { return 0; }
  int32_t Open(int32_t, const char *, QMC_HANDLE *) override { return 0; }
  int32_t OpenEth(const char *, QMC_HANDLE *) override { return 0; }
  int32_t SearchAndOpenEth(const char *, uint32_t, QMC_HANDLE *) override { return 0; }
  int32_t Close(QMC_HANDLE) override { return 0; }
  int32_t GetState(QMC_HANDLE, uint8_t *) override { return 0; }
  int32_t AuxExecute(QMC_HANDLE, const char *, char *, uint32_t) override { return 0; }
  int32_t AuxDirectCommand(QMC_HANDLE, const char *, char *, uint32_t) override { return 0; }
  int32_t AuxDirectGetTable(QMC_HANDLE, uint32_t, uint32_t, float *) override { return 0; }
  int32_t AuxClose(QMC_HANDLE) override { return 0; }
};

}  // namespace testsupport
