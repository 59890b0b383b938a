// The request families served beside the controller core: identity and
// I/O, program tasks and debugging, the remote display and camera images,
// maintenance, motion batches, arrays, breakpoints and named locks. The
// controller owns one; tests reach each part to set what the controller
// would hold and to see what the requests did.
//   203  format the store: every program file name is wiped
//   204  restart: every part back to its state at start; links stay
//   206  set the MAC address: exactly 12 hex digits and a zero byte
//   207  the MAC address: 12 hex digits and a zero byte
//   223  clear the log      227  defaults (I/O back to start)
#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "batch_state.h"
#include "controller.h"
#include "display_state.h"
#include "io_state.h"
#include "task_state.h"

namespace qmcsim {

struct Maintenance {
  int formats = 0;
  int32_t format_argument = 0;
  int restarts = 0;
  int log_clears = 0;
  int defaults = 0;
  int32_t default_argument = 0;
  std::string mac = "02005AC0FFEE";
};

class Families {
 public:
  explicit Families(Controller &c) : batch_(c) {}
  std::optional<CommandReply> Serve(const CommandRequest &req);

  IoState &io() { return io_; }
  TaskState &tasks() { return tasks_; }
  DisplayState &display() { return display_; }
  BatchState &batch() { return batch_; }
  LockTable &locks() { return locks_; }
  Maintenance maintenance() const;

 private:
  std::optional<CommandReply> ServeMaintenance(const CommandRequest &req);

  IoState io_;
  TaskState tasks_;
  DisplayState display_;
  BatchState batch_;
  LockTable locks_;
  mutable std::mutex mu_;  // maintenance_
  Maintenance maintenance_;
};

}  // namespace qmcsim
