#include "session.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "families.h"

namespace qmcsim {
namespace {

constexpr size_t kMaxReplyData = kMaxFrame - 8 - 10;  // MBAP, unit, function, reply head

// A reply packet into `p` (its old contents replaced).
void PutReplyPacket(std::vector<uint8_t> &p, uint16_t code, uint16_t sequence, uint32_t status,
                    const std::vector<uint8_t> &data) {
  p.clear();
  p.reserve(10 + data.size());
  PutLe16(p, static_cast<uint16_t>(10 + data.size()));
  PutLe16(p, code);
  PutLe16(p, sequence);
  PutLe32(p, status);
  p.insert(p.end(), data.begin(), data.end());
}

std::vector<uint8_t> ReplyPacket(uint16_t code, uint16_t sequence, uint32_t status, const std::vector<uint8_t> &data) {
  std::vector<uint8_t> p;
  PutReplyPacket(p, code, sequence, status, data);
  return p;
}

void SetLe16(std::vector<uint8_t> &v, size_t at, uint16_t x) {
  if (v.size() < at + 2) return;
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}

}  // namespace

Session::Session(Controller &controller, int id, Framing framing, std::function<bool(const uint8_t *, size_t)> write,
                 std::function<void()> close)
    : c_(controller),
      id_(id),
      framing_(framing),
      logging_(controller.Logging()),
      reader_(framing, controller.unit()),
      write_(std::move(write)),
      close_(std::move(close)),
      desk_(controller.Files(), framing == Framing::kTcp) {}

Session::~Session() { c_.families().locks().ReleaseAll(id_); }

void Session::Feed(const uint8_t *bytes, size_t n) {
  if (closed_ || stopped_) return;
  const Clock::time_point arrived = logging_ ? Clock::now() : Clock::time_point{};
  frames_.clear();
  const bool ok = reader_.Feed(bytes, n, frames_);
  for (Frame &f : frames_) {
    if (closed_ || stopped_) return;
    Handle(f, arrived);
  }
  if (!ok) CloseNow();  // a Modbus TCP stream whose framing is lost cannot be resynchronised
}

void Session::Stop() {
  {
    std::lock_guard<std::mutex> lock(stop_mu_);
    stopped_ = true;
  }
  stop_cv_.notify_all();
  // Wait out a write in progress: after Stop returns nothing touches the transport.
  std::lock_guard<std::mutex> lock(write_mu_);
}

bool Session::Pause(int ms) {
  std::unique_lock<std::mutex> lock(stop_mu_);
  return !stop_cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopped_.load(); });
}

void Session::CloseNow() {
  if (closed_.exchange(true)) return;
  if (close_) close_();
}

bool Session::Write(const std::vector<uint8_t> &bytes) {
  if (bytes.empty()) return true;
  if (closed_ || stopped_) return false;
  if (!write_(bytes.data(), bytes.size())) {
    closed_ = true;
    return false;
  }
  return true;
}

// The request's log entry: its bytes move into the log, nothing after
// this reads them. 0 without a log.
uint64_t Session::Log(Frame &frame, Clock::time_point arrived, uint16_t code, uint16_t sequence) {
  if (!logging_) return 0;
  LogEntry e;
  e.time = arrived;
  e.session = id_;
  e.function = frame.function;
  e.code = code;
  e.sequence = sequence;
  e.bytes = std::move(frame.data);
  return c_.Record(std::move(e));
}

void Session::Handle(Frame &frame, Clock::time_point arrived) {
  if (frame.unit != c_.unit() && frame.unit != kBroadcastUnit) return;  // addressed to another controller
  if (frame.function != kFnCommand) {
    std::vector<uint8_t> pdu = c_.StandardFunction(frame.function, frame.data);
    uint64_t id = Log(frame, arrived, 0, 0);
    reply_.function = pdu[0];
    reply_.data.assign(pdu.begin() + 1, pdu.end());
    Send(frame, -1, id);
    return;
  }
  const std::vector<uint8_t> &d = frame.data;
  if (d.size() < 6 || Le16(d.data()) != d.size()) {
    uint64_t id = Log(frame, arrived, 0, 0);
    reply_.function = static_cast<uint8_t>(kFnCommand | 0x80);
    reply_.data.assign(1, 3);  // illegal data value
    Send(frame, -1, id);
    return;
  }
  CommandRequest req;
  req.code = Le16(&d[2]);
  req.sequence = Le16(&d[4]);
  req.args.assign(d.begin() + 6, d.end());
  uint64_t id = Log(frame, arrived, req.code, req.sequence);
  CommandReply r = Command(req);
  if (!r.respond) return;
  if (r.data.size() > kMaxReplyData) r.data.resize(kMaxReplyData);
  reply_.function = kFnCommand;
  PutReplyPacket(reply_.data, req.code, req.sequence, r.status, r.data);
  Send(frame, req.code, id);
}

CommandReply Session::Command(const CommandRequest &req) {
  if (auto observe = c_.Observer()) observe(req);
  if (CommandHandler h = c_.Handler(req.code)) return h(req);
  switch (req.code) {
    case 0:  // keep-alive: seen, never answered
      return CommandReply{false, 0, {}};
    case 1: {
      auto [state, task] = c_.State();
      return CommandReply{true, 0, {state, task}};
    }
    case 2: return CommandText(req.args);
    case 3: return FreeSpace();
    case 4: return ReplyPiece();
    case 5: return Direct(req.args);
    case 103: {
      // The program's name without its zero; no name: the auto-run programs.
      std::string name(req.args.begin(), req.args.end());
      name.erase(name.find_last_not_of('\0') + 1);
      if (name.empty()) {
        // A bare 103 both resumes paused tasks and starts the stored
        // project's auto-run programs; it fails only when it did neither.
        bool paused = false;
        for (int t = 0; t < TaskState::kTasks; ++t) paused |= c_.families().tasks().Task(t).run == kTaskPaused;
        if (paused) c_.families().Serve(req);
        const uint32_t run = c_.Archives().Run(name);
        return CommandReply{true, paused ? 0u : run, {}};
      }
      return CommandReply{true, c_.Archives().Run(name), {}};
    }
    case 109: return CommandReply{true, 0, c_.SpecRecord()};
    case 144: return c_.RegisterWrite(req.args);
    case 145: return c_.RegisterRead(req.args);
    case 148: return desk_.ResumeState();  // where an interrupted transfer can go on from
    case 427: return CycleEnable(req.args);
    case 428: return CycleForce(req.args);
    default:
      if (auto r = c_.families().Serve(req)) return *r;
      if (desk_.Serves(req.code)) return Transfer(req);
      return CommandReply{true, kStatusUnknownRequest, {}};
  }
}

// The bulk transfer, with the program store at its ends: a complete archive
// download goes to the store, whose verdict is the status of the reply to
// the last chunk, and an upload of the current project reads the store's
// project image.
CommandReply Session::Transfer(const CommandRequest &req) {
  constexpr uint16_t kCurrentProject = 302;
  const bool archive = req.code == 100 || req.code == 102 || req.code == 110;
  const uint16_t chunk = req.args.size() >= 2 ? Le16(req.args.data()) : 1;
  if (archive && chunk == 0 && req.args.size() > 8) {
    // The start: u16 0, u16 argument, u32 total, the name up to its zero.
    const auto name_at = req.args.begin() + 8;
    archive_name_.assign(name_at, std::find(name_at, req.args.end(), 0));
  }
  if (req.code == kCurrentProject && chunk == 0) {
    std::vector<uint8_t> image = c_.Archives().ProjectImage();
    if (!image.empty()) c_.Files().Put(kCurrentProject, "", std::move(image));
  }
  CommandReply r = desk_.Handle(req);
  if (archive && chunk == 0xFFFF && r.respond && r.status == 0) {
    if (auto bytes = c_.Files().Get(req.code, archive_name_)) r.status = c_.Archives().Accept(req.code, *bytes);
  }
  return r;
}

// --- command channel --------------------------------------------------------

bool Session::Busy() const { return !buffer_.empty() || Clock::now() < busy_until_; }

void Session::RunBufferedLines() {
  for (;;) {
    size_t end = buffer_.find_first_of(std::string("\n\0", 2));
    if (end == std::string::npos) break;
    std::string line = buffer_.substr(0, end);
    const LockTable::Line lock = c_.families().locks().Run(line, id_);
    if (lock == LockTable::Line::kWait) break;  // the line stays, the channel busy, until the lock is free
    buffer_.erase(0, end + 1);
    if (lock == LockTable::Line::kDone) continue;
    LineResult r = c_.Execute(line);
    if (r.autoup >= 0) SetAutoUp(r.autoup == 1);
    if (r.delay_ms > 0) busy_until_ = std::max(busy_until_, Clock::now() + std::chrono::milliseconds(r.delay_ms));
    AddOutput(r.output);
    if (r.status) AddOutput("Error " + std::to_string(r.status) + "\n");
  }
}

// Text nobody reads is not kept without bound: what does not fit is lost,
// as in the controller's own output buffer.
void Session::AddOutput(const std::string &text) {
  output_.append(text, 0, std::min(text.size(), kMaxOutput - std::min(kMaxOutput, output_.size())));
}

CommandReply Session::CommandText(const std::vector<uint8_t> &args) {
  size_t capacity = static_cast<size_t>(c_.CommandCapacity());
  size_t free = capacity > buffer_.size() ? capacity - buffer_.size() : 0;
  if (args.size() > free) return CommandReply{true, kStatusParamOverMax, {}};
  buffer_.append(args.begin(), args.end());
  RunBufferedLines();
  if (capacity > 0 && buffer_.size() >= capacity) {
    // A line that does not fit the buffer can never end: drop it.
    buffer_.clear();
    AddOutput("Error " + std::to_string(kStatusLineNotEnded) + "\n");
  }
  return CommandReply{};
}

CommandReply Session::FreeSpace() {
  size_t capacity = static_cast<size_t>(c_.CommandCapacity());
  uint32_t free = capacity > buffer_.size() ? static_cast<uint32_t>(capacity - buffer_.size()) : 0;
  CommandReply r;
  PutLe32(r.data, free);
  return r;
}

CommandReply Session::ReplyPiece() {
  RunBufferedLines();  // a line waiting for a lock may go on now
  size_t n = std::min(output_.size(), static_cast<size_t>(c_.PieceMax()));
  CommandReply r;
  uint8_t flag = n < output_.size() ? 0 : (Busy() ? 1 : 2);
  r.data.push_back(flag);
  r.data.insert(r.data.end(), output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(n));
  output_.erase(0, n);
  return r;
}

CommandReply Session::Direct(const std::vector<uint8_t> &args) {
  std::string text(args.begin(), std::find(args.begin(), args.end(), 0));
  CommandReply r;
  std::string out;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    LineResult lr = c_.Execute(text.substr(pos, end - pos));
    if (lr.autoup >= 0) SetAutoUp(lr.autoup == 1);
    out += lr.output;
    if (lr.status && !r.status) r.status = lr.status;
    pos = end + 1;
  }
  if (r.status == 0) r.data.assign(out.begin(), out.end());
  return r;
}

// --- replies and faults ------------------------------------------------------

void Session::Send(const Frame &request, int code, uint64_t log_id) {
  Frame &f = reply_;
  f.transaction = request.transaction;
  f.unit = request.unit;
  std::optional<Fault> fault = c_.Faults().Take(request.function, code);
  if (fault && !ShapeReply(*fault, request.function, f)) return;
  EncodeFrameInto(framing_, f, wire_);
  std::unique_lock<std::mutex> lock(write_mu_);
  std::vector<uint8_t> previous;  // only a coalescing fault sends it again
  if (fault && fault->kind == FaultKind::kCoalesce) previous = last_reply_;
  last_reply_.assign(wire_.begin(), wire_.end());  // in the room the last one had
  if (fault && fault->kind == FaultKind::kDelay) {
    // Held back without holding up the reader: later requests are read,
    // logged and answered meanwhile; Tick() sends it when due.
    delayed_.push_back(Delayed{Clock::now() + std::chrono::milliseconds(fault->delay_ms), wire_, log_id});
    lock.unlock();
    if (wake_) wake_();
    return;
  }
  MarkReplied(log_id);
  if (!(fault ? WriteFaulty(*fault, f, wire_, previous) : Write(wire_))) Unmark(log_id);
}

// The log shows a reply as sent before a peer can have read it: whoever reads
// the reply and then the log finds it there. A reply that never got out is
// taken off again.
void Session::MarkReplied(uint64_t log_id) {
  if (logging_) c_.MarkReplied(log_id, Clock::now());
}

void Session::Unmark(uint64_t log_id) {
  if (logging_) c_.MarkReplied(log_id, {});
}

// Faults that change the reply itself; false: no reply at all.
bool Session::ShapeReply(const Fault &fault, uint8_t request_function, Frame &f) {
  const bool command = f.function == kFnCommand && f.data.size() >= 10;
  switch (fault.kind) {
    case FaultKind::kDrop:
      return false;
    case FaultKind::kWrongSequence:
      if (command) SetLe16(f.data, 4, static_cast<uint16_t>(Le16(&f.data[4]) + 1));
      return true;
    case FaultKind::kWrongCode:
      if (command) SetLe16(f.data, 2, static_cast<uint16_t>(Le16(&f.data[2]) + 1));
      return true;
    case FaultKind::kException:
      f.function = static_cast<uint8_t>(request_function | 0x80);
      f.data = {static_cast<uint8_t>(fault.value ? fault.value : 4)};
      return true;
    case FaultKind::kStatus:
      if (command) f.data = ReplyPacket(Le16(&f.data[2]), Le16(&f.data[4]), fault.value, {});
      return true;
    case FaultKind::kShortPacket: {
      size_t len = std::max<size_t>(2, fault.value ? fault.value : 8);
      f.data.resize(len, 0);
      SetLe16(f.data, 0, static_cast<uint16_t>(len));
      return true;
    }
    default:
      return true;
  }
}

// Faults in how the reply's bytes reach the wire (write lock held); false
// when they did not get out.
bool Session::WriteFaulty(const Fault &fault, const Frame &f, std::vector<uint8_t> bytes,
                          const std::vector<uint8_t> &previous) {
  switch (fault.kind) {
    case FaultKind::kOversizeLength: {
      if (f.function != kFnCommand || f.data.size() < 10) break;
      uint16_t claim = static_cast<uint16_t>(fault.value ? fault.value : 0xFFFF);
      size_t head = framing_ == Framing::kTcp ? 6 : 0;
      bytes[head + 2] = static_cast<uint8_t>(claim);
      bytes[head + 3] = static_cast<uint8_t>(claim >> 8);
      bytes.resize(head + 4);  // the reader gives up at the length: send no more
      break;
    }
    case FaultKind::kGarbage: {
      std::vector<uint8_t> g = fault.bytes.empty() ? std::vector<uint8_t>{0x00, 0x13, 0x37} : fault.bytes;
      bytes.insert(bytes.begin(), g.begin(), g.end());
      break;
    }
    case FaultKind::kBadCrc:
      if (framing_ == Framing::kRtu) bytes.back() ^= 0xFF;
      break;
    case FaultKind::kSplit: {
      size_t piece = std::max<size_t>(1, fault.value);
      int gap = fault.delay_ms > 0 ? fault.delay_ms : 1;
      for (size_t at = 0; at < bytes.size(); at += piece) {
        if (at > 0 && !Pause(gap)) return false;
        std::vector<uint8_t> part(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + piece)));
        if (!Write(part)) return false;
      }
      return true;
    }
    case FaultKind::kCoalesce: {
      const char text[] = "coalesced";
      std::vector<uint8_t> push =
          PushFrame(400, c_.NextPushSequence(), 0, std::vector<uint8_t>(text, text + sizeof text - 1));
      bytes.insert(bytes.begin(), push.begin(), push.end());
      bytes.insert(bytes.begin(), previous.begin(), previous.end());
      break;
    }
    case FaultKind::kTruncate:
      bytes.resize(fault.value ? std::min<size_t>(fault.value, bytes.size()) : bytes.size() - 1);
      break;
    case FaultKind::kCloseMidRequest: {
      bytes.resize(std::min<size_t>(fault.value, bytes.size()));
      const bool out = Write(bytes);
      CloseNow();
      return out;
    }
    default:
      break;
  }
  return Write(bytes);
}

// --- pushes --------------------------------------------------------------------

std::vector<uint8_t> Session::PushFrame(uint16_t subtype, uint16_t sequence, int32_t value,
                                        const std::vector<uint8_t> &data) const {
  Frame f;
  // A master accepts its own unit and 254 in what it receives, and it has no
  // request to match a push against: 254 reaches every master.
  f.unit = 254;
  f.function = kFnPush;
  f.data = ReplyPacket(subtype, sequence, static_cast<uint32_t>(value),
                       data.size() > kMaxReplyData ? std::vector<uint8_t>(data.begin(), data.begin() + kMaxReplyData)
                                                   : data);
  return EncodeFrame(framing_, f);
}

void Session::Push(uint16_t subtype, int32_t value, const std::vector<uint8_t> &data) {
  PushWithSequence(subtype, c_.NextPushSequence(), value, data);
}

void Session::PushWithSequence(uint16_t subtype, uint16_t sequence, int32_t value, const std::vector<uint8_t> &data) {
  std::vector<uint8_t> bytes = PushFrame(subtype, sequence, value, data);
  std::lock_guard<std::mutex> lock(write_mu_);
  Write(bytes);
}

void Session::SetAutoUp(bool on) {
  std::lock_guard<std::mutex> lock(tick_mu_);
  autoup_ = on;
  next_autoup_ = Clock::time_point{};
}

Session::Clock::time_point Session::Tick(Clock::time_point now) {
  std::lock_guard<std::mutex> lock(tick_mu_);
  Clock::time_point next = now + std::chrono::milliseconds(50);
  {
    std::lock_guard<std::mutex> wlock(write_mu_);
    for (auto it = delayed_.begin(); it != delayed_.end();) {
      if (it->due > now) {
        next = std::min(next, it->due);
        ++it;
        continue;
      }
      MarkReplied(it->log_id);
      if (!Write(it->bytes)) Unmark(it->log_id);
      it = delayed_.erase(it);
    }
  }
  int period = c_.AutoUpPeriodMs();
  if (autoup_ && period > 0) {
    if (now >= next_autoup_) {
      ++autoup_count_;
      std::string text = "AUTOUP " + std::to_string(autoup_count_);
      Push(400, autoup_count_, std::vector<uint8_t>(text.begin(), text.end()));
      next_autoup_ = now + std::chrono::milliseconds(period);
    }
    next = std::min(next, next_autoup_);
  }
  for (CycleChannel &ch : cycle_) {
    if (!ch.active || ch.period_ms <= 0) continue;
    if (now >= ch.next) {
      std::vector<uint8_t> bytes = PushFrame(399, c_.NextPushSequence(), 0, BlockData(ch));
      {
        std::lock_guard<std::mutex> wlock(write_mu_);
        Write(bytes);
      }
      ch.next += std::chrono::milliseconds(ch.period_ms);
      if (ch.next <= now) ch.next = now + std::chrono::milliseconds(ch.period_ms);  // fell behind: skip, don't burst
    }
    next = std::min(next, ch.next);
  }
  return next;
}

}  // namespace qmcsim
