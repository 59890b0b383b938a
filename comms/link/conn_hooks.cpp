#include "link/conn_hooks.h"

#include <chrono>
#include <thread>

#include "base/le_bytes.h"
#include "base/mono_clock.h"
#include "link/conn_table.h"

namespace quelvo {
namespace {

constexpr uint16_t kPushAutoUp = 400;
constexpr uint16_t kPushCycleUp = 399;
constexpr auto kSpin = std::chrono::microseconds(80);

std::atomic<CycleBlockReceiver> g_cycle_receiver{nullptr};
std::atomic<int> g_spinners{0};

int MaxSpinners() {
  static const int n = [] {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return cores > 4 ? cores / 2 : 1;
  }();
  return n;
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Spinning only pays while cores are free for the reader thread; callers
// beyond half the cores go straight to sleep.
bool SpinForReply(const ModbusEngine &e) {
  if (g_spinners.fetch_add(1, std::memory_order_relaxed) >= MaxSpinners()) {
    g_spinners.fetch_sub(1, std::memory_order_relaxed);
    return false;
  }
  bool got = false;
  const SpinBudget budget(kSpin);
  for (unsigned i = 1;; ++i) {
    if (e.reply_ready.load(std::memory_order_acquire)) {
      got = true;
      break;
    }
    CpuRelax();
    if ((i & 63) == 0 && budget.Spent()) break;
  }
  g_spinners.fetch_sub(1, std::memory_order_relaxed);
  return got;
}

}  // namespace

void Conn_SetCycleUpReceiver(CycleBlockReceiver receiver) { g_cycle_receiver.store(receiver); }

void Conn_StampRx(ModbusEngine &e, RxAssembler &rx) {
  rx.last_rx_ms = NowMs();
  if (&rx == &e.rx) e.last_bytes_ms.store(rx.last_rx_ms, std::memory_order_relaxed);
}

bool Conn_IsRxIdle(ModbusEngine &e, RxAssembler &rx) {
  const uint64_t now = NowMs();
  return now > rx.last_rx_ms && now - rx.last_rx_ms >= kMbRxIdleMs;
}

void Conn_SignalReply(ModbusEngine &e) { OwnerOf(e).reply_event.Set(); }

int32_t Conn_WaitReplyEvent(ModbusEngine &e, uint32_t timeout_ms) {
  ConnRecord &r = OwnerOf(e);
  if (SpinForReply(e)) return 0;
  // A set event is not proof of this reply: the signal of the previous reply
  // may land after this request's send reset the event (its requester saw
  // the reply while spinning). Wait on until the reply, the reader's end or
  // the time-out; a close ends the wait too (it sets the event).
  const WaitClock::time_point end = MonoDeadline(timeout_ms).WaitTime();
  while (!e.reply_ready.load(std::memory_order_acquire) && !r.link_broken.load() && !Conn_IsClosing(r)) {
    if (!r.reply_event.WaitUntil(end)) break;
  }
  return 0;
}

void Conn_OnPushed(ModbusEngine &e, uint8_t *packet, uint32_t len) {
  ConnRecord &r = OwnerOf(e);
  const uint16_t seq = GetLe16(packet + 4);
  // Both readers of a link may push: one exchange tells a repeated push and
  // notes this one, without a lock on the path of every block.
  if (r.last_pushed_sequence.exchange(seq) == seq) return;
  const uint16_t kind = GetLe16(packet + 2);
  if (kind == kPushAutoUp) {
    AutoUpCallback cb = r.autoup_callback.load();
    if (!cb) return;
    const int32_t value = GetLeI32(packet + 6);
    packet[len] = 0;  // text can be read in place; the receive buffer has room for it
    cb(r.handle, value, static_cast<int32_t>(len - 10), packet + 10);
  } else if (kind == kPushCycleUp) {
    if (CycleBlockReceiver receive = g_cycle_receiver.load()) receive(r, packet, len);
  }
}

void PushQueue::Add(const uint8_t *packet, uint32_t len) {
  std::vector<uint8_t> copy(packet, packet + len);
  copy.push_back(0);  // room for the zero Conn_OnPushed writes behind the data
  std::lock_guard<std::mutex> lock(mu_);
  pushes_.push_back(std::move(copy));
}

bool PushQueue::Offer(ModbusEngine &e, uint8_t *packet, uint32_t len) {
  if (Conn_OnOwnReaderThread(&OwnerOf(e))) {
    Conn_OnPushed(e, packet, len);
    return false;
  }
  Add(packet, len);
  return true;
}

void PushQueue::Deliver(ConnRecord &rec) {
  std::unique_lock<std::mutex> lock(mu_);
  while (!pushes_.empty()) {
    std::vector<uint8_t> packet = std::move(pushes_.front());
    pushes_.pop_front();
    lock.unlock();
    Conn_OnPushed(rec.engine, packet.data(), static_cast<uint32_t>(packet.size() - 1));
    lock.lock();
  }
}

}  // namespace quelvo
