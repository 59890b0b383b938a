// The viewer's controller interface on the real libraries: quelvo for links
// and state, qaux for command texts, TABLE reads and closing.
#pragma once
#include "controller_api.h"

namespace orvanta {

// Holds no state: each override makes one library call and returns its code, so a single instance
// can serve every caller. SetController installs it without taking ownership.
class LiveController final : public ControllerApi {
 public:
  int32_t SearchEth(char *buffer, uint32_t bufferSize, uint32_t milliseconds) override;
  int32_t GetMaxPciCards() override;
  int32_t GetMaxLocalRTes() override;
  int32_t SetComDefaultBaud(uint32_t baud, uint32_t dataBits, uint32_t parity, uint32_t stopBits) override;
  int32_t OpenCom(uint32_t port, QMC_HANDLE *handle) override;
  int32_t PeakCom(uint32_t port, uint32_t milliseconds, QMC_HANDLE *handle) override;
  int32_t Open(int32_t kind, const char *name, QMC_HANDLE *handle) override;
  int32_t OpenEth(const char *address, QMC_HANDLE *handle) override;
  int32_t SearchAndOpenEth(const char *address, uint32_t milliseconds, QMC_HANDLE *handle) override;
  // Closes through quelvo's QMC_Close; AuxClose is the other way the session ends a link.
  int32_t Close(QMC_HANDLE handle) override;
  int32_t GetState(QMC_HANDLE handle, uint8_t *state) override;

  // The four Aux calls go to qaux but take the same QMC_HANDLE that the quelvo open calls write.
  int32_t AuxExecute(QMC_HANDLE handle, const char *command, char *reply, uint32_t replySize) override;
  int32_t AuxDirectCommand(QMC_HANDLE handle, const char *command, char *reply, uint32_t replySize) override;
  int32_t AuxDirectGetTable(QMC_HANDLE handle, uint32_t start, uint32_t count, float *values) override;
  int32_t AuxClose(QMC_HANDLE handle) override;
};

}  // namespace orvanta
