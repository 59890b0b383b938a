// The shipped simulator serving every kind of link at once, for programs
// that reach the library as a host does: Modbus TCP on loopback, a
// pseudo-terminal, and a PCI card and a local controller in a device folder
// of its own (made under `parent`, removed with it). A suite makes one with
// new and deletes it: an object that exit destroys would be stopped by the
// exit of any child the suite forks.
//
//   sim_ = new testsupport::EveryLinkSim(QMCSIM_PROGRAM, QUELVO_TEST_DIR);
//   ASSERT_TRUE(sim_->Started());
//   QMC_OpenEth(sim_->Eth().c_str(), &h);  // the pseudo-terminal: Pts(), the device folder: Devices()
#pragma once
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace testsupport {

class EveryLinkSim {
 public:
  EveryLinkSim(const std::string &program, const std::string &parent) {
    std::string folder = parent + "/devices_XXXXXX";
    if (!mkdtemp(folder.data())) return;
    devices_ = folder;
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        program, "--listen", "127.0.0.1:0", "--serial", "--devices", devices_, "--pci", "1", "--local"});
    if (!process_->Started()) return;
    const std::string listening = process_->WaitForLine("listening on ");
    const std::string serial = process_->WaitForLine("serial on ");
    if (listening.empty() || serial.empty() || process_->WaitForLine("devices in ").empty()) return;
    eth_ = listening.substr(std::strlen("listening on "));
    pts_ = serial.substr(std::strlen("serial on "));
  }
  ~EveryLinkSim() {
    process_.reset();
    if (!devices_.empty()) std::system(("rm -rf '" + devices_ + "'").c_str());
  }
  EveryLinkSim(const EveryLinkSim &) = delete;
  EveryLinkSim &operator=(const EveryLinkSim &) = delete;

  bool Started() const { return !eth_.empty(); }
  const std::string &Eth() const { return eth_; }          // "127.0.0.1:port"
  const std::string &Pts() const { return pts_; }          // the serial line's slave side
  const std::string &Devices() const { return devices_; }  // for QUELVO_DEVICE_DIR
  ChildProcess &Process() { return *process_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string devices_, eth_, pts_;
};

}  // namespace testsupport
