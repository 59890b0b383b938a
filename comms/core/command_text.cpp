#include "core/command_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "base/mono_clock.h"
#include "base/trace.h"
#include "core/poll_pacer.h"
#include "core/req_core.h"
#include "link/conn_transact.h"

namespace quelvo {
namespace {

constexpr uint8_t kPieceMore = 0;
constexpr uint8_t kPieceDone = 2;

// The command lock for the length of one export; V also runs a close that a
// time-out inside the job deferred.
class CommandJob {
 public:
  explicit CommandJob(ConnRecord &rec) : rec_(rec), rc_(Conn_CommandLock(rec)) {}
  ~CommandJob() {
    if (rc_ == err::kOk) Conn_CommandUnlock(rec_);
  }
  CommandJob(const CommandJob &) = delete;
  CommandJob &operator=(const CommandJob &) = delete;
  int32_t rc() const { return rc_; }

 private:
  ConnRecord &rec_;
  int32_t rc_;
};

// The text to send: its bytes, then a zero byte unless it ends with a line
// feed (an empty text is the zero byte alone).
struct TextBytes {
  explicit TextBytes(const char *t) : text(t), length(std::strlen(t)) {
    total = length + (length == 0 || text[length - 1] != '\n' ? 1 : 0);
  }
  void Copy(size_t from, size_t n, uint8_t *out) const {
    const size_t from_text = from < length ? std::min(n, length - from) : 0;
    std::memcpy(out, text + from, from_text);
    if (from_text < n) out[from_text] = 0;  // the terminator is always the last byte
  }
  const char *text;
  size_t length;
  size_t total;
};

// The most text one request-2 packet carries on this link.
uint32_t SliceLimit(const ConnRecord &rec) { return rec.framing->MaxPacket() - kReqHeader; }

// The reply text of one export, held until the export ends (see
// CmdText_Execute for when it reaches the caller's buffer), or dropped when
// the caller gave no buffer; at most `size` bytes.
struct ReplySink {
  char *buffer;
  uint32_t size;
  std::string text;
  bool finished = false;
  // The text into the caller's buffer, zero-terminated when room is left.
  void Deliver() const {
    if (!buffer) return;
    std::memcpy(buffer, text.data(), text.size());
    if (text.size() < size) buffer[text.size()] = '\0';
  }
};

// One reply read: pieces until one whose flag is not 0, appended to the
// sink (dropped when it has no buffer); `got` is the text it brought; 20030
// for a piece that does not fit. Every piece counts toward the caller's
// deadline, text or no text: a controller streaming "more follows" forever
// ends there.
int32_t ReadInto(ConnRecord &rec, ReplySink &sink, uint32_t *got, const MonoDeadline &deadline) {
  const uint64_t patience_ns = uint64_t{rec.reply_timeout_ms.load()} * 1000000u;
  uint8_t piece[kReqAreaSize];
  uint8_t flag = kPieceMore;
  uint64_t last_text = NowNs();
  *got = 0;
  do {
    uint16_t n = 0;
    const int32_t rc = Req_GetData(rec, kReqReplyText, piece, sizeof piece, &n);
    if (rc != err::kOk) return rc;
    if (n == 0) return Trace_Fail(err::kBufferTooSmall, "reply text", nullptr, "a piece without its flag byte");
    flag = piece[0];
    const uint32_t text = n - 1u;
    if (sink.buffer) {
      if (text > sink.size - sink.text.size())
        return Trace_Fail(err::kBufferTooSmall, "reply text", nullptr, "%u more bytes do not fit the caller's %u",
                          text, sink.size);
      sink.text.append(reinterpret_cast<const char *>(piece + 1), text);
    }
    *got += text;
    if (flag != kPieceMore) break;
    if (deadline.Passed()) return Trace_Fail(err::kCommandTimeout, "reply text", nullptr, "not finished in time");
    const uint64_t now = NowNs();
    if (text) {
      last_text = now;
    } else if (now - last_text > patience_ns) {  // a peer announcing more text forever without sending any
      return Trace_Fail(err::kCommandTimeout, "reply text", nullptr, "more announced but none sent for %u ms",
                        rec.reply_timeout_ms.load());
    }
  } while (true);
  sink.finished = flag == kPieceDone;
  return err::kOk;
}

// Streams the text into the controller's command buffer as its free space
// allows; after each slice, one reply read when a sink is given.
int32_t SendText(ConnRecord &rec, const TextBytes &bytes, const MonoDeadline &deadline, uint32_t timeout_ms,
                 ReplySink *sink) {
  const uint32_t limit = SliceLimit(rec);
  PollPacer pacer(rec);
  uint8_t slice[kReqAreaSize];
  for (size_t sent = 0; sent < bytes.total;) {
    int32_t free = 0;
    int32_t rc = Req_GetInt(rec, kReqTextFree, &free);
    if (rc != err::kOk) return rc;
    if (free <= 0) {  // no room: ask again until the caller's time runs out
      if (deadline.Passed())
        return Trace_Fail(err::kCommandTimeout, "command text", nullptr, "no room within %u ms", timeout_ms);
      pacer.Pause(deadline);
      continue;
    }
    pacer.Progress();
    const size_t n = std::min({static_cast<size_t>(free), bytes.total - sent, static_cast<size_t>(limit)});
    bytes.Copy(sent, n, slice);
    if ((rc = Req_Blob(rec, kReqTextSlice, slice, static_cast<uint32_t>(n))) != err::kOk) return rc;
    sent += n;
    uint32_t got = 0;
    if (sink && (rc = ReadInto(rec, *sink, &got, deadline)) != err::kOk) return rc;
  }
  return err::kOk;
}

int32_t Execute(ConnRecord &rec, const char *text, uint32_t timeout_ms, ReplySink &sink) {
  const MonoDeadline deadline(timeout_ms);
  if (!text || (!sink.buffer && sink.size)) return err::kArgument;
  CommandJob job(rec);
  if (job.rc() != err::kOk) return job.rc();
  int32_t rc = Req_WaitExecuteDone(rec, timeout_ms);
  if (rc != err::kOk) return rc;
  if ((rc = SendText(rec, TextBytes(text), deadline, timeout_ms, &sink)) != err::kOk) return rc;
  // The rest of the reply, within the same time: text asks again at once,
  // a command still running is asked at a paced rate.
  PollPacer pacer(rec);
  while (!sink.finished) {
    uint32_t got = 0;
    if ((rc = ReadInto(rec, sink, &got, deadline)) != err::kOk) return rc;
    if (sink.finished) break;
    if (deadline.Passed())
      return Trace_Fail(err::kCommandTimeout, "reply text", nullptr, "not finished within %u ms", timeout_ms);
    if (got) {
      pacer.Progress();
    } else {
      pacer.Pause(deadline);
    }
  }
  return err::kOk;
}

}  // namespace

int32_t CmdText_Execute(ConnRecord &rec, const char *text, uint32_t timeout_ms, char *reply, uint32_t size) {
  ReplySink sink{reply, size, {}};
  const int32_t rc = Execute(rec, text, timeout_ms, sink);
  // A reply too long for the buffer leaves the text that fitted, so that a
  // caller sees how it begins; any other failure leaves the buffer alone.
  if (rc == err::kOk || rc == err::kBufferTooSmall) sink.Deliver();
  return rc;
}

int32_t CmdText_ExecuteNoAck(ConnRecord &rec, const char *text, uint32_t timeout_ms) {
  const MonoDeadline deadline(timeout_ms);
  if (!text) return err::kArgument;
  CommandJob job(rec);
  if (job.rc() != err::kOk) return job.rc();
  return SendText(rec, TextBytes(text), deadline, timeout_ms, nullptr);
}

int32_t CmdText_WaitDone(ConnRecord &rec, uint32_t timeout_ms) {
  CommandJob job(rec);
  if (job.rc() != err::kOk) return job.rc();
  return Req_WaitExecuteDone(rec, timeout_ms);
}

int32_t CmdText_GetReceive(ConnRecord &rec, char *buffer, uint32_t size, uint32_t *length, uint8_t *finished) {
  if (!length || (!buffer && size)) return err::kArgument;
  CommandJob job(rec);
  if (job.rc() != err::kOk) return job.rc();
  return Req_ReadExecuteReply(rec, buffer, size, length, finished);
}

int32_t CmdText_RemainSpace(ConnRecord &rec) {
  int32_t free = 0;
  if (Req_GetInt(rec, kReqTextFree, &free) != err::kOk) return 0;
  return free > 0 ? free : 0;
}

int32_t CmdText_Direct(ConnRecord &rec, const char *text, char *reply, uint32_t size) {
  if (!text || (!reply && size)) return err::kArgument;
  const size_t length = std::strlen(text);
  if (length + 1 > kDirectTextMax) return err::kArgument;
  return Req_BlobGetData(rec, kReqTextDirect, text, static_cast<uint32_t>(length + 1), reply, size, nullptr);
}

}  // namespace quelvo
