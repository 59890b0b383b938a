// The simulated controller's program tasks and what the debugging requests
// read about them: files, symbols, local variables, expansion cards and the
// message text.
//   103 resume (paused tasks run)  104 pause (running tasks pause)
//   105 stop (every task stops)    300 step a task  301 leave stepping
//   306 task record  307 file name  308 call-stack level  309 symbol
//   313 local variable  320 expansion card  330 message text in pieces
// Numbers beyond the tables (tasks, files, cards) and unknown names are
// refused with kStatusParamRange and kStatusUnknownName.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "controller.h"

namespace qmcsim {

enum TaskRun : uint8_t { kTaskStopped = 0, kTaskRunning = 1, kTaskPaused = 3, kTaskStepping = 5 };

struct TaskRecord {
  uint8_t run = kTaskStopped;
  uint8_t online = 0;  // 1 while a step holds the task
  int16_t line = 0;
  int32_t position = 0;
  std::string file;  // 26 characters go out
  std::vector<std::string> stack;  // call-stack names, outermost first
};

struct SymbolRecord {
  int16_t type = 0;
  int32_t value = 0;
  int32_t first = 0, second = 0;
};

struct LocalRecord {
  int32_t value = 0, first = 0, second = 0;
  std::string name;
};

class TaskState {
 public:
  static constexpr int kTasks = 22;
  static constexpr int kFiles = 32;
  using Card = std::array<uint8_t, 11>;

  TaskState() { Reset(); }
  std::optional<CommandReply> Serve(const CommandRequest &req);

  void SetTask(int task, const TaskRecord &t);
  TaskRecord Task(int task) const;
  void SetFile(int file, const std::string &name);
  void SetSymbol(uint16_t scope, const std::string &name, const SymbolRecord &s);
  // Local variable `index` of a task's call level (the three request words).
  void SetLocal(int32_t task, uint16_t level, uint16_t index, const LocalRecord &l);
  void SetCards(const std::vector<Card> &cards);
  // Message text, served `piece` bytes a request (flag 0 while more follows).
  void SetMessage(const std::string &text, size_t piece = 1000);
  // The arguments of the last step request (packet bytes 6 to 15).
  std::vector<uint8_t> LastStep() const;
  void Reset();

 private:
  CommandReply TaskReply(int task) const;
  CommandReply StackReply(int task, int level) const;

  mutable std::mutex mu_;
  std::array<TaskRecord, kTasks> tasks_;
  std::array<std::string, kFiles> files_;
  std::map<std::pair<uint16_t, std::string>, SymbolRecord> symbols_;
  std::map<std::array<int32_t, 3>, LocalRecord> locals_;
  std::vector<Card> cards_;
  std::string message_;
  size_t piece_ = 1000;
  std::vector<uint8_t> last_step_;
};

}  // namespace qmcsim
