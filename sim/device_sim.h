// Simulated devices behind card and local links: a PCI/PCIe card that
// moves frames in chunks through numbered calls, and a local real-time
// controller device that shares a memory area (two rings, callback
// mailboxes) with the library. Both feed one controller session with RTU
// framing, as the serial front end does. SimDevices offers them by class
// and index, in-process (installed as the device bus's provider) or to
// DeviceServer, which serves them to other processes.
//
//   qmcsim::SimDevices devices(controller);
//   devices.AddCard(quelvo::DeviceClass::Pci);
//   devices.AddLocal();
//   quelvo::DeviceBus_SetProvider(&devices);
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller.h"
#include "link/device_bus.h"
#include "session.h"
#include "ticker.h"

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

class SimCard : public quelvo::DeviceEndpoint {
 public:
  SimCard(Controller &c, CardFaults faults);
  ~SimCard() override;
  bool Call(uint32_t code, const uint8_t *in, uint32_t in_len, uint8_t *out, uint32_t out_cap,
            uint32_t *returned) override;
  int ShareArea(uint64_t *) override { return -1; }
  bool RegisterEvent(uint32_t, int) override { return false; }

  void SetFaults(const CardFaults &f);
  // Chunk numbers of every chunk written so far, in order.
  std::vector<uint8_t> ChunkNumbers();
  // Reply bytes queued as `chunks` chunks at once: the next read takes them in order.
  void QueueReply(const std::vector<uint8_t> &frame_bytes);
  Session &session() { return *session_; }
  int close_calls() const { return close_calls_.load(); }

 private:
  bool Chunk(std::deque<uint8_t> &queue, uint8_t *out, uint32_t out_cap, uint32_t *returned);
  void Write(const uint8_t *in, uint32_t len);

  Controller &c_;
  std::mutex mu_;
  CardFaults f_;
  int busy_left_ = 0;
  std::vector<uint8_t> numbers_;
  std::vector<uint8_t> frame_;  // chunks being reassembled
  uint8_t next_number_ = 1;
  std::deque<uint8_t> replies_, pushes_;
  std::atomic<int> close_calls_{0};
  std::shared_ptr<Session> session_;
  Ticker ticker_;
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

class SimLocal : public quelvo::DeviceEndpoint {
 public:
  static constexpr uint16_t kCallbackId = 16;
  static constexpr uint32_t kHmiWords[4] = {0, 0x11, 0x22, 0x33};  // the first is replaced by the block's offset

  SimLocal(Controller &c, LocalFaults faults = {});
  ~SimLocal() override;
  bool Call(uint32_t code, const uint8_t *in, uint32_t in_len, uint8_t *out, uint32_t out_cap,
            uint32_t *returned) override;
  int ShareArea(uint64_t *size) override;
  bool RegisterEvent(uint32_t number, int event_fd) override;

  void SetFaults(const LocalFaults &f);
  // The device's own view of the shared memory, for tests.
  uint8_t *memory() { return mem_; }
  size_t memory_size() const { return mem_size_; }
  uint32_t area_size() const { return area_; }
  // Offsets of the two rings inside the memory.
  uint32_t send_ring() const { return 0; }
  uint32_t receive_ring() const { return area_ / 2; }
  // Raises the callback bound to `name`: fills its channel's receive
  // mailbox, signals the channel's event and waits up to `timeout_ms` for the
  // answer. False when the name is not bound or nobody answered.
  bool RaiseCallback(const std::string &name, int32_t value, const std::string &text, int timeout_ms,
                     int32_t *answer_value = nullptr, std::string *answer_text = nullptr);
  // RaiseCallback on the device's own thread, answer ignored: what a
  // direct command naming a bound callback does, so that the caller's
  // device call returns while the program answers.
  void RaiseLater(const std::string &name, int32_t value, const std::string &text);
  // The channel a bound name raises, -1 when none.
  int ChannelOf(const std::string &name);
  // Registrations of the ring event so far.
  int registrations() const { return registrations_.load(); }
  // Registrations of callback channel events so far.
  int channel_registrations() const { return channel_registrations_.load(); }
  int close_calls() const { return close_calls_.load(); }
  Session &session() { return *session_; }

 private:
  void Drain();
  bool WriteRing(const uint8_t *p, size_t n);
  void Signal(uint32_t number);
  void DrainLoop();
  CommandReply Setup(const CommandRequest &req);
  CommandReply AddCommand(const CommandRequest &req);

  Controller &c_;
  std::mutex mu_;  // faults, callback table
  LocalFaults f_;
  uint32_t area_ = 0;
  int memfd_ = -1;
  uint8_t *mem_ = nullptr;
  size_t mem_size_ = 0;
  std::mutex drain_mu_;  // one reader of the send ring
  std::mutex write_mu_;  // one writer of the receive ring
  std::mutex events_mu_;
  std::map<uint32_t, int> events_;  // number -> our duplicate of the library's eventfd
  std::atomic<bool> ring_owed_{false};  // the ring was written while no event was registered for it
  std::atomic<int> registrations_{0};
  std::atomic<int> channel_registrations_{0};
  std::atomic<int> close_calls_{0};
  int channels_ = 0;
  std::map<std::string, int> bound_;  // upper-case name -> channel
  uint32_t message_id_ = 0;
  std::shared_ptr<Session> session_;
  Ticker ticker_;
  std::mutex loop_mu_;
  std::condition_variable loop_cv_;
  bool stopping_ = false;
  std::deque<std::pair<std::string, std::string>> raises_;  // name, text (loop_mu_)
  std::thread drainer_;
};

// The devices of one simulator, by class and index.
class SimDevices : public quelvo::DeviceProvider {
 public:
  explicit SimDevices(Controller &c) : c_(c) {}
  std::shared_ptr<SimCard> AddCard(quelvo::DeviceClass cls, CardFaults faults = {});
  std::shared_ptr<SimLocal> AddLocal(int index = 0, LocalFaults faults = {});
  int Count(quelvo::DeviceClass cls) override;
  std::unique_ptr<quelvo::DeviceEndpoint> Open(quelvo::DeviceClass cls, int index) override;
  // The device itself (null when absent), for DeviceServer.
  std::shared_ptr<quelvo::DeviceEndpoint> Find(quelvo::DeviceClass cls, int index);
  std::vector<std::pair<quelvo::DeviceClass, int>> List();

 private:
  Controller &c_;
  std::mutex mu_;
  std::vector<std::shared_ptr<SimCard>> pci_, pcie_;
  std::shared_ptr<SimLocal> local_[quelvo::kDeviceMaxLocal];
};

}  // namespace qmcsim
