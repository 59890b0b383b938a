/*
 * Holds the simulated controller's task table, file names, symbols, local variables, expansion
 * cards and pending message text, and answers the debugging request codes from them. Serve reads
 * the arguments, takes mu_, and then either changes state or builds a reply; codes it does not
 * handle yield nullopt for the caller to deal with. The Set methods, Task and LastStep take the
 * same mutex, so they can run alongside Serve from other threads. Reset restores one running task
 * in MAIN.BAS with a two-name stack, two file names, one symbol and one card.
 */
#include "task_state.h"

#include <algorithm>

#include "request_args.h"

namespace qmcsim {

void TaskState::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  for (int t = 0; t < kTasks; ++t) tasks_[static_cast<size_t>(t)] = TaskRecord{};
  tasks_[0] = TaskRecord{kTaskRunning, 0, 12, 0x40, "MAIN.BAS", {"MAIN", "HOME"}};
  for (int f = 0; f < kFiles; ++f) files_[static_cast<size_t>(f)].clear();
  files_[0] = "MAIN.BAS";
  files_[1] = "HOME.BAS";
  symbols_.clear();
  symbols_[{0, "SPEED"}] = SymbolRecord{2, 0, 0, 1};
  locals_.clear();
  cards_ = {Card{0x31, 0x12, 0, 0, 0, 1, 16, 16, 0, 0, 1}};
  message_.clear();
  last_step_.clear();
}

std::optional<CommandReply> TaskState::Serve(const CommandRequest &req) {
  const Args a(req.args);
  std::lock_guard<std::mutex> lock(mu_);
  // each moves only tasks in state `from` to `to`. Resume therefore leaves stopped and stepping
  // tasks alone, and pause changes only running ones.
  auto each = [&](uint8_t from, uint8_t to) {
    for (TaskRecord &t : tasks_)
      if (t.run == from) t.run = to;
    return Done();
  };
  switch (req.code) {
    case 103: return each(kTaskPaused, kTaskRunning);
    case 104: return each(kTaskRunning, kTaskPaused);
    case 105:
      // Stop also clears online, so a task held by a step is released too.
      for (TaskRecord &t : tasks_) t.run = kTaskStopped, t.online = 0;
      return Done();
    case 300: {
      const int task = a.U16(6);
      if (a.PacketLength() != 16 || task >= kTasks) return Refuse(kStatusParamRange);
      TaskRecord &t = tasks_[static_cast<size_t>(task)];
      t.run = kTaskStepping;
      t.online = 1;
      // A step only advances the line counter by one and marks the task held.
      t.line = static_cast<int16_t>(t.line + 1);
      // The raw argument bytes are kept so LastStep can show what the most recent step asked for.
      last_step_.assign(req.args.begin(), req.args.end());
      return Done();
    }
    case 301:
      // Leaving stepping pauses only the tasks a step holds (online), whatever their run state.
      for (TaskRecord &t : tasks_)
        if (t.online) t.online = 0, t.run = kTaskPaused;
      return Done();
    case 306: {
      const int task = a.U16(6);
      if (a.PacketLength() != 8 || task >= kTasks) return Refuse(kStatusParamRange);
      return TaskReply(task);
    }
    case 307: {
      const int file = a.U16(6);
      if (a.PacketLength() != 8 || file >= kFiles) return Refuse(kStatusParamRange);
      CommandReply r;
      PutField(r.data, files_[static_cast<size_t>(file)], 26);
      return r;
    }
    case 308: {
      const int task = a.U16(6);
      if (a.PacketLength() != 10 || task >= kTasks) return Refuse(kStatusParamRange);
      return StackReply(task, a.U16(8));
    }
    case 309: {
      std::string name;
      // The scope word at offset 6 and the name at offset 8 together form the map key, so the same
      // name can exist in several scopes.
      if (!a.Text(8, &name)) return Refuse(kStatusParamRange);
      auto it = symbols_.find({a.U16(6), name});
      if (it == symbols_.end()) return Refuse(kStatusUnknownName);
      CommandReply r;
      PutLe16(r.data, static_cast<uint16_t>(it->second.type));
      // A zero word follows the type, then the value and the two extra words, making a 16-byte
      // reply.
      PutLe16(r.data, 0);
      PutLe32(r.data, static_cast<uint32_t>(it->second.value));
      PutLe32(r.data, static_cast<uint32_t>(it->second.first));
      PutLe32(r.data, static_cast<uint32_t>(it->second.second));
      return r;
    }
    case 313: {
      if (a.PacketLength() != 14) return Refuse(kStatusParamRange);
      // The key is the 32-bit task word at offset 6 followed by the level and index words, in
      // SetLocal's order. A 14-byte request carries exactly these fields (6 + 4 + 2 + 2).
      auto it = locals_.find({a.I32(6), a.U16(10), a.U16(12)});
      if (it == locals_.end()) return Refuse(kStatusUnknownName);
      CommandReply r;
      PutLe32(r.data, static_cast<uint32_t>(it->second.value));
      PutLe32(r.data, static_cast<uint32_t>(it->second.first));
      PutLe32(r.data, static_cast<uint32_t>(it->second.second));
      r.data.insert(r.data.end(), it->second.name.begin(), it->second.name.end());
      // The name comes after the three 32-bit words and is zero-terminated.
      r.data.push_back(0);
      return r;
    }
    case 320: {
      const size_t card = a.U16(6);
      // The index is checked against however many cards SetCards last gave (one after Reset).
      if (a.PacketLength() != 8 || card >= cards_.size()) return Refuse(kStatusParamRange);
      CommandReply r;
      r.data.assign(cards_[card].begin(), cards_[card].end());
      return r;
    }
    case 330: {
      // Each request takes at most piece_ bytes off the front of the message, and the flag is 1
      // when this piece empties it. With 2500 bytes and piece 1000, the replies carry 1000, 1000
      // and 500 bytes with flags 0, 0 and 1. After that, or with no message, a reply has flag 1
      // and no text.
      const size_t n = std::min(piece_, message_.size());
      CommandReply r;
      r.data.push_back(n < message_.size() ? 0 : 1);
      r.data.insert(r.data.end(), message_.begin(), message_.begin() + static_cast<std::ptrdiff_t>(n));
      message_.erase(0, n);
      return r;
    }
    default: return std::nullopt;
  }
}

// Caller holds mu_.
CommandReply TaskState::TaskReply(int task) const {
  const TaskRecord &t = tasks_[static_cast<size_t>(task)];
  CommandReply r;
  r.data.push_back(t.run);
  r.data.push_back(t.online);
  PutLe16(r.data, static_cast<uint16_t>(t.line));
  PutLe32(r.data, static_cast<uint32_t>(t.position));
  PutField(r.data, t.file, 26);
  return r;
}

// Caller holds mu_. Level 0 is the innermost call.
CommandReply TaskState::StackReply(int task, int level) const {
  const TaskRecord &t = tasks_[static_cast<size_t>(task)];
  // level counts from the innermost call and is checked against the stack depth before indexing.
  // An empty stack therefore refuses every level.
  if (static_cast<size_t>(level) >= t.stack.size()) return Refuse(kStatusParamRange);
  CommandReply r;
  PutLe32(r.data, static_cast<uint32_t>(t.line + level));
  r.data.push_back(static_cast<uint8_t>(t.stack.size()));
  // The stack is stored outermost first, so level 0 takes the last name. With {MAIN, HOME}, level
  // 0 is HOME and level 1 is MAIN.
  PutField(r.data, t.stack[t.stack.size() - 1 - static_cast<size_t>(level)], 23);
  return r;
}

void TaskState::SetTask(int task, const TaskRecord &t) {
  std::lock_guard<std::mutex> lock(mu_);
  // Out-of-range task numbers are ignored without an error.
  if (task >= 0 && task < kTasks) tasks_[static_cast<size_t>(task)] = t;
}
TaskRecord TaskState::Task(int task) const {
  std::lock_guard<std::mutex> lock(mu_);
  return task >= 0 && task < kTasks ? tasks_[static_cast<size_t>(task)] : TaskRecord{};
}
void TaskState::SetFile(int file, const std::string &name) {
  std::lock_guard<std::mutex> lock(mu_);
  if (file >= 0 && file < kFiles) files_[static_cast<size_t>(file)] = name;
}
void TaskState::SetSymbol(uint16_t scope, const std::string &name, const SymbolRecord &s) {
  std::lock_guard<std::mutex> lock(mu_);
  symbols_[{scope, name}] = s;
}
void TaskState::SetLocal(int32_t task, uint16_t level, uint16_t index, const LocalRecord &l) {
  std::lock_guard<std::mutex> lock(mu_);
  locals_[{task, level, index}] = l;
}
void TaskState::SetCards(const std::vector<Card> &cards) {
  std::lock_guard<std::mutex> lock(mu_);
  cards_ = cards;
}
void TaskState::SetMessage(const std::string &text, size_t piece) {
  std::lock_guard<std::mutex> lock(mu_);
  message_ = text;
  // The piece size is capped at 2000 bytes per reply.
  piece_ = std::clamp<size_t>(piece, 0, 2000);
}
std::vector<uint8_t> TaskState::LastStep() const {
  std::lock_guard<std::mutex> lock(mu_);
  return last_step_;
}

}  // namespace qmcsim
