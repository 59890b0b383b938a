/*
 * Holds the simulated controller's state behind one mutex: TABLE and VR floats, 16-bit registers,
 * coils, run state, axes and robots. Sessions are kept as weak pointers and pruned whenever a new
 * one opens. Register-area requests and standard function codes are decoded here against that
 * state, and Families serves other request families. A separate lock guards the request log, and
 * waiters on it are woken only while one is waiting. Methods named Locked expect mu_ already held,
 * so one request can read several values at a single instant.
 */
#include "controller.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "families.h"
#include "interpreter.h"
#include "session.h"

namespace qmcsim {

std::string LogEntry::Text() const {
  // Only command-function entries with code 2 or 5 carry text, which starts at byte 6 and runs to
  // the first zero byte or the end.
  if (function != kFnCommand || bytes.size() < 6 || (code != 2 && code != 5)) return "";
  auto b = bytes.begin() + 6;
  return std::string(b, std::find(b, bytes.end(), 0));
}

// The command capacity is kept non-negative and the piece maximum is clamped to 1..2000, as the
// setters do later.
Controller::Controller(Config cfg)
    : unit_(cfg.unit),
      autoup_period_ms_(cfg.autoup_period_ms),
      archives_(cfg.store_dir),
      machine_(cfg.machine),
      table_(cfg.table_size, 0.0f),
      vr_(cfg.vr_size, 0.0f),
      registers_(cfg.registers, 0),
      coils_(cfg.coils, 0),
      state_(cfg.state),
      stop_task_(cfg.stop_task),
      command_capacity_(std::max(0, cfg.command_capacity)),
      piece_max_(std::clamp(cfg.piece_max, 1, 2000)),
      start_(std::chrono::steady_clock::now()),
      log_limit_(cfg.log_limit) {
  // Families receives a reference to this controller and is created only after every member has
  // been initialised.
  families_ = std::make_unique<Families>(*this);
  // FRAME parameters live in TABLE memory, where the viewer reads them.
  for (const RobotConfig &r : machine_.robots)
    for (size_t k = 0; k < r.params.size(); ++k)
      if (r.table >= 0 && static_cast<size_t>(r.table) + k < table_.size()) table_[static_cast<size_t>(r.table) + k] = r.params[k];
}

Controller::~Controller() = default;

std::shared_ptr<Session> Controller::OpenSession(Framing framing, std::function<bool(const uint8_t *, size_t)> write,
                                                 std::function<void()> close) {
  std::lock_guard<std::mutex> lock(mu_);
  // Session numbers come from next_session_, incremented under the lock on each open, so no two
  // sessions get the same number.
  auto s = std::make_shared<Session>(*this, next_session_++, framing, std::move(write), std::move(close));
  // Sessions already destroyed are dropped here, so the list holds live sessions plus those closed
  // since the last open.
  sessions_.erase(std::remove_if(sessions_.begin(), sessions_.end(), [](auto &w) { return w.expired(); }),
                  sessions_.end());
  sessions_.push_back(s);
  return s;
}

// Strong references are returned, so callers can use the sessions after the lock is released.
std::vector<std::shared_ptr<Session>> Controller::Sessions() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::shared_ptr<Session>> out;
  for (auto &w : sessions_)
    if (auto s = w.lock()) out.push_back(s);
  return out;
}

uint64_t Controller::Record(LogEntry e) {
  // With logging off, nothing is stored and 0 is returned.
  if (!Logging()) return 0;
  uint64_t id;
  bool wake;
  {
    std::lock_guard<std::mutex> lock(log_mu_);
    id = e.id = next_log_id_++;
    // The log is a bounded queue: once it holds log_limit_ entries, the oldest is dropped before
    // the new one is appended.
    if (log_.size() >= log_limit_) log_.pop_front();
    log_.push_back(std::move(e));
    wake = log_waiters_ > 0;  // a wake-up call per request only when someone waits
  }
  // notify_all runs after the lock is released, so a woken waiter can take log_mu_ at once.
  if (wake) log_cv_.notify_all();
  return id;
}

void Controller::MarkReplied(uint64_t id, std::chrono::steady_clock::time_point t) {
  bool wake;
  {
    std::lock_guard<std::mutex> lock(log_mu_);
    // Replies follow their requests closely: search from the newest.
    for (auto it = log_.rbegin(); it != log_.rend() && it->id >= id; ++it) {
      if (it->id == id) {
        it->replied = t;
        break;
      }
    }
    wake = log_waiters_ > 0;
  }
  if (wake) log_cv_.notify_all();
}

std::vector<LogEntry> Controller::Log() const {
  std::lock_guard<std::mutex> lock(log_mu_);
  return std::vector<LogEntry>(log_.begin(), log_.end());
}

void Controller::ClearLog() {
  std::lock_guard<std::mutex> lock(log_mu_);
  log_.clear();
}

size_t Controller::CountLog(uint8_t function, int code) const {
  std::lock_guard<std::mutex> lock(log_mu_);
  return static_cast<size_t>(std::count_if(log_.begin(), log_.end(), [&](const LogEntry &e) {
    return e.function == function && (code < 0 || e.code == code);
  }));
}

// Each time the waiter wakes, the predicate sees a fresh copy of the whole log. log_waiters_ tells
// Record and MarkReplied to notify. The result is whether pred held before timeout_ms ran out.
bool Controller::WaitForLog(const std::function<bool(const std::vector<LogEntry> &)> &pred, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(log_mu_);
  ++log_waiters_;
  const bool met = log_cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                    [&] { return pred(std::vector<LogEntry>(log_.begin(), log_.end())); });
  --log_waiters_;
  return met;
}

void Controller::SetHandler(uint16_t code, CommandHandler handler) {
  std::lock_guard<std::mutex> lock(mu_);
  // Each code has at most one handler: any earlier handler for the code is removed, and an empty
  // handler only removes it.
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [&](auto &h) { return h.first == code; }),
                  handlers_.end());
  if (handler) handlers_.emplace_back(code, std::move(handler));
  // handler_count_ lets Handler return without taking the lock while no handler is set.
  handler_count_.store(handlers_.size());
}

void Controller::SetObserver(std::function<void(const CommandRequest &)> observer) {
  std::lock_guard<std::mutex> lock(mu_);
  observer_ = std::move(observer);
  // observed_ lets Observer return an empty function without the lock when no observer is set.
  observed_.store(static_cast<bool>(observer_));
}

std::function<void(const CommandRequest &)> Controller::Observer() const {
  if (!observed_.load()) return {};
  std::lock_guard<std::mutex> lock(mu_);
  return observer_;
}

CommandHandler Controller::Handler(uint16_t code) const {
  if (handler_count_.load() == 0) return {};
  std::lock_guard<std::mutex> lock(mu_);
  for (auto &h : handlers_)
    if (h.first == code) return h.second;
  return {};
}

// Here and in each memory accessor below, an out-of-range read gives 0 or false and an
// out-of-range write is ignored.
float Controller::Table(size_t i) const {
  std::lock_guard<std::mutex> lock(mu_);
  return i < table_.size() ? table_[i] : 0.0f;
}
void Controller::SetTable(size_t i, float v) {
  std::lock_guard<std::mutex> lock(mu_);
  if (i < table_.size()) table_[i] = v;
}
float Controller::Vr(size_t i) const {
  std::lock_guard<std::mutex> lock(mu_);
  return i < vr_.size() ? vr_[i] : 0.0f;
}
void Controller::SetVr(size_t i, float v) {
  std::lock_guard<std::mutex> lock(mu_);
  if (i < vr_.size()) vr_[i] = v;
}
uint16_t Controller::Register(size_t i) const {
  std::lock_guard<std::mutex> lock(mu_);
  return i < registers_.size() ? registers_[i] : 0;
}
void Controller::SetRegister(size_t i, uint16_t v) {
  std::lock_guard<std::mutex> lock(mu_);
  if (i < registers_.size()) registers_[i] = v;
}
bool Controller::Coil(size_t i) const {
  std::lock_guard<std::mutex> lock(mu_);
  return i < coils_.size() && coils_[i];
}
void Controller::SetCoil(size_t i, bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  if (i < coils_.size()) coils_[i] = on;
}
void Controller::SetState(uint8_t state, uint8_t stop_task) {
  std::lock_guard<std::mutex> lock(mu_);
  state_ = state;
  stop_task_ = stop_task;
}
std::pair<uint8_t, uint8_t> Controller::State() const {
  std::lock_guard<std::mutex> lock(mu_);
  return {state_, stop_task_};
}
void Controller::SetCommandCapacity(int bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  command_capacity_ = std::max(0, bytes);
}
int Controller::CommandCapacity() const {
  std::lock_guard<std::mutex> lock(mu_);
  return command_capacity_;
}
void Controller::SetPieceMax(int bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  piece_max_ = std::clamp(bytes, 1, 2000);
}
int Controller::PieceMax() const {
  std::lock_guard<std::mutex> lock(mu_);
  return piece_max_;
}

void Controller::FreezeTime(double seconds) {
  std::lock_guard<std::mutex> lock(mu_);
  frozen_ = true;
  frozen_at_ = seconds;
}
void Controller::UnfreezeTime() {
  std::lock_guard<std::mutex> lock(mu_);
  frozen_ = false;
}
// Callers hold mu_. While time is frozen it stands at the frozen value; otherwise it is the
// seconds since construction on the steady clock.
double Controller::NowLocked() const {
  if (frozen_) return frozen_at_;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}
double Controller::Now() const {
  std::lock_guard<std::mutex> lock(mu_);
  return NowLocked();
}

double Controller::UnitsLocked(int axis) const {
  // An axis without a motion entry has units of 1.
  auto it = machine_.motion.find(axis);
  return it == machine_.motion.end() ? 1.0 : it->second.units;
}

// Robot virtual axes are checked first, so an axis listed as a robot's virtual never uses its own
// motion entry.
double Controller::DposLocked(int axis, double t) const {
  // A virtual axis of a robot stands where the robot's kinematics put it.
  for (const RobotConfig &r : machine_.robots)
    for (size_t k = 0; k < r.virtuals.size(); ++k)
      if (r.virtuals[k] == axis) return VirtualPosition(machine_, r, k, t);
  return AxisPosition(machine_, axis, t);
}

// World positions are the demanded positions, with no further transform.
double Controller::WorldLocked(int axis, double t) const { return DposLocked(axis, t); }

double Controller::Dpos(int axis) const {
  std::lock_guard<std::mutex> lock(mu_);
  return DposLocked(axis, NowLocked());
}
double Controller::Mpos(int axis) const {
  std::lock_guard<std::mutex> lock(mu_);
  // MPOS is the demanded position kMposLag seconds earlier, so the measured position trails the
  // demand.
  return DposLocked(axis, NowLocked() - kMposLag);
}
double Controller::WorldDpos(int axis) const {
  std::lock_guard<std::mutex> lock(mu_);
  return WorldLocked(axis, NowLocked());
}
double Controller::Units(int axis) const {
  std::lock_guard<std::mutex> lock(mu_);
  return UnitsLocked(axis);
}
// Callers hold mu_. The time t is passed in, so one line can read several values at the same
// instant.
uint32_t Controller::ValueLocked(const std::string &name, long i, double t, double *out) const {
  auto index = [&](size_t size) { return i >= 0 && static_cast<size_t>(i) < size; };
  const size_t axes = static_cast<size_t>(machine_.axes);
  // TABLE and VR are served from this controller's memory with a bounds check, and a negative
  // index counts as out of range.
  if (name == "TABLE" || name == "VR") {
    const std::vector<float> &v = name == "TABLE" ? table_ : vr_;
    if (!index(v.size())) return kStatusIndexOver;
    *out = v[static_cast<size_t>(i)];
    return 0;
  }
  // Any name other than the four axis parameters goes to the batch state, which takes its own lock
  // while mu_ is held here. The lock order is therefore mu_ first, then the batch state's lock.
  if (name != "UNITS" && name != "DPOS" && name != "MPOS" && name != "WORLD_DPOS")
    return families_->batch().Value(name, i, out);  // the globals and arrays tests set
  // Axis parameters accept an index from 0 to machine_.axes - 1.
  if (!index(axes)) return kStatusIndexOver;
  int axis = static_cast<int>(i);
  if (name == "UNITS") *out = UnitsLocked(axis);
  else if (name == "DPOS") *out = DposLocked(axis, t);
  else if (name == "MPOS") *out = DposLocked(axis, t - kMposLag);
  else *out = WorldLocked(axis, t);
  return 0;
}

uint32_t Controller::Value(const std::string &name, long index, double *out) const {
  std::lock_guard<std::mutex> lock(mu_);
  return ValueLocked(name, index, NowLocked(), out);
}

MachineConfig Controller::Machine() const {
  std::lock_guard<std::mutex> lock(mu_);
  return machine_;
}

LineResult Controller::Execute(const std::string &line) {
  std::lock_guard<std::mutex> lock(mu_);
  // The interpreter runs with mu_ held and the time fixed when the line starts, so every value one
  // line reads belongs to one instant.
  return Interpreter(*this, NowLocked()).Run(line);
}

std::string Controller::RunLine(const std::string &line, uint32_t *status, Session *session) {
  LineResult r = Execute(line);
  // A line that sets automatic updates (autoup 0 or 1) switches them for the session that ran it,
  // while a negative autoup leaves them alone.
  if (session && r.autoup >= 0) session->SetAutoUp(r.autoup == 1);
  if (status) *status = r.status;
  return r.output;
}

uint16_t Controller::NextPushSequence() {
  std::lock_guard<std::mutex> lock(mu_);
  // Sequence numbers wrap from 65535 to 1, skipping 0.
  if (++push_sequence_ == 0) push_sequence_ = 1;
  return push_sequence_;
}

// Sessions() copies the live list first, so each push runs without mu_. The result is how many
// sessions with automatic updates were sent the code-400 message.
int Controller::PushAuto(int32_t value, const std::string &text) {
  int n = 0;
  std::vector<uint8_t> data(text.begin(), text.end());
  for (auto &s : Sessions()) {
    if (!s->AutoUp()) continue;
    s->Push(400, value, data);
    ++n;
  }
  return n;
}

// The record is 60 bytes: version 1 at byte 0, the axis count as 16-bit little-endian at byte 4,
// and the TABLE, VR and register sizes as 32-bit little-endian at bytes 12, 16 and 20. Every other
// byte stays 0.
std::vector<uint8_t> Controller::SpecRecord() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<uint8_t> rec(60, 0);
  rec[0] = 1;  // record version
  rec[4] = static_cast<uint8_t>(machine_.axes);
  rec[5] = static_cast<uint8_t>(machine_.axes >> 8);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) rec[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(12, static_cast<uint32_t>(table_.size()));
  put32(16, static_cast<uint32_t>(vr_.size()));
  put32(20, static_cast<uint32_t>(registers_.size()));
  return rec;
}

namespace {

// This is the largest register-read payload; a read needing more bytes is refused with
// kStatusParamOverMax.
constexpr size_t kMaxReplyData = kMaxFrame - 8 - 10;  // MBAP, unit, function, reply head

// Register areas as the request names them (area code, element width).
enum Area : uint8_t { kAreaM = 6, kAreaD = 8, kAreaTable = 17, kAreaVrInt = 253, kAreaVr = 254 };

}  // namespace

CommandReply Controller::RegisterRead(const std::vector<uint8_t> &args) {
  CommandReply r;
  // The 8-byte head holds area, width in bits, a 16-bit count and a 32-bit first index, all
  // little-endian. The index is read as signed, so 0xFFFFFFFF becomes -1 and in_range refuses it.
  if (args.size() < 8) return {true, kStatusParamRange, {}};
  uint8_t area = args[0], width = args[1];
  size_t count = Le16(&args[2]);
  int64_t first = static_cast<int32_t>(Le32(&args[4]));
  // The reply size rounds the bit count up to whole bytes: 10 coils of width 1 take 2 bytes, and 3
  // floats of width 32 take 12.
  size_t bytes = (static_cast<size_t>(width) * count + 7) / 8;
  if (bytes > kMaxReplyData) return {true, kStatusParamOverMax, {}};
  std::lock_guard<std::mutex> lock(mu_);
  auto in_range = [&](size_t size) { return first >= 0 && static_cast<size_t>(first) + count <= size; };
  // f is used only after in_range has passed, so the clamp to 0 only keeps a negative value from
  // being converted.
  size_t f = static_cast<size_t>(std::max<int64_t>(first, 0));
  switch (area) {
    case kAreaTable:
    case kAreaVr:
    case kAreaVrInt: {
      const std::vector<float> &src = area == kAreaTable ? table_ : vr_;
      // TABLE accepts width 32 or 64 and VR only 32; both VR areas read the same floats.
      if (!(width == 32 || (width == 64 && area == kAreaTable))) return {true, kStatusParamRange, {}};
      if (!in_range(src.size())) return {true, kStatusIndexOver, {}};
      for (size_t i = 0; i < count; ++i) {
        float v = src[f + i];
        if (width == 64) {
          // A 64-bit read widens the stored float to a double, so 0.1f comes back as the double
          // nearest that float rather than 0.1.
          double d = v;
          uint64_t bits;
          std::memcpy(&bits, &d, 8);
          for (int k = 0; k < 8; ++k) r.data.push_back(static_cast<uint8_t>(bits >> (8 * k)));
        } else if (area == kAreaVrInt) {
          // The integer view clamps to ±2147483520, the largest float below 2^31, so the
          // conversion to int32_t stays in range. The conversion truncates toward zero, so 2.7
          // gives 2.
          PutLe32(r.data, static_cast<uint32_t>(static_cast<int32_t>(std::clamp(v, -2147483520.0f, 2147483520.0f))));
        } else {
          uint32_t bits;
          // A 32-bit read sends the float's bits unchanged, NaNs included.
          std::memcpy(&bits, &v, 4);
          PutLe32(r.data, bits);
        }
      }
      return r;
    }
    case kAreaD:
      if (width != 16) return {true, kStatusParamRange, {}};
      if (!in_range(registers_.size())) return {true, kStatusIndexOver, {}};
      for (size_t i = 0; i < count; ++i) PutLe16(r.data, registers_[f + i]);
      return r;
    case kAreaM:
      if (width != 1) return {true, kStatusParamRange, {}};
      if (!in_range(coils_.size())) return {true, kStatusIndexOver, {}};
      r.data.assign(bytes, 0);
      for (size_t i = 0; i < count; ++i)
        if (coils_[f + i]) r.data[i / 8] = static_cast<uint8_t>(r.data[i / 8] | (1u << (i % 8)));
      return r;
    default:
      return {true, kStatusParamRange, {}};
  }
}

CommandReply Controller::RegisterWrite(const std::vector<uint8_t> &args) {
  if (args.size() < 8) return {true, kStatusParamRange, {}};
  uint8_t area = args[0], width = args[1];
  size_t count = Le16(&args[2]);
  int64_t first = static_cast<int32_t>(Le32(&args[4]));
  size_t bytes = (static_cast<size_t>(width) * count + 7) / 8;
  // The payload after the head must be exactly the bytes that width and count call for: 4 floats
  // of width 32 need 16.
  if (args.size() - 8 != bytes) return {true, kStatusParamRange, {}};
  const uint8_t *d = args.data() + 8;
  std::lock_guard<std::mutex> lock(mu_);
  auto in_range = [&](size_t size) { return first >= 0 && static_cast<size_t>(first) + count <= size; };
  size_t f = static_cast<size_t>(std::max<int64_t>(first, 0));
  switch (area) {
    case kAreaTable:
    case kAreaVr:
    case kAreaVrInt: {
      std::vector<float> &dst = area == kAreaTable ? table_ : vr_;
      if (!(width == 32 || (width == 64 && area == kAreaTable))) return {true, kStatusParamRange, {}};
      if (!in_range(dst.size())) return {true, kStatusIndexOver, {}};
      for (size_t i = 0; i < count; ++i) {
        if (width == 64) {
          uint64_t bits = 0;
          for (int k = 0; k < 8; ++k) bits |= static_cast<uint64_t>(d[i * 8 + static_cast<size_t>(k)]) << (8 * k);
          double v;
          std::memcpy(&v, &bits, 8);
          // A 64-bit write is narrowed to float, so any precision beyond a float's is lost.
          dst[f + i] = static_cast<float>(v);
        } else if (area == kAreaVrInt) {
          // The integer view stores the signed 32-bit value converted to float, so magnitudes
          // above 2^24 round to the nearest float.
          dst[f + i] = static_cast<float>(static_cast<int32_t>(Le32(d + i * 4)));
        } else {
          uint32_t bits = Le32(d + i * 4);
          // A 32-bit write stores the sent bits unchanged, NaNs included.
          std::memcpy(&dst[f + i], &bits, 4);
        }
      }
      return {};
    }
    case kAreaD:
      if (width != 16) return {true, kStatusParamRange, {}};
      if (!in_range(registers_.size())) return {true, kStatusIndexOver, {}};
      for (size_t i = 0; i < count; ++i) registers_[f + i] = Le16(d + i * 2);
      return {};
    case kAreaM:
      if (width != 1) return {true, kStatusParamRange, {}};
      if (!in_range(coils_.size())) return {true, kStatusIndexOver, {}};
      for (size_t i = 0; i < count; ++i) coils_[f + i] = (d[i / 8] >> (i % 8)) & 1;
      return {};
    default:
      return {true, kStatusParamRange, {}};
  }
}

// Serves the standard coil and register functions on the same memory, with big-endian fields; any
// other function code gets exception 1. A reply starts with the function code, or with function |
// 0x80 followed by an exception code.
std::vector<uint8_t> Controller::StandardFunction(uint8_t function, const std::vector<uint8_t> &data) {
  auto exception = [&](uint8_t code) { return std::vector<uint8_t>{static_cast<uint8_t>(function | 0x80), code}; };
  constexpr uint8_t kIllegalFunction = 1, kIllegalAddress = 2, kIllegalValue = 3;
  if (function != kFnReadCoils && function != kFnReadRegisters && function != kFnWriteCoil &&
      function != kFnWriteRegister && function != kFnWriteCoils && function != kFnWriteRegisters)
    return exception(kIllegalFunction);
  // Every supported function starts with a 16-bit address followed by a 16-bit field: a count for
  // reads and multiple writes, the value itself for single writes.
  if (data.size() < 4) return exception(kIllegalValue);
  size_t start = Be16(&data[0]);
  size_t count = Be16(&data[2]);
  std::vector<uint8_t> out{function};
  std::lock_guard<std::mutex> lock(mu_);
  switch (function) {
    case kFnReadCoils: {
      // A coil read replies with a byte count and then the coils packed eight per byte, low bit
      // first; 10 coils give n = 2.
      if (data.size() != 4 || count < 1 || count > 2000) return exception(kIllegalValue);
      if (start + count > coils_.size()) return exception(kIllegalAddress);
      size_t n = (count + 7) / 8;
      out.push_back(static_cast<uint8_t>(n));
      out.resize(2 + n, 0);
      for (size_t i = 0; i < count; ++i)
        if (coils_[start + i]) out[2 + i / 8] = static_cast<uint8_t>(out[2 + i / 8] | (1u << (i % 8)));
      return out;
    }
    case kFnReadRegisters: {
      // At most 125 registers may be read, so the byte count of count * 2 is at most 250 and fits
      // in one byte.
      if (data.size() != 4 || count < 1 || count > 125) return exception(kIllegalValue);
      if (start + count > registers_.size()) return exception(kIllegalAddress);
      out.push_back(static_cast<uint8_t>(count * 2));
      for (size_t i = 0; i < count; ++i) PutBe16(out, registers_[start + i]);
      return out;
    }
    case kFnWriteCoil: {
      // A single coil write accepts only 0xFF00 for on and 0 for off, and the reply echoes the
      // request.
      if (data.size() != 4 || (count != 0xFF00 && count != 0)) return exception(kIllegalValue);
      if (start >= coils_.size()) return exception(kIllegalAddress);
      coils_[start] = count == 0xFF00;
      out.insert(out.end(), data.begin(), data.end());
      return out;
    }
    case kFnWriteRegister: {
      if (data.size() != 4) return exception(kIllegalValue);
      if (start >= registers_.size()) return exception(kIllegalAddress);
      registers_[start] = static_cast<uint16_t>(count);
      out.insert(out.end(), data.begin(), data.end());
      return out;
    }
    case kFnWriteCoils: {
      // At most 1968 coils may be written, and the byte count at offset 4 must match them: 10
      // coils need 2 bytes, for a 7-byte payload.
      if (data.size() < 5 || count < 1 || count > 1968 || data[4] != (count + 7) / 8 || data.size() != 5u + data[4])
        return exception(kIllegalValue);
      if (start + count > coils_.size()) return exception(kIllegalAddress);
      for (size_t i = 0; i < count; ++i) coils_[start + i] = (data[5 + i / 8] >> (i % 8)) & 1;
      out.insert(out.end(), data.begin(), data.begin() + 4);
      return out;
    }
    // Only write-multiple-registers reaches this branch. It takes at most 123 registers with a
    // byte count of count * 2, and the reply echoes the start and count.
    default: {  // write registers
      if (data.size() < 5 || count < 1 || count > 123 || data[4] != count * 2 || data.size() != 5u + data[4])
        return exception(kIllegalValue);
      if (start + count > registers_.size()) return exception(kIllegalAddress);
      for (size_t i = 0; i < count; ++i) registers_[start + i] = Be16(&data[5 + 2 * i]);
      out.insert(out.end(), data.begin(), data.begin() + 4);
      return out;
    }
  }
}

}  // namespace qmcsim
