#include "link/line_settle.h"

#include <algorithm>

#include "base/mono_clock.h"
#include "link/conn_table.h"

namespace quelvo {
namespace {

constexpr std::chrono::nanoseconds kGapFloor = std::chrono::milliseconds(20);

// The moments below are counts of the library's clock, signed so that they
// subtract freely.
int64_t Now() { return static_cast<int64_t>(NowNs()); }

}  // namespace

std::chrono::nanoseconds LineSettle::FrameGap(const SerialLine &line) {
  if (line.baud == 0) return kGapFloor;
  // One character in tenths of a bit: start, 8 data, parity, stop bits.
  const uint64_t stop = line.stop_bits == 2 ? 20u : line.stop_bits == 1 ? 15u : 10u;
  const uint64_t tenths = 90u + (line.parity ? 10u : 0u) + stop;
  const std::chrono::nanoseconds gap(35u * tenths * 10000000u / line.baud);  // 3.5 characters
  return std::max(gap, kGapFloor);
}

void LineSettle::Heard() {
  feeding_.store(true);
  heard_ns_.store(Now());
  if (awaiting_.load()) rec_.reply_event.Set();
}

void LineSettle::Fed() {
  if (!chunk_pushed_) answer_reads_.fetch_add(1);
  chunk_pushed_ = false;
  heard_ns_.store(Now());
  feeding_.store(false);
}

void LineSettle::WaitEnded(uint32_t ms) {
  wait_end_ns_ = Now();
  wait_ms_ = ms;
  answer_began_ = answer_reads_.load() != answers_sent_;
}

bool LineSettle::BeforeSend(const SerialLine &line) {
  ModbusEngine &e = rec_.engine;
  const bool late = e.timed_out.exchange(false);
  const bool dropped = e.dropped.load(std::memory_order_relaxed) != drops_sent_;
  bool open = true;
  if (late || dropped) {
    // An answer of which nothing came may still be coming.
    const bool owed = late && !answer_began_;
    Drain(late ? wait_end_ns_ : 0, owed ? wait_end_ns_ + int64_t{wait_ms_} * 1000000 : 0, FrameGap(line));
    // Whatever the pending request took meanwhile came before it went out.
    Mb_ForgetEarlyReply(&e);
    Mb_RestartReceive(&e);
    open = !Ending();
  }
  drops_sent_ = e.dropped.load(std::memory_order_relaxed);  // those of the drain were its own
  answers_sent_ = answer_reads_.load();
  return open;
}

bool LineSettle::Ending() const { return !rec_.run.load() || rec_.link_broken.load() || Conn_IsClosing(rec_); }

void LineSettle::Drain(int64_t since, int64_t owed_until, std::chrono::nanoseconds gap) {
  // However the line behaves, a request is held at most the link's
  // time-out (an owed reply is given its own).
  const int64_t cap = std::max(owed_until, Now() + int64_t{rec_.reply_timeout_ms.load()} * 1000000);
  while (!Ending()) {
    const int64_t now = Now();
    if (now >= cap) return;
    int64_t wake;
    if (owed_until == 0 || heard_ns_.load() > since) {
      const int64_t heard = feeding_.load() ? now : heard_ns_.load();
      if (now - heard >= gap.count()) return;  // quiet for a frame gap
      wake = heard + gap.count();              // bytes that come meanwhile move this on
    } else {
      if (now >= owed_until) return;  // the late answer did not begin in time: taken as lost
      // Asleep until its first bytes (the reader wakes us) or its time.
      awaiting_.store(true);
      if (heard_ns_.load() > since) {
        awaiting_.store(false);
        continue;
      }
      wake = owed_until;
    }
    // A close sets the event too.
    rec_.reply_event.WaitUntil(MonoDeadline::At(static_cast<uint64_t>(std::min(wake, cap))).WaitTime());
    awaiting_.store(false);
  }
}

}  // namespace quelvo
