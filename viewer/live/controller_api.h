// Every call the viewer and its drawing engine make to a controller goes
// through this one interface: the communication library's exports the viewer
// uses and the four calls of the auxiliary command library. The program
// installs the real implementation; tests install a fake.
#pragma once

#include <cstdint>

#include "quelvo.h"

namespace orvanta {

class ControllerApi {
 public:
  virtual ~ControllerApi() = default;

  // Communication library.
  virtual int32_t SearchEth(char *buffer, uint32_t bufferSize, uint32_t milliseconds) = 0;
  virtual int32_t GetMaxPciCards() = 0;
  virtual int32_t GetMaxLocalRTes() = 0;
  virtual int32_t SetComDefaultBaud(uint32_t baud, uint32_t dataBits, uint32_t parity, uint32_t stopBits) = 0;
  virtual int32_t OpenCom(uint32_t port, QMC_HANDLE *handle) = 0;
  virtual int32_t PeakCom(uint32_t port, uint32_t milliseconds, QMC_HANDLE *handle) = 0;
  virtual int32_t Open(int32_t kind, const char *name, QMC_HANDLE *handle) = 0;
  virtual int32_t OpenEth(const char *address, QMC_HANDLE *handle) = 0;
  virtual int32_t SearchAndOpenEth(const char *address, uint32_t milliseconds, QMC_HANDLE *handle) = 0;
  virtual int32_t Close(QMC_HANDLE handle) = 0;
  virtual int32_t GetState(QMC_HANDLE handle, uint8_t *state) = 0;

  // Auxiliary command library. On failure the reply is left empty and
  // zero-terminated and the error code is returned.
  virtual int32_t AuxExecute(QMC_HANDLE handle, const char *command, char *reply, uint32_t replySize) = 0;
  virtual int32_t AuxDirectCommand(QMC_HANDLE handle, const char *command, char *reply, uint32_t replySize) = 0;
  virtual int32_t AuxDirectGetTable(QMC_HANDLE handle, uint32_t start, uint32_t count, float *values) = 0;
  virtual int32_t AuxClose(QMC_HANDLE handle) = 0;
};

// The installed implementation; never null (a stand-in that reports "no
// link" for every call is installed until the program or a test sets one).
ControllerApi &Controller();
// Installs api (not owned); null restores the stand-in. Returns the previous one.
ControllerApi *SetController(ControllerApi *api);

}  // namespace orvanta
