#include "device_sim.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>

#include "session.h"
#include "ticker.h"

namespace qmcsim {
namespace {

// The device side's own reading of the card and ring layouts.
constexpr uint32_t kOpCard = 0xFF;  // the operation part of a card's code
constexpr uint32_t kIdentify = 0x04, kClose = 0x08, kWrite = 0x0C, kStatus = 0x10, kReadReply = 0x14,
                   kReadPushed = 0x18;
constexpr uint32_t kCodeBase = 0x48000;
constexpr uint8_t kBusy = 0x55;
constexpr uint32_t kRingData = 2040;
constexpr uint32_t kFull = 0xAA55AA55u;
constexpr uint32_t kCancelled = 0xDEAD0000u;  // a raise's answer flag once its opening closes
constexpr int kChannels = 8;

void Put32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Load(const uint8_t *p) { return __atomic_load_n(reinterpret_cast<const uint32_t *>(p), __ATOMIC_ACQUIRE); }
void Store(uint8_t *p, uint32_t v) { __atomic_store_n(reinterpret_cast<uint32_t *>(p), v, __ATOMIC_RELEASE); }

uint32_t RingFree(uint32_t w, uint32_t r) { return w < r ? r - w - 2 : r - w + kRingData - 2; }

std::string Upper(std::string s) {
  for (char &ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// Set while this thread answers a call that processes the send ring (kick,
// prepare): the caller reads the receive ring itself once the call returns,
// so what the answer writes there wakes nobody.
thread_local bool t_caller_reads = false;

// The local device's opening whose session this thread is feeding:
// requests 160 and 161 set up that opening's callbacks.
thread_local void *t_draining = nullptr;

class CallerReads {
 public:
  CallerReads() { t_caller_reads = true; }
  ~CallerReads() { t_caller_reads = false; }
  CallerReads(const CallerReads &) = delete;
  CallerReads &operator=(const CallerReads &) = delete;
};

// The in-process face of an opening: the link's endpoint while it lives,
// the opening stopped when the link lets go of it. The device's test
// accessors may keep the opening itself a little longer.
template <typename T>
class Endpoint : public quelvo::DeviceEndpoint {
 public:
  explicit Endpoint(std::shared_ptr<T> o) : o_(std::move(o)) {}
  ~Endpoint() override { o_->Stop(); }
  bool Call(uint32_t code, const uint8_t *in, uint32_t in_len, uint8_t *out, uint32_t out_cap,
            uint32_t *returned) override {
    return o_->Call(code, in, in_len, out, out_cap, returned);
  }
  int ShareArea(uint64_t *size) override { return o_->ShareArea(size); }
  bool RegisterEvent(uint32_t number, int fd) override { return o_->RegisterEvent(number, fd); }

 private:
  std::shared_ptr<T> o_;
};

}  // namespace

// ---- card ----------------------------------------------------------------

// One opening of a card: its own session, the chunks of its frame being
// reassembled, its replies and pushes waiting to be read, its busy count.
class SimCard::Opening {
 public:
  explicit Opening(std::shared_ptr<SimCard> card);
  void Stop();
  bool Call(uint32_t code, const uint8_t *in, uint32_t in_len, uint8_t *out, uint32_t out_cap, uint32_t *returned);
  int ShareArea(uint64_t *) { return -1; }
  bool RegisterEvent(uint32_t, int) { return false; }

 private:
  bool Chunk(std::deque<uint8_t> &queue, uint16_t packet, uint8_t *out, uint32_t out_cap, uint32_t *returned);
  void Write(const uint8_t *in, uint32_t len);

  const std::shared_ptr<SimCard> card_;
  std::mutex mu_;  // the queues and the busy count
  int busy_left_ = 0;
  std::deque<uint8_t> replies_, pushes_;
  std::mutex feed_mu_;  // one frame reassembled and answered at a time
  std::vector<uint8_t> frame_;
  uint8_t next_number_ = 1;
  std::shared_ptr<Session> session_;
  Ticker ticker_;
};

SimCard::Opening::Opening(std::shared_ptr<SimCard> card)
    : card_(std::move(card)), ticker_([this] { return std::vector<std::shared_ptr<Session>>{session_}; }) {
  session_ = card_->c_.OpenSession(
      Framing::kRtu,
      [this](const uint8_t *p, size_t n) {
        std::lock_guard<std::mutex> lock(mu_);
        auto &q = n >= 2 && p[1] == kFnPush ? pushes_ : replies_;
        q.insert(q.end(), p, p + n);
        return true;
      },
      [] {});
  session_->SetWake([this] { ticker_.Nudge(); });
  ticker_.Start();
}

void SimCard::Opening::Stop() {
  session_->Stop();
  ticker_.Stop();
}

bool SimCard::Opening::Chunk(std::deque<uint8_t> &q, uint16_t packet, uint8_t *out, uint32_t out_cap,
                             uint32_t *returned) {
  const uint32_t room = std::min<uint32_t>(out_cap, packet);
  if (room < 4) return false;
  std::lock_guard<std::mutex> lock(mu_);
  if (q.empty()) {
    std::memset(out, 0, 4);
    *returned = 4;
    return true;
  }
  const uint32_t n = std::min<uint32_t>(room - 4, static_cast<uint32_t>(q.size()));
  std::copy(q.begin(), q.begin() + n, out + 4);
  q.erase(q.begin(), q.begin() + n);
  out[0] = 0xAA;
  out[1] = q.empty() ? 0 : 1;
  out[2] = static_cast<uint8_t>(n);
  out[3] = static_cast<uint8_t>(n >> 8);
  *returned = n + 4;
  return true;
}

void SimCard::Opening::Write(const uint8_t *in, uint32_t len) {
  if (len < 4 || in[0] != kBusy) return;
  const uint32_t n = std::min<uint32_t>(Le16(in + 2), len - 4);
  const uint8_t number = in[1];
  card_->NoteChunk(number);
  std::lock_guard<std::mutex> lock(feed_mu_);
  if (number == 0) {
    frame_.assign(in + 4, in + 4 + n);
  } else if (number == 0xFF || number == next_number_) {
    frame_.insert(frame_.end(), in + 4, in + 4 + n);
    next_number_ = static_cast<uint8_t>(number + 1);
    if (number != 0xFF) return;
  } else {
    frame_.clear();  // out of order: the frame is lost, as on a real card
    next_number_ = 1;
    return;
  }
  next_number_ = 1;
  std::vector<uint8_t> frame;
  frame.swap(frame_);
  session_->Feed(frame.data(), frame.size());  // answers go straight into the reply queue
}

bool SimCard::Opening::Call(uint32_t code, const uint8_t *in, uint32_t in_len, uint8_t *out, uint32_t out_cap,
                            uint32_t *returned) {
  const CardFaults f = card_->Faults();
  *returned = 0;
  if (code == kCodeBase + kIdentify) {
    if (f.fail_identify || out_cap < 4) return false;
    out[0] = static_cast<uint8_t>(f.driver_index);
    out[1] = static_cast<uint8_t>(static_cast<uint16_t>(f.driver_index) >> 8);
    out[2] = static_cast<uint8_t>(f.packet_size);
    out[3] = static_cast<uint8_t>(f.packet_size >> 8);
    *returned = 4;
    return true;
  }
  // A card's own calls carry its driver index.
  const uint32_t op = code & kOpCard;
  const uint32_t expected = (static_cast<uint32_t>(static_cast<uint16_t>(f.driver_index)) << 8) | (kCodeBase + op);
  if (code != expected) return false;
  switch (op) {
    case kClose:
      card_->close_calls_.fetch_add(1);
      return true;
    case kStatus: {
      if (out_cap < 4) return false;
      std::memset(out, 0, 4);
      std::lock_guard<std::mutex> lock(mu_);
      if (f.stuck || busy_left_ > 0) {
        out[0] = kBusy;
        if (busy_left_ > 0) --busy_left_;
      }
      *returned = 4;
      return true;
    }
    case kWrite: {
      if (f.fail_write) return false;
      Write(in, in_len);
      std::lock_guard<std::mutex> lock(mu_);
      busy_left_ = f.busy_polls;
      return true;
    }
    case kReadReply:
      return !f.fail_read && Chunk(replies_, f.packet_size, out, out_cap, returned);
    case kReadPushed:
      return !f.fail_read && Chunk(pushes_, f.packet_size, out, out_cap, returned);
    default:
      return false;
  }
}

std::unique_ptr<quelvo::DeviceEndpoint> SimCard::Open() {
  return std::make_unique<Endpoint<Opening>>(std::make_shared<Opening>(shared_from_this()));
}

CardFaults SimCard::Faults() {
  std::lock_guard<std::mutex> lock(mu_);
  return f_;
}

void SimCard::SetFaults(const CardFaults &f) {
  std::lock_guard<std::mutex> lock(mu_);
  f_ = f;
}

void SimCard::NoteChunk(uint8_t number) {
  std::lock_guard<std::mutex> lock(mu_);
  numbers_.push_back(number);
}

std::vector<uint8_t> SimCard::ChunkNumbers() {
  std::lock_guard<std::mutex> lock(mu_);
  return numbers_;
}

// ---- local device ----------------------------------------------------------

// One opening of the local device: a memory of its own (the two rings,
// eight callback channel areas, one more for the HMI and latch blocks), its
// registered events, its callback table and its session. It drains its send
// ring on a kick, a prepare or its own 5 ms look, and raises callbacks on
// its own thread.
class SimLocal::Opening {
 public:
  explicit Opening(std::shared_ptr<SimLocal> device);
  ~Opening();
  // Ends a raise waiting for its answer, joins the threads, stops the
  // session; the memory stays until the opening is freed.
  void Stop();
  bool Call(uint32_t code, const uint8_t *in, uint32_t in_len, uint8_t *out, uint32_t out_cap, uint32_t *returned);
  int ShareArea(uint64_t *size);
  bool RegisterEvent(uint32_t number, int event_fd);

  uint8_t *memory() const { return mem_; }
  bool RaiseCallback(const std::string &name, int32_t value, const std::string &text, int timeout_ms,
                     int32_t *answer_value, std::string *answer_text);
  int ChannelOf(const std::string &name);
  // Requests 160 and 161 of this opening's session.
  CommandReply Setup(const CommandRequest &req);
  CommandReply AddCommand(const CommandRequest &req);
  // Taken by a drain while it runs (SetFaults waits for it).
  std::mutex &drain_mutex() { return drain_mu_; }

 private:
  void Drain();
  bool WriteRing(const uint8_t *p, size_t n);
  void Signal(uint32_t number);
  void DrainLoop();
  void RaiseLater(const std::string &name, const std::string &text);

  const std::shared_ptr<SimLocal> dev_;
  const uint32_t area_;
  int memfd_ = -1;
  uint8_t *mem_ = nullptr;
  std::mutex drain_mu_;  // one reader of the send ring
  std::mutex write_mu_;  // one writer of the receive ring
  std::mutex events_mu_;
  std::map<uint32_t, int> events_;  // number -> our duplicate of the library's eventfd
  std::atomic<bool> ring_owed_{false};  // the ring was written while no event was registered for it
  std::mutex mu_;  // callback table
  int channels_ = 0;
  std::map<std::string, int> bound_;  // upper-case name -> channel
  uint32_t message_id_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<uint8_t *> raising_[kChannels] = {};  // the answer flag a raise waits on, by channel
  std::shared_ptr<Session> session_;
  Ticker ticker_;
  std::mutex loop_mu_;
  std::condition_variable loop_cv_;
  bool loop_stop_ = false;
  std::deque<std::pair<std::string, std::string>> raises_;  // name, text (loop_mu_)
  std::thread drainer_;
};

SimLocal::Opening::Opening(std::shared_ptr<SimLocal> device)
    : dev_(std::move(device)),
      area_(dev_->area_),
      ticker_([this] { return std::vector<std::shared_ptr<Session>>{session_}; }) {
  memfd_ = ::memfd_create("qmcsim-local", MFD_CLOEXEC);
  if (memfd_ >= 0 && ::ftruncate(memfd_, static_cast<off_t>(dev_->mem_size_)) == 0) {
    void *m = ::mmap(nullptr, dev_->mem_size_, PROT_READ | PROT_WRITE, MAP_SHARED, memfd_, 0);
    if (m != MAP_FAILED) mem_ = static_cast<uint8_t *>(m);
  }
  session_ = dev_->c_.OpenSession(
      Framing::kRtu, [this](const uint8_t *p, size_t n) { return WriteRing(p, n); }, [] {});
  session_->SetWake([this] { ticker_.Nudge(); });
  ticker_.Start();
  drainer_ = std::thread([this] { DrainLoop(); });
}

SimLocal::Opening::~Opening() {
  Stop();
  for (auto &e : events_) ::close(e.second);
  if (mem_) ::munmap(mem_, dev_->mem_size_);
  if (memfd_ >= 0) ::close(memfd_);
}

void SimLocal::Opening::Stop() {
  stopping_.store(true);
  // A raise waiting for the program's answer gives up now: its flag moves
  // off the value it sleeps on (unless the answer is there), which wakes it.
  for (auto &raising : raising_) {
    uint8_t *flag = raising.load();
    if (!flag) continue;
    uint32_t v = Load(flag);
    while (v != kFull && !__atomic_compare_exchange_n(reinterpret_cast<uint32_t *>(flag), &v, kCancelled, false,
                                                      __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
    }
    quelvo::DeviceShared_Wake(reinterpret_cast<uint32_t *>(flag));
  }
  {
    std::lock_guard<std::mutex> lock(loop_mu_);
    loop_stop_ = true;
  }
  loop_cv_.notify_all();
  if (drainer_.joinable()) drainer_.join();
  session_->Stop();
  ticker_.Stop();
}

int SimLocal::Opening::ShareArea(uint64_t *size) {
  if (memfd_ < 0 || !mem_) return -1;
  *size = dev_->Faults().short_memfd ? dev_->mem_size_ * 2 : dev_->mem_size_;
  return ::fcntl(memfd_, F_DUPFD_CLOEXEC, 0);
}

bool SimLocal::Opening::RegisterEvent(uint32_t number, int event_fd) {
  if (dev_->Faults().fail_register) return false;
  const int copy = ::fcntl(event_fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return false;
  std::lock_guard<std::mutex> lock(events_mu_);
  auto it = events_.find(number);
  if (it != events_.end()) ::close(it->second);
  events_[number] = copy;
  dev_->registrations_.fetch_add(1);
  if (number != 0) dev_->channel_registrations_.fetch_add(1);
  // A write nobody could be told of is told now. (Bytes a caller reads
  // itself are not: they would wake a reader whose registration just
  // happened to fall between the write and the caller's read.)
  const uint8_t *ring = mem_ + dev_->receive_ring();
  if (number == 0 && ring_owed_.exchange(false) && Load(ring) != Load(ring + 4)) {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t k = ::write(copy, &one, sizeof one);
  }
  return true;
}

void SimLocal::Opening::Signal(uint32_t number) {
  std::lock_guard<std::mutex> lock(events_mu_);
  auto it = events_.find(number);
  if (it == events_.end()) {
    if (number == 0) ring_owed_.store(true);  // told at the registration
    return;
  }
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t k = ::write(it->second, &one, sizeof one);
}

void SimLocal::Opening::Drain() {
  std::lock_guard<std::mutex> lock(drain_mu_);
  if (dev_->Faults().hold) return;
  uint8_t *ring = mem_ + dev_->send_ring();
  const uint32_t w = Load(ring), r = Load(ring + 4);
  if (w >= kRingData || r >= kRingData || w == r) return;
  const uint8_t *data = ring + 8;
  std::vector<uint8_t> bytes;
  if (w > r) {
    bytes.assign(data + r, data + w);
  } else {
    bytes.assign(data + r, data + kRingData);
    bytes.insert(bytes.end(), data, data + w);
  }
  Store(ring + 4, w);
  t_draining = this;
  session_->Feed(bytes.data(), bytes.size());  // answers go straight into the receive ring
  t_draining = nullptr;
}

// The reply keeps the two-byte gap; a library that does not read for two
// seconds loses what did not fit, as a full driver buffer would.
bool SimLocal::Opening::WriteRing(const uint8_t *p, size_t n) {
  std::lock_guard<std::mutex> lock(write_mu_);
  uint8_t *ring = mem_ + dev_->receive_ring();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    const uint32_t w = Load(ring), r = Load(ring + 4);
    if (w >= kRingData || r >= kRingData) return true;  // a test corrupted it on purpose
    if (RingFree(w, r) >= n) break;
    if (stopping_.load()) return false;
    if (std::chrono::steady_clock::now() > end) return true;
    Signal(0);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const uint32_t w = Load(ring);
  uint8_t *data = ring + 8;
  const size_t first = std::min<size_t>(n, kRingData - w);
  std::memcpy(data + w, p, first);
  std::memcpy(data, p + first, n - first);
  Store(ring, static_cast<uint32_t>((w + n) % kRingData));
  if (!t_caller_reads) Signal(0);
  return true;
}

// Drains the send ring now and then, and raises what RaiseLater queued.
void SimLocal::Opening::DrainLoop() {
  std::unique_lock<std::mutex> lock(loop_mu_);
  while (!loop_stop_) {
    std::deque<std::pair<std::string, std::string>> raises;
    raises.swap(raises_);
    lock.unlock();
    Drain();
    for (const auto &r : raises) RaiseCallback(r.first, 1, r.second, 10000, nullptr, nullptr);
    lock.lock();
    loop_cv_.wait_for(lock, std::chrono::milliseconds(5), [this] { return loop_stop_ || !raises_.empty(); });
  }
}

// RaiseCallback on the opening's own thread, answer ignored: what a direct
// command naming a bound callback does, so that the caller's device call
// returns while the program answers.
void SimLocal::Opening::RaiseLater(const std::string &name, const std::string &text) {
  {
    std::lock_guard<std::mutex> lock(loop_mu_);
    raises_.emplace_back(name, text);
  }
  loop_cv_.notify_all();
}

CommandReply SimLocal::Opening::Setup(const CommandRequest &req) {
  CommandReply reply;
  const int32_t callback_offset = dev_->Faults().callback_offset;
  std::lock_guard<std::mutex> lock(mu_);
  channels_ = req.args.size() >= 2 ? Le16(req.args.data()) : 0;
  if (channels_ < 1 || channels_ > kChannels) {
    reply.status = kStatusParamRange;
    return reply;
  }
  PutLe16(reply.data, kCallbackId);
  PutLe16(reply.data, 0);
  PutLe32(reply.data, static_cast<uint32_t>(callback_offset));
  return reply;
}

CommandReply SimLocal::Opening::AddCommand(const CommandRequest &req) {
  CommandReply reply;
  if (req.args.size() < 40 || Le16(req.args.data()) != kCallbackId) {
    reply.status = kStatusParamRange;
    return reply;
  }
  std::string name(reinterpret_cast<const char *>(req.args.data() + 8), 32);
  name.resize(std::strlen(name.c_str()));
  const int channel = static_cast<int16_t>(Le16(req.args.data() + 2));
  std::lock_guard<std::mutex> lock(mu_);
  if (channel < 0 || channel >= channels_) {
    reply.status = kStatusParamRange;
    return reply;
  }
  bound_[name] = channel;
  return reply;
}

int SimLocal::Opening::ChannelOf(const std::string &name) {
  const std::string upper = Upper(name);
  std::lock_guard<std::mutex> lock(mu_);
  auto it = bound_.find(upper);
  return it == bound_.end() ? -1 : it->second;
}

bool SimLocal::Opening::RaiseCallback(const std::string &name, int32_t value, const std::string &text, int timeout_ms,
                                      int32_t *answer_value, std::string *answer_text) {
  const int channel = ChannelOf(name);
  if (channel < 0 || !mem_) return false;
  const int32_t callback_offset = dev_->Faults().callback_offset;
  uint32_t id;
  {
    std::lock_guard<std::mutex> lock(mu_);
    id = ++message_id_;
  }
  const uint32_t offset = area_ + static_cast<uint32_t>(callback_offset) + static_cast<uint32_t>(channel) * area_;
  uint8_t *send = mem_ + offset, *receive = send + area_ / 2;
  Store(send, 0);
  // Published before stopping_ is looked at, as Stop() sets stopping_
  // before it looks here: one of the two sees the other.
  raising_[channel].store(send);
  struct Done {
    std::atomic<uint8_t *> &raising;
    ~Done() { raising.store(nullptr); }
  } done{raising_[channel]};
  if (stopping_.load()) return false;
  const size_t len = std::min<size_t>(text.size(), area_ / 2 - 17);
  Put32(receive + 4, id);
  Put32(receive + 8, static_cast<uint32_t>(value));
  Put32(receive + 12, static_cast<uint32_t>(len));
  std::memcpy(receive + 16, text.data(), len);
  receive[16 + len] = 0;
  Store(receive, kFull);
  Signal(kCallbackId + static_cast<uint32_t>(channel));
  // The program wakes us when it flags its answer.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (uint32_t flag; (flag = Load(send)) != kFull;) {
    if (stopping_.load() || std::chrono::steady_clock::now() >= end) return false;
    quelvo::DeviceShared_Wait(reinterpret_cast<const uint32_t *>(send), flag, end);
  }
  if (Le32(send + 4) != id) return false;
  if (answer_value) *answer_value = static_cast<int32_t>(Le32(send + 8));
  if (answer_text) {
    const uint32_t n = std::min<uint32_t>(Le32(send + 12), area_ / 2 - 17);
    answer_text->assign(reinterpret_cast<const char *>(send + 16), n);
  }
  return true;
}

bool SimLocal::Opening::Call(uint32_t code, const uint8_t *in, uint32_t in_len, uint8_t *out, uint32_t out_cap,
                             uint32_t *returned) {
  const LocalFaults f = dev_->Faults();
  *returned = 0;
  if (!mem_) return false;
  auto answer = [&](const std::vector<uint8_t> &bytes) {
    if (bytes.size() > out_cap) return false;
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    *returned = static_cast<uint32_t>(bytes.size());
    return true;
  };
  std::vector<uint8_t> reply;
  switch (code) {
    case kCodeBase + 0x04: {  // open
      if (f.fail_open_call) return false;
      PutLe32(reply, f.refuse ? 0xFFFFFFFFu : 0);
      PutLe32(reply, f.area_size);
      PutLe32(reply, dev_->send_ring());
      PutLe32(reply, 0);
      PutLe32(reply, area_);  // the callback mailboxes follow the ring area
      PutLe32(reply, 0);
      PutLe32(reply, static_cast<uint32_t>(f.refuse_error));
      PutLe32(reply, 0);
      return answer(reply);
    }
    case kCodeBase + 0x08:
      dev_->close_calls_.fetch_add(1);
      PutLe32(reply, 0);
      return answer(reply);
    case kCodeBase + 0x10: {  // kick
      if (f.fail_kick) return false;
      CallerReads reads;
      Drain();
      reply.assign(8, 0);
      return answer(reply);
    }
    case kCodeBase + 0x40: {  // prepare
      if (f.fail_prepare) return false;
      CallerReads reads;
      Drain();
      return true;
    }
    case kCodeBase + 0x28: {  // direct command
      if (!in_len) return false;
      const std::string line(reinterpret_cast<const char *>(in), strnlen(reinterpret_cast<const char *>(in), in_len));
      std::string text;
      if (ChannelOf(line) >= 0) {
        RaiseLater(line, "raised by " + line);
        text = "raised";
      } else {
        uint32_t status = 0;
        text = dev_->c_.RunLine(line, &status);
      }
      reply.assign(text.begin(), text.end());
      reply.push_back(0);
      return answer(reply);
    }
    case kCodeBase + 0x50:
    case kCodeBase + 0x54: {
      if (in_len < 16) return false;
      const uint32_t block = f.info_offset >= 0 ? static_cast<uint32_t>(f.info_offset)
                                                : area_ * (1 + kChannels) + (code == kCodeBase + 0x54 ? 256 : 0) - area_;
      PutLe32(reply, block);
      for (int i = 1; i < 4; ++i) PutLe32(reply, kHmiWords[i] + Le32(in));
      return answer(reply);
    }
    case kCodeBase + 0x58:
      if (in_len < 8) return false;
      PutLe32(reply, Le32(in) ^ 0xFFu);
      PutLe32(reply, Le32(in + 4) ^ 0xFF00u);
      return answer(reply);
    case kCodeBase + 0x60: {  // registers, from the core's register image
      if (in_len < 16) return false;
      const uint32_t bits = Le32(in + 4), start = Le32(in + 8), count = Le32(in + 12);
      const uint64_t bytes = static_cast<uint64_t>(bits) * count / 8;
      if (bytes > 2048) return false;
      for (uint64_t i = 0; i < bytes; ++i) {
        if (bits == 1) {
          uint8_t b = 0;
          for (int k = 0; k < 8; ++k) b |= static_cast<uint8_t>(dev_->c_.Coil(start + i * 8 + k)) << k;
          reply.push_back(b);
        } else {
          const uint16_t word = dev_->c_.Register(start + i / 2);
          reply.push_back(static_cast<uint8_t>(i % 2 ? word >> 8 : word));
        }
      }
      return answer(reply);
    }
    default:
      return false;
  }
}

SimLocal::SimLocal(Controller &c, LocalFaults faults)
    : c_(c),
      area_(std::max<uint32_t>(faults.area_size, 64)),
      // The ring area, eight channel areas, one more for the HMI and latch blocks.
      mem_size_(static_cast<size_t>(area_) * (2 + kChannels)),
      f_(faults) {
  // The callback set-up requests reach the opening whose session is fed.
  auto serving = [](CommandReply (Opening::*fn)(const CommandRequest &)) {
    return [fn](const CommandRequest &r) {
      auto *o = static_cast<Opening *>(t_draining);
      return o ? (o->*fn)(r) : CommandReply{true, kStatusUnknownRequest, {}};
    };
  };
  c_.SetHandler(160, serving(&Opening::Setup));
  c_.SetHandler(161, serving(&Opening::AddCommand));
  c_.SetHandler(162, [](const CommandRequest &) { return CommandReply{}; });
  c_.SetHandler(163, [](const CommandRequest &) { return CommandReply{}; });
}

SimLocal::~SimLocal() {
  for (uint16_t code = 160; code <= 163; ++code) c_.SetHandler(code, {});
}

std::unique_ptr<quelvo::DeviceEndpoint> SimLocal::Open() {
  auto opening = std::make_shared<Opening>(shared_from_this());
  std::lock_guard<std::mutex> lock(mu_);
  openings_.erase(std::remove_if(openings_.begin(), openings_.end(), [](auto &w) { return w.expired(); }),
                  openings_.end());
  openings_.push_back(opening);
  return std::make_unique<Endpoint<Opening>>(std::move(opening));
}

LocalFaults SimLocal::Faults() {
  std::lock_guard<std::mutex> lock(mu_);
  return f_;
}

std::vector<std::shared_ptr<SimLocal::Opening>> SimLocal::Live() {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::shared_ptr<Opening>> out;
  for (auto it = openings_.rbegin(); it != openings_.rend(); ++it)
    if (auto o = it->lock()) out.push_back(std::move(o));
  return out;
}

void SimLocal::SetFaults(const LocalFaults &f) {
  const auto live = Live();
  std::vector<std::unique_lock<std::mutex>> drains;
  for (const auto &o : live) drains.emplace_back(o->drain_mutex());
  std::lock_guard<std::mutex> lock(mu_);
  f_ = f;
}

uint8_t *SimLocal::memory() {
  const auto live = Live();
  return live.empty() ? nullptr : live.front()->memory();
}

bool SimLocal::RaiseCallback(const std::string &name, int32_t value, const std::string &text, int timeout_ms,
                             int32_t *answer_value, std::string *answer_text) {
  for (const auto &o : Live())
    if (o->ChannelOf(name) >= 0) return o->RaiseCallback(name, value, text, timeout_ms, answer_value, answer_text);
  return false;
}

int SimLocal::ChannelOf(const std::string &name) {
  for (const auto &o : Live())
    if (const int channel = o->ChannelOf(name); channel >= 0) return channel;
  return -1;
}

// ---- the set -------------------------------------------------------------

std::shared_ptr<SimCard> SimDevices::AddCard(quelvo::DeviceClass cls, CardFaults faults) {
  auto card = std::make_shared<SimCard>(c_, faults);
  std::lock_guard<std::mutex> lock(mu_);
  (cls == quelvo::DeviceClass::Pcie ? pcie_ : pci_).push_back(card);
  return card;
}

std::shared_ptr<SimLocal> SimDevices::AddLocal(int index, LocalFaults faults) {
  auto dev = std::make_shared<SimLocal>(c_, faults);
  std::lock_guard<std::mutex> lock(mu_);
  local_[index] = dev;
  return dev;
}

int SimDevices::Count(quelvo::DeviceClass cls) {
  std::lock_guard<std::mutex> lock(mu_);
  switch (cls) {
    case quelvo::DeviceClass::Pci: return static_cast<int>(pci_.size());
    case quelvo::DeviceClass::Pcie: return static_cast<int>(pcie_.size());
    default:
      for (auto &d : local_)
        if (d) return 1;
      return 0;
  }
}

std::unique_ptr<quelvo::DeviceEndpoint> SimDevices::Open(quelvo::DeviceClass cls, int index) {
  std::shared_ptr<SimCard> card;
  std::shared_ptr<SimLocal> local;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (index < 0) return nullptr;
    const size_t i = static_cast<size_t>(index);
    switch (cls) {
      case quelvo::DeviceClass::Pci:
        if (i < pci_.size()) card = pci_[i];
        break;
      case quelvo::DeviceClass::Pcie:
        if (i < pcie_.size()) card = pcie_[i];
        break;
      default:
        if (i < quelvo::kDeviceMaxLocal) local = local_[i];
        break;
    }
  }
  if (card) return card->Open();
  if (local) return local->Open();
  return nullptr;
}

std::vector<std::pair<quelvo::DeviceClass, int>> SimDevices::List() {
  std::vector<std::pair<quelvo::DeviceClass, int>> out;
  std::lock_guard<std::mutex> lock(mu_);
  for (size_t i = 0; i < pci_.size(); ++i) out.emplace_back(quelvo::DeviceClass::Pci, static_cast<int>(i));
  for (size_t i = 0; i < pcie_.size(); ++i) out.emplace_back(quelvo::DeviceClass::Pcie, static_cast<int>(i));
  for (int i = 0; i < quelvo::kDeviceMaxLocal; ++i)
    if (local_[i]) out.emplace_back(quelvo::DeviceClass::Local, i);
  return out;
}

}  // namespace qmcsim
