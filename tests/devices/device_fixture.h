// Simulated card and local devices offered to the library in-process, in
// place of the device folder, for one test.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "controller.h"
#include "device_sim.h"
#include "eventually.h"
#include "link/conn_table.h"
#include "link/device_bus.h"
#include "quelvo.h"

namespace devtest {

using Clock = std::chrono::steady_clock;

using testsupport::Eventually;

inline qmcsim::Config DefaultConfig() {
  qmcsim::Config cfg;
  return cfg;
}

class Devices {
 public:
  explicit Devices(qmcsim::Config cfg = DefaultConfig()) : sim_(cfg), devices_(sim_) {
    previous_ = quelvo::DeviceBus_SetProvider(&devices_);
  }
  ~Devices() {
    for (QMC_HANDLE h : opened_)
      if (QMC_GetConnectType(h) != 0xFF) QMC_Close(h);
    quelvo::DeviceBus_SetProvider(previous_);
  }
  qmcsim::Controller &sim() { return sim_; }
  qmcsim::SimDevices &devices() { return devices_; }
  // Opens and remembers the handle, so that the link closes before the devices go.
  int32_t Open(int32_t kind, const char *text, QMC_HANDLE *h) {
    const int32_t rc = QMC_Open(kind, text, h);
    if (rc == 0) opened_.push_back(*h);
    return rc;
  }

 private:
  qmcsim::Controller sim_;
  qmcsim::SimDevices devices_;
  quelvo::DeviceProvider *previous_ = nullptr;
  std::vector<QMC_HANDLE> opened_;
};

// The record behind an open handle, for tests that drive a transport's hooks.
inline quelvo::ConnRecord *RecordOf(QMC_HANDLE h) { return quelvo::Conn_Use(h).get(); }

}  // namespace devtest
