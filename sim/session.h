// One connection to the simulated controller: its framing, its command
// channel (buffer, reply text), its push subscriptions. A front end feeds
// the received bytes in; replies and pushes leave through the write
// function given to Controller::OpenSession.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "controller.h"
#include "cycle_list.h"
#include "fault.h"
#include "file_store.h"
#include "wire.h"

namespace qmcsim {

// One cycle-upload channel of a session (request 427).
struct CycleChannel {
  struct Item : CycleItem {
    bool global = false;  // a named global, read without an index
  };
  bool active = false;
  uint8_t number = 0;
  int period_ms = 0;
  std::vector<Item> items;
  std::chrono::steady_clock::time_point next{};
};

class Session {
 public:
  using Clock = std::chrono::steady_clock;
  Session(Controller &controller, int id, Framing framing, std::function<bool(const uint8_t *, size_t)> write,
          std::function<void()> close);
  ~Session();  // frees the named locks the link held

  int id() const { return id_; }
  Framing framing() const { return framing_; }

  // Received bytes; complete requests are answered before it returns.
  void Feed(const uint8_t *bytes, size_t n);
  // True once a fault closed the connection or its stream could not be read.
  bool Closed() const { return closed_.load(); }
  // Ends fault delays at once; nothing is written afterwards.
  void Stop();

  // A pushed packet (function 73): ReplyPacket layout with the sub-type in
  // the code field and `value` in the status field.
  void Push(uint16_t subtype, int32_t value, const std::vector<uint8_t> &data);
  void PushWithSequence(uint16_t subtype, uint16_t sequence, int32_t value, const std::vector<uint8_t> &data);
  bool AutoUp() const { return autoup_.load(); }
  void SetAutoUp(bool on);

  // Time-driven output (delayed replies, periodic 400 packets, cycle-upload
  // blocks); returns when it wants to be called again.
  Clock::time_point Tick(Clock::time_point now);
  // Called when new time-driven output is scheduled, so that the front end
  // calls Tick() in time (set before the first Feed).
  void SetWake(std::function<void()> wake) { wake_ = std::move(wake); }

  // Cycle upload (request 427/428).
  CommandReply CycleEnable(const std::vector<uint8_t> &args);
  CommandReply CycleForce(const std::vector<uint8_t> &args);

 private:
  void Handle(Frame &frame, Clock::time_point arrived);  // keeps the frame's bytes in the log
  uint64_t Log(Frame &frame, Clock::time_point arrived, uint16_t code, uint16_t sequence);
  CommandReply Command(const CommandRequest &req);
  CommandReply CommandText(const std::vector<uint8_t> &args);
  CommandReply FreeSpace();
  CommandReply ReplyPiece();
  CommandReply Direct(const std::vector<uint8_t> &args);
  CommandReply Transfer(const CommandRequest &req);
  void RunBufferedLines();
  void AddOutput(const std::string &text);
  bool Busy() const;
  // The reply to `request` as built in reply_ (its function and packet).
  void Send(const Frame &request, int code, uint64_t log_id);
  bool ShapeReply(const Fault &fault, uint8_t request_function, Frame &f);
  bool WriteFaulty(const Fault &fault, const Frame &f, std::vector<uint8_t> bytes,
                   const std::vector<uint8_t> &previous);
  bool Write(const std::vector<uint8_t> &bytes);  // caller holds write_mu_
  // The log's mark that the reply to log_id went out (write_mu_ held).
  void MarkReplied(uint64_t log_id);
  void Unmark(uint64_t log_id);
  bool Pause(int ms);                             // false when stopped
  void CloseNow();
  std::vector<uint8_t> PushFrame(uint16_t subtype, uint16_t sequence, int32_t value,
                                 const std::vector<uint8_t> &data) const;
  std::vector<uint8_t> BlockData(const CycleChannel &ch) const;  // channel byte, then the values

  Controller &c_;
  const int id_;
  const Framing framing_;
  const bool logging_;  // the controller keeps a request log
  FrameReader reader_;
  std::vector<Frame> frames_;  // what one Feed cut out (the feeding thread's)
  std::function<bool(const uint8_t *, size_t)> write_;
  std::function<void()> close_;
  std::function<void()> wake_;

  // The reply being sent and its bytes on the wire: built in place, so a
  // request costs no allocation for them (the feeding thread's).
  Frame reply_;
  std::vector<uint8_t> wire_;
  std::mutex write_mu_;  // one frame at a time on the wire
  std::vector<uint8_t> last_reply_;
  struct Delayed {
    Clock::time_point due;
    std::vector<uint8_t> bytes;
    uint64_t log_id;
  };
  std::vector<Delayed> delayed_;  // replies held back by a delay fault (write_mu_)

  std::mutex stop_mu_;
  std::condition_variable stop_cv_;
  std::atomic<bool> stopped_{false};
  std::atomic<bool> closed_{false};

  // Command channel: only the feeding thread touches it.
  std::string buffer_;  // text not yet executed
  std::string output_;  // reply text not yet read, at most kMaxOutput bytes
  static constexpr size_t kMaxOutput = 65536;
  Clock::time_point busy_until_{};

  std::atomic<bool> autoup_{false};
  std::mutex tick_mu_;  // push schedule and cycle channels
  Clock::time_point next_autoup_{};
  int32_t autoup_count_ = 0;
  CycleChannel cycle_[4];
  TransferDesk desk_;  // the bulk transfer of this connection (feeding thread only)
  std::string archive_name_;  // controller name of the archive download in progress (feeding thread only)
};

}  // namespace qmcsim
