// Lets a serial line settle before the next request after an exchange that
// went wrong. RTU frames carry no transaction id: after a reply time-out,
// or a frame that had to be dropped, what is still on its way would be
// taken for the answer to the next request. So that request waits, and
// what arrives meanwhile is dropped, until the line has been quiet for a
// frame gap at the port's rate. When nothing at all came for an answer it
// may still be on its way: the wait first gives it as long again as its own
// time-out to begin. A link whose exchanges go well never waits here.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>

#include "link/conn_record.h"
#include "link/serial_port.h"

namespace quelvo {

class LineSettle {
 public:
  explicit LineSettle(ConnRecord &rec) : rec_(rec) {}
  LineSettle(const LineSettle &) = delete;
  LineSettle &operator=(const LineSettle &) = delete;

  // Reader thread, around feeding what one read brought to the engine:
  // bytes came; a pushed packet was among them (from the pushed hook); fed.
  // The line counts as busy until they are fed: what they held is known then.
  void Heard();
  void PushCame() { chunk_pushed_ = true; }
  void Fed();
  // Requester, from the wait hook: the wait for a reply of `ms` ended.
  void WaitEnded(uint32_t ms);
  // Requester, under the link lock, before a request goes out: waits for
  // the line to settle when the last exchanges call for it. False when the
  // link began to close meanwhile (the request must not go out).
  bool BeforeSend(const SerialLine &line);

  // 3.5 characters at the line's rate, or the floor (reads of one frame
  // come from a tty or an adapter in bursts up to a few ms apart).
  static std::chrono::nanoseconds FrameGap(const SerialLine &line);

 private:
  // Drops what comes until the line is quiet; `owed_until`: the moment up
  // to which a reply that never began may still begin (0: none owed).
  void Drain(int64_t since, int64_t owed_until, std::chrono::nanoseconds gap);
  bool Ending() const;

  ConnRecord &rec_;
  // Written by the reader.
  std::atomic<int64_t> heard_ns_{0};  // when bytes last came, and again once fed
  std::atomic<bool> feeding_{false};
  // Reads that brought no pushed packet: what may be (part of) an answer.
  std::atomic<uint32_t> answer_reads_{0};
  bool chunk_pushed_ = false;          // the reader's own
  std::atomic<bool> awaiting_{false};  // a drain sleeps until bytes come
  // The requester's own, under the link lock.
  uint32_t drops_sent_ = 0;    // dropped frames when the last request went out
  uint32_t answers_sent_ = 0;  // answer reads then
  bool answer_began_ = false;  // some came during the last wait for a reply
  int64_t wait_end_ns_ = 0;
  uint32_t wait_ms_ = 0;
};

}  // namespace quelvo
