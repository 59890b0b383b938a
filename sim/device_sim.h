// Simulated devices behind card and local links: a PCI/PCIe card that
// moves frames in chunks through numbered calls, and a local real-time
// controller device that shares a memory area (two rings, callback
// mailboxes) with the library. SimDevices offers them by class and index,
// in-process (installed as the device bus's provider) or to DeviceServer,
// which serves them to other processes.
//
// A device serves every link that opens it at the same time, as a driver
// keeps state per open file: each opening feeds a controller session of its
// own with RTU framing (as the serial front end does), and a local
// device's opening has memory of its own (its rings and mailboxes). What a
// test sets on a device (faults) holds for all its openings.
//
//   qmcsim::SimDevices devices(controller);
//   devices.AddCard(quelvo::DeviceClass::Pci);
//   devices.AddLocal();
//   quelvo::DeviceBus_SetProvider(&devices);
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controller.h"
#include "link/device_bus.h"

namespace qmcsim {

// What a card can be made to do wrong.
struct CardFaults {
  int16_t driver_index = 0;       // reported by the identify call
  uint16_t packet_size = 64;
  bool fail_identify = false;
  int busy_polls = 0;             // status polls answered busy before each chunk
  bool stuck = false;             // busy for ever
  bool fail_write = false;
  bool fail_read = false;         // both read calls fail
};

class SimCard : public std::enable_shared_from_this<SimCard> {
 public:
  SimCard(Controller &c, CardFaults faults) : c_(c), f_(faults) {}
  // A link's view of the card (what opening its device file gives): frames
  // it writes are answered to it alone. Made by std::make_shared only.
  std::unique_ptr<quelvo::DeviceEndpoint> Open();

  void SetFaults(const CardFaults &f);
  // Chunk numbers of every chunk written so far, by any opening, in order.
  std::vector<uint8_t> ChunkNumbers();
  int close_calls() const { return close_calls_.load(); }

 private:
  class Opening;
  CardFaults Faults();
  void NoteChunk(uint8_t number);

  Controller &c_;
  std::mutex mu_;
  CardFaults f_;
  std::vector<uint8_t> numbers_;
  std::atomic<int> close_calls_{0};
};

struct LocalFaults {
  int32_t refuse_error = 0;       // with `refuse`: the error the open reply carries
  bool refuse = false;            // the open reply has device index -1
  bool fail_open_call = false;
  bool fail_kick = false;
  bool fail_prepare = false;
  bool fail_register = false;
  uint32_t area_size = 4096;      // as the open reply claims it
  bool short_memfd = false;       // the memfd is smaller than its claimed size
  int32_t callback_offset = 0;    // the send area's offset the set-up reply gives
  bool hold = false;              // leaves the send ring alone (tests set its indices)
  int64_t info_offset = -1;       // 0 or more: the block offset the HMI and latch calls report
};

class SimLocal : public std::enable_shared_from_this<SimLocal> {
 public:
  static constexpr uint16_t kCallbackId = 16;
  static constexpr uint32_t kHmiWords[4] = {0, 0x11, 0x22, 0x33};  // the first is replaced by the block's offset

  SimLocal(Controller &c, LocalFaults faults = {});
  ~SimLocal();
  // A link's view of the device: memory, rings, events, callbacks and a
  // controller session of its own. Made by std::make_shared only.
  std::unique_ptr<quelvo::DeviceEndpoint> Open();

  // Taken by every opening; once it returns, no drain of a send ring that
  // saw the old faults (a hold just set) is still running.
  void SetFaults(const LocalFaults &f);
  // The memory of the latest opening still open, as the device sees it
  // (null when none is), for tests; the layout is the same in every one.
  uint8_t *memory();
  size_t memory_size() const { return mem_size_; }
  uint32_t area_size() const { return area_; }
  // Offsets of the two rings inside an opening's memory.
  uint32_t send_ring() const { return 0; }
  uint32_t receive_ring() const { return area_ / 2; }
  // Raises the callback bound to `name` (on the latest opening that bound
  // it): fills its channel's receive mailbox, signals the channel's event and
  // waits up to `timeout_ms` for the answer. False when the name is not
  // bound or nobody answered.
  bool RaiseCallback(const std::string &name, int32_t value, const std::string &text, int timeout_ms,
                     int32_t *answer_value = nullptr, std::string *answer_text = nullptr);
  // The channel a bound name raises on the latest opening that bound it, -1 when none.
  int ChannelOf(const std::string &name);
  // Registrations of ring events so far, by every opening.
  int registrations() const { return registrations_.load(); }
  // Registrations of callback channel events so far, by every opening.
  int channel_registrations() const { return channel_registrations_.load(); }
  int close_calls() const { return close_calls_.load(); }

 private:
  class Opening;
  LocalFaults Faults();
  std::vector<std::shared_ptr<Opening>> Live();  // latest first

  Controller &c_;
  const uint32_t area_;
  const size_t mem_size_;
  std::mutex mu_;  // faults, openings
  LocalFaults f_;
  std::vector<std::weak_ptr<Opening>> openings_;
  std::atomic<int> registrations_{0};
  std::atomic<int> channel_registrations_{0};
  std::atomic<int> close_calls_{0};
};

// The devices of one simulator, by class and index.
class SimDevices : public quelvo::DeviceProvider {
 public:
  explicit SimDevices(Controller &c) : c_(c) {}
  std::shared_ptr<SimCard> AddCard(quelvo::DeviceClass cls, CardFaults faults = {});
  std::shared_ptr<SimLocal> AddLocal(int index = 0, LocalFaults faults = {});
  int Count(quelvo::DeviceClass cls) override;
  // A new opening of the device (null when absent): in-process links and
  // DeviceServer's connections each get one.
  std::unique_ptr<quelvo::DeviceEndpoint> Open(quelvo::DeviceClass cls, int index) override;
  std::vector<std::pair<quelvo::DeviceClass, int>> List();

 private:
  Controller &c_;
  std::mutex mu_;
  std::vector<std::shared_ptr<SimCard>> pci_, pcie_;
  std::shared_ptr<SimLocal> local_[quelvo::kDeviceMaxLocal];
};

}  // namespace qmcsim
