// qmcsim's controller core: the simulated motion controller that answers
// the command protocol carried in Modbus functions 72/73 and the standard
// Modbus functions 1/3/5/6/15/16, in-process and without threads of its own.
//
// Driving it:
//   qmcsim::Controller c(cfg);                         // config: unit, memory sizes, robots
//   auto s = c.OpenSession(Framing::kTcp, write, close); // one per connection
//   s->Feed(bytes, n);                                 // requests in; replies go to `write`
// A front end (TcpServer, ...) does the OpenSession/Feed part over real
// sockets. Tests reach into the controller through the fault plan
// (Faults()), the request log (Log()), custom answers (SetHandler()), and the
// memory and robot accessors.
//
// Answers, by command code: 0 keep-alive (logged, no reply); 1 state and
// stop/pause task; 2/3/4 the buffered command channel (text, free space,
// reply pieces); 5 a direct command; 109 the 60-byte capability record;
// 144/145 register areas; 148 the resume state of a bulk transfer; the
// transfer codes of file_store.h; 427/428 cycle upload; 103 runs a program of
// the stored project (ArchiveStore). Other codes get status
// kStatusUnknownRequest.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "archive_store.h"
#include "fault.h"
#include "file_store.h"
#include "interpreter.h"
#include "robot.h"
#include "wire.h"

namespace qmcsim {

class Session;
class LineRunner;
class Families;

// Controller status codes used in replies (the controller's own numbering).
// The measured position trails the demanded one by this much (seconds).
constexpr double kMposLag = 0.02;

constexpr uint32_t kStatusIndexOver = 2024;       // array index beyond the area
constexpr uint32_t kStatusUnknownName = 2033;     // a name the interpreter does not know
constexpr uint32_t kStatusUnknownRequest = 2043;  // a command code the controller does not serve
constexpr uint32_t kStatusLineNotEnded = 2049;    // a command line longer than the buffer
constexpr uint32_t kStatusSyntax = 2060;          // malformed command text
constexpr uint32_t kStatusParamOverMax = 2061;    // more data than the request may carry
constexpr uint32_t kStatusParamRange = 2062;      // a request argument out of range

struct Config {
  uint8_t unit = 1;                 // answers this unit address and 254
  MachineConfig machine;            // axes, robots, axis motion
  int command_capacity = 256;       // bytes of each session's command buffer
  int piece_max = 1000;             // most text bytes per request-4 piece
  int autoup_period_ms = 0;         // > 0: sessions that asked for 400 pushes get one this often
  uint8_t state = 0;                // request 1: state byte
  uint8_t stop_task = 0;            // request 1: task that caused the last stop or pause
  size_t table_size = kTableEntries; // TABLE elements (float32)
  size_t vr_size = 4096;            // VR elements (float32)
  size_t coils = 8192;              // Modbus coil image (also area "M")
  size_t registers = 8192;          // Modbus holding registers (also area "D")
  size_t log_limit = 100000;        // requests kept in the log; the oldest go first; 0: no log at all
  std::string store_dir;            // where downloaded project files are written; empty: memory only
};

// One request as it arrived, with the time it arrived.
struct LogEntry {
  uint64_t id = 0;                                 // increasing, one per request
  std::chrono::steady_clock::time_point time;      // when its bytes arrived
  // When its reply went out, marked before its bytes can reach the peer;
  // zero: none (yet), or it never got out.
  std::chrono::steady_clock::time_point replied{};
  int session = 0;
  uint8_t function = 0;
  uint16_t code = 0;           // function 72: command code
  uint16_t sequence = 0;       // function 72: sequence number
  std::vector<uint8_t> bytes;  // function 72: the whole command packet; else the data after the function byte
  // Codes 2 and 5: the command text (up to a zero byte).
  std::string Text() const;
};

struct CommandRequest {
  uint16_t code = 0;
  uint16_t sequence = 0;
  std::vector<uint8_t> args;  // the packet after its 6-byte head
};

struct CommandReply {
  bool respond = true;  // false: no reply at all
  uint32_t status = 0;
  std::vector<uint8_t> data;
};

using CommandHandler = std::function<CommandReply(const CommandRequest &)>;

class Controller {
 public:
  explicit Controller(Config cfg = {});
  ~Controller();
  Controller(const Controller &) = delete;
  Controller &operator=(const Controller &) = delete;

  uint8_t unit() const { return unit_; }

  // A new connection. `write` must send all bytes or return false; `close`
  // ends the connection (a fault may ask for it). Both are called on the
  // thread that feeds the session or on a front end's timer thread, never
  // at once for one session.
  std::shared_ptr<Session> OpenSession(Framing framing, std::function<bool(const uint8_t *, size_t)> write,
                                       std::function<void()> close);
  std::vector<std::shared_ptr<Session>> Sessions() const;

  FaultPlan &Faults() { return faults_; }
  // The project that archive downloads brought, and the programs it runs.
  ArchiveStore &Archives() { return archives_; }
  // I/O, tasks, display, maintenance, batches, arrays, breakpoints, locks (families.h).
  Families &families() { return *families_; }
  // File stores and bulk transfer settings (file_store.h).
  FileStore &Files() { return files_; }

  std::vector<LogEntry> Log() const;
  void ClearLog();
  // Number of logged requests of a function (and command code, -1 = any).
  size_t CountLog(uint8_t function, int code = -1) const;
  // Waits until the log satisfies `pred` or the time-out passes.
  bool WaitForLog(const std::function<bool(const std::vector<LogEntry> &)> &pred, int timeout_ms) const;

  // Replaces the built-in answer to one command code (an empty function restores it).
  void SetHandler(uint16_t code, CommandHandler handler);
  CommandHandler Handler(uint16_t code) const;
  // Sees every command request before it is answered, on the serving
  // thread (an empty function removes it): a test's look at the other side
  // while a request is in flight.
  void SetObserver(std::function<void(const CommandRequest &)> observer);
  std::function<void(const CommandRequest &)> Observer() const;

  float Table(size_t i) const;
  void SetTable(size_t i, float v);
  float Vr(size_t i) const;
  void SetVr(size_t i, float v);
  uint16_t Register(size_t i) const;
  void SetRegister(size_t i, uint16_t v);
  bool Coil(size_t i) const;
  void SetCoil(size_t i, bool on);
  void SetState(uint8_t state, uint8_t stop_task);
  std::pair<uint8_t, uint8_t> State() const;
  // Size of every command buffer from now on; 0 reports no free space ever.
  void SetCommandCapacity(int bytes);
  int CommandCapacity() const;
  void SetPieceMax(int bytes);
  int PieceMax() const;

  // Controller time in seconds since start; tests may hold it still.
  void FreezeTime(double seconds);
  void UnfreezeTime();
  double Now() const;
  // Axis positions as the interpreter reports them.
  double Dpos(int axis) const;
  double Mpos(int axis) const;
  double WorldDpos(int axis) const;
  double Units(int axis) const;
  MachineConfig Machine() const;
  // A named value as the interpreter reads it (TABLE, VR, UNITS, DPOS,
  // MPOS, WORLD_DPOS with an index): 0 or the controller error.
  uint32_t Value(const std::string &name, long index, double *out) const;

  // Runs one line of command text; returns its printed output. `status`
  // gets 0 or the controller error of the line. The session (optional)
  // receives settings that belong to the connection (IFAUTOUP_PORT).
  std::string RunLine(const std::string &line, uint32_t *status, Session *session = nullptr);
  // The same without a session: everything the line asked for.
  LineResult Execute(const std::string &line);

  // Pushes (function 73) share one increasing sequence number, never 0.
  uint16_t NextPushSequence();
  // Sends a 400 packet to every session that asked for them; returns how many.
  int PushAuto(int32_t value, const std::string &text);

  // Used by Session. Without a log (log_limit 0) a session builds no
  // entries and reads no clock for them.
  bool Logging() const { return log_limit_ > 0; }
  uint64_t Record(LogEntry e);  // returns the entry's id
  void MarkReplied(uint64_t id, std::chrono::steady_clock::time_point t);
  std::vector<uint8_t> SpecRecord() const;
  CommandReply RegisterRead(const std::vector<uint8_t> &args);
  CommandReply RegisterWrite(const std::vector<uint8_t> &args);
  std::vector<uint8_t> StandardFunction(uint8_t function, const std::vector<uint8_t> &data);
  int AutoUpPeriodMs() const { return autoup_period_ms_; }

 private:
  friend class LineRunner;
  friend class Interpreter;
  double NowLocked() const;
  double DposLocked(int axis, double t) const;
  double WorldLocked(int axis, double t) const;
  double UnitsLocked(int axis) const;
  uint32_t ValueLocked(const std::string &name, long index, double t, double *out) const;

  const uint8_t unit_;
  const int autoup_period_ms_;
  FaultPlan faults_;
  ArchiveStore archives_;
  std::unique_ptr<Families> families_;
  FileStore files_;

  mutable std::mutex mu_;  // everything below
  MachineConfig machine_;
  std::vector<float> table_, vr_;
  std::vector<uint16_t> registers_;
  std::vector<uint8_t> coils_;
  uint8_t state_, stop_task_;
  int command_capacity_, piece_max_;
  std::chrono::steady_clock::time_point start_;
  bool frozen_ = false;
  double frozen_at_ = 0;
  std::vector<std::pair<uint16_t, CommandHandler>> handlers_;
  std::function<void(const CommandRequest &)> observer_;
  // Whether there are any, read without the lock by every request.
  std::atomic<size_t> handler_count_{0};
  std::atomic<bool> observed_{false};
  std::vector<std::weak_ptr<Session>> sessions_;
  int next_session_ = 1;
  uint16_t push_sequence_ = 0;

  mutable std::mutex log_mu_;
  mutable std::condition_variable log_cv_;
  mutable int log_waiters_ = 0;  // WaitForLog callers asleep on log_cv_ (log_mu_)
  const size_t log_limit_;
  uint64_t next_log_id_ = 1;
  std::deque<LogEntry> log_;
};

}  // namespace qmcsim
