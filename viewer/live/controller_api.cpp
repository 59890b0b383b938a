/*
 * Holds the controller the live logic talks to: Controller() returns the installed one, or a
 * built-in object that reports no hardware. SetController swaps it in and hands back the previous
 * one so a caller can restore it.
 */
#include "controller_api.h"

#include <cstring>

namespace orvanta {
namespace {

// With no controller installed no handle is ever valid.
constexpr int32_t kNoLink = QMC_ERR_HANDLE;

class NoController final : public ControllerApi {
 public:
  // The search succeeds with an empty list, so ConnectNames offers only its fixed names.
  int32_t SearchEth(char *buffer, uint32_t bufferSize, uint32_t) override {
    if (buffer && bufferSize) buffer[0] = 0;
    return 0;
  }
  int32_t GetMaxPciCards() override { return 0; }
  int32_t GetMaxLocalRTes() override { return 0; }
  int32_t SetComDefaultBaud(uint32_t, uint32_t, uint32_t, uint32_t) override { return 0; }
  // Serial opens fail with the same result the library gives for a port it cannot open.
  int32_t OpenCom(uint32_t, QMC_HANDLE *) override { return QMC_ERR_COM; }
  int32_t PeakCom(uint32_t, uint32_t, QMC_HANDLE *) override { return QMC_ERR_COM; }
  int32_t Open(int32_t, const char *, QMC_HANDLE *) override { return kNoLink; }
  int32_t OpenEth(const char *, QMC_HANDLE *) override { return kNoLink; }
  int32_t SearchAndOpenEth(const char *, uint32_t, QMC_HANDLE *) override { return QMC_ERR_ETH; }
  int32_t Close(QMC_HANDLE) override { return kNoLink; }
  int32_t GetState(QMC_HANDLE, uint8_t *) override { return kNoLink; }
  // Aux queries clear the reply before failing, so a caller reading it sees an empty string.
  int32_t AuxExecute(QMC_HANDLE, const char *, char *reply, uint32_t size) override { return Empty(reply, size); }
  int32_t AuxDirectCommand(QMC_HANDLE, const char *, char *reply, uint32_t size) override { return Empty(reply, size); }
  int32_t AuxDirectGetTable(QMC_HANDLE, uint32_t, uint32_t, float *) override { return kNoLink; }
  int32_t AuxClose(QMC_HANDLE) override { return kNoLink; }

 private:
  static int32_t Empty(char *reply, uint32_t size) {
    if (reply && size) reply[0] = 0;
    return kNoLink;
  }
};

NoController g_noController;
ControllerApi *g_controller = &g_noController;

}  // namespace

ControllerApi &Controller() { return *g_controller; }

ControllerApi *SetController(ControllerApi *api) {
  ControllerApi *previous = g_controller;
  // Passing null reinstalls the no-controller object, so Controller() never dereferences null.
  g_controller = api ? api : &g_noController;
  return previous;
}

}  // namespace orvanta
