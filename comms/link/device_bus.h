// The devices behind PCI/PCIe card links and local real-time controller
// links: found by class and index, driven by numbered calls with real input
// and output lengths, sharing one memory area with the process and setting
// the events the process registers with them.
//
// Contract:
//  - DeviceBus::Count and DeviceBus::Open look at the installed provider
//    (tests, in-process) or else at the device folder: $QUELVO_DEVICE_DIR,
//    read at every look, else the folder of LocalManager_Path(). There each
//    device is a Unix stream socket named pci0 ... pci15, pcie0 ...,
//    local0 ... local3, served by a process of our own user.
//  - Card indices count from 0 until one is missing (at most 16 per class);
//    the local count is 1 when any of local0 to local3 is there.
//  - A Device is used by several threads at once (a link's reader and its
//    requester); each endpoint serialises its own calls. Every call to a device in
//    another process is bounded by the device's time-out; a dead peer, or a
//    reply longer than asked for, fails the call.
//  - The shared area is mapped once, on the first MapShared, and stays
//    mapped until the Device is destroyed, even after close: pointers the
//    library handed out may still be read by a caller racing the close.
//  - Events are eventfds; the device keeps its own duplicate of a registered
//    one, so either side may close its copy at any time.
//  - A side that sets a word of the shared area the other side may be
//    waiting for (a callback mailbox's flag) wakes it with
//    DeviceShared_Wake; the other sleeps in DeviceShared_Wait meanwhile.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "base/mono_clock.h"

namespace quelvo {

enum class DeviceClass : uint8_t { Pci = 0, Pcie = 1, Local = 2 };

constexpr int kDeviceMaxCards = 16;
constexpr int kDeviceMaxLocal = 4;
constexpr uint32_t kDeviceMaxCallBytes = 64 * 1024;  // either way, per call

// An auto-reset event a device can set from anywhere (an eventfd).
class DeviceEvent {
 public:
  DeviceEvent();
  ~DeviceEvent();
  DeviceEvent(const DeviceEvent &) = delete;
  DeviceEvent &operator=(const DeviceEvent &) = delete;
  bool Valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void Signal();
  // In a child after fork: closes this process's descriptor, without a signal.
  void Disown();
  // True when it was set within `ms` (it is then clear again). `cancel`,
  // when given, ends the wait early as well (and stays set). A wait that
  // runs out lasts its whole time, to the microsecond.
  bool WaitFor(uint32_t ms, const DeviceEvent *cancel = nullptr);
  bool WaitUntil(WaitClock::time_point deadline, const DeviceEvent *cancel = nullptr);

 private:
  int fd_ = -1;
};

// One device as a backend serves it: a simulated one in-process, or the
// proxy of one served by another process. Calls may come from several
// threads at once.
class DeviceEndpoint {
 public:
  virtual ~DeviceEndpoint() = default;
  // False when the call failed; `*returned` never exceeds out_cap.
  virtual bool Call(uint32_t code, const uint8_t *in, uint32_t in_len, uint8_t *out, uint32_t out_cap,
                    uint32_t *returned) = 0;
  // A new descriptor of the shared area (a memfd) and the size the device
  // claims for it; -1 when it has none.
  virtual int ShareArea(uint64_t *size) = 0;
  // The device keeps its own duplicate of `event_fd`.
  virtual bool RegisterEvent(uint32_t number, int event_fd) = 0;
  // Ends calls blocked in another process at once (the link is closing).
  virtual void Interrupt() {}
  virtual void SetTimeout(uint32_t /*ms*/) {}
  // In a child after fork: closes this process's copy of what reaches the
  // device, without a word to it (its other copy is the parent's).
  virtual void Disown() {}
};

// Sleeps while the 32-bit word at `word` of a shared area still holds
// `value`, until `deadline` or a wake; returns at once when it holds another.
// Works across processes (the futex of a shared mapping).
void DeviceShared_Wait(const uint32_t *word, uint32_t value, WaitClock::time_point deadline);
// Wakes every sleeper on the word (after the caller changed it).
void DeviceShared_Wake(uint32_t *word);

// What tests install in place of the device folder.
class DeviceProvider {
 public:
  virtual ~DeviceProvider() = default;
  virtual int Count(DeviceClass cls) = 0;
  // Null when there is no such device.
  virtual std::unique_ptr<DeviceEndpoint> Open(DeviceClass cls, int index) = 0;
};

struct SharedArea {
  uint8_t *base = nullptr;
  uint64_t size = 0;
};

class Device {
 public:
  explicit Device(std::unique_ptr<DeviceEndpoint> endpoint) : endpoint_(std::move(endpoint)) {}
  ~Device();
  Device(const Device &) = delete;
  Device &operator=(const Device &) = delete;

  bool Call(uint32_t code, const void *in, uint32_t in_len, void *out, uint32_t out_cap, uint32_t *returned);
  // 0, 20023 when the device shares nothing or the call fails, 20027 when
  // the area is smaller than the device claims.
  int32_t MapShared(SharedArea *area);
  bool RegisterEvent(uint32_t number, const DeviceEvent &event);
  void SetTimeout(uint32_t ms);
  void Interrupt();
  // Drops the endpoint; the mapping stays (see the contract above).
  void Close();
  // In a child after fork, alone: DeviceEndpoint::Disown, taking no lock.
  void Disown();

 private:
  std::shared_ptr<DeviceEndpoint> Endpoint();

  std::mutex mu_;  // endpoint_ against close
  std::shared_ptr<DeviceEndpoint> endpoint_;
  std::mutex map_mu_;  // the one mapping
  SharedArea area_;
};

namespace DeviceBus {
int Count(DeviceClass cls);
// 0, 20026 when no such device exists, 20024 when it cannot be opened.
int32_t Open(DeviceClass cls, int index, std::unique_ptr<Device> *out);
void Close(std::unique_ptr<Device> &dev);
}  // namespace DeviceBus

// Installs a provider in place of the device folder (nullptr restores the
// folder); returns the previous one. For tests.
DeviceProvider *DeviceBus_SetProvider(DeviceProvider *provider);

// Device calls made so far by this process (every device, every backend):
// what benchmarks count per request.
uint64_t DeviceBus_CallCount();

// The folder devices are looked for in.
std::string DeviceBus_Folder();
// The socket name of a device in the folder ("pci0", "pcie3", "local0").
std::string DeviceBus_Name(DeviceClass cls, int index);

}  // namespace quelvo
