// Motion batches, named float arrays and globals, program breakpoints and
// named locks of the simulated controller.
//   7    a batch of multi-axis lines; its length must be
//        14 + 4 x ((axes - 1) / 4) + 4 x lines x axes; the reply's i32 at
//        data offset 4 is the number of lines queued so far
//   146  write floats into a named array (TABLE and VR are the controller's)
//   147  read them back
//   331  add a breakpoint to a file  332 delete one  333 clear every file
// Names are upper-cased as the interpreter does; unknown names give
// kStatusUnknownName, elements past an array's end kStatusIndexOver.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "controller.h"

namespace qmcsim {

struct BatchLine {
  std::vector<uint8_t> axes;
  std::vector<int32_t> values;  // one per axis, bit for bit
  uint8_t first = 0, second = 0;
};

class BatchState {
 public:
  explicit BatchState(Controller &c) : c_(c) {}
  std::optional<CommandReply> Serve(const CommandRequest &req);

  std::vector<BatchLine> Lines() const;
  void SetGlobal(const std::string &name, double v);
  void SetArray(const std::string &name, const std::vector<float> &values);
  std::vector<float> Array(const std::string &name) const;
  // Breakpoints of a file: (number, byte value).
  std::set<std::pair<int32_t, uint8_t>> Breakpoints(const std::string &file) const;
  // A global or array element for the interpreter: 0, kStatusUnknownName or
  // kStatusIndexOver. Takes only this state's lock.
  uint32_t Value(const std::string &name, long index, double *out) const;
  void Reset();

 private:
  CommandReply Batch(const CommandRequest &req);
  CommandReply ArrayRequest(const CommandRequest &req);

  Controller &c_;
  mutable std::mutex mu_;
  std::vector<BatchLine> lines_;
  std::map<std::string, double> globals_;
  std::map<std::string, std::vector<float>> arrays_;
  std::map<std::string, std::set<std::pair<int32_t, uint8_t>>> breaks_;
};

// Named locks taken by command lines: "Lock(name)" holds the line (the
// link's command keeps running) while another link holds the name;
// "UnLock(name)" frees it. A link's locks go with it.
class LockTable {
 public:
  enum class Line { kOther, kDone, kWait };
  Line Run(const std::string &line, int session);
  void ReleaseAll(int session);
  int Holder(const std::string &name) const;  // 0: free

 private:
  mutable std::mutex mu_;
  std::map<std::string, int> held_;
};

}  // namespace qmcsim
