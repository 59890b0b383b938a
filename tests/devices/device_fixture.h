// Simulated card and local devices offered to the library in-process, in
// place of the device folder, for one test.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// `rounds` queries only link number `link` asks (each answered by its own
// number), as direct and buffered commands in turn: the first wrong answer
// (one meant for another link, or none), empty when all were right.
inline std::string DriveLink(QMC_HANDLE h, int link, int rounds) {
  for (int n = 0; n < rounds; ++n) {
    const std::string want = std::to_string(link * 100000 + n);
    const std::string query = "?" + want;
    char reply[QMC_TEXT_OUT_MAX] = {};
    const int32_t rc = n % 2 ? QMC_Execute(h, query.c_str(), 2000, reply, sizeof reply)
                             : QMC_DirectCommand(h, query.c_str(), reply, sizeof reply);
    if (rc != 0 || std::string(reply) != want + "\n")
      return query + " gave " + std::to_string(rc) + " \"" + reply + "\"";
  }
  return "";
}

// Two links on the device `text` names, each driven by a thread of its own
// for `rounds` queries; what each link got wrong.
inline std::vector<std::string> DriveTwoLinks(int32_t kind, const char *text, int rounds) {
  QMC_HANDLE h[2] = {};
  std::vector<std::string> wrong(2, "not open");
  if (QMC_Open(kind, text, &h[0]) != 0) return wrong;
  if (QMC_Open(kind, text, &h[1]) == 0) {
    std::thread other([&] { wrong[1] = DriveLink(h[1], 1, rounds); });
    wrong[0] = DriveLink(h[0], 0, rounds);
    other.join();
    QMC_Close(h[1]);
  }
  QMC_Close(h[0]);
  return wrong;
}

}  // namespace devtest
