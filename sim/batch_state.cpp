/*
 * Serves the batch, array and breakpoint request codes of the simulated controller and keeps their
 * state behind one mutex; Serve returns nullopt for any other code. Request fields are read
 * through Args at fixed byte offsets. TABLE and VR array requests go to the Controller's memory
 * through its own locking accessors, without this state's lock, while other names use the arrays
 * set by SetArray. LockTable separately records which session holds each name locked by command
 * lines.
 */
#include "batch_state.h"

#include <algorithm>
#include <cctype>

#include "request_args.h"

namespace qmcsim {
namespace {

std::string Upper(std::string s) {
  for (char &ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

bool IsName(const std::string &s) {
  // A name starts with a letter or '_' and continues with letters, digits and '_': "_A1" passes,
  // while "1A" and "" do not.
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; });
}

}  // namespace

std::optional<CommandReply> BatchState::Serve(const CommandRequest &req) {
  const Args a(req.args);
  switch (req.code) {
    case 7: return Batch(req);
    case 146:
    case 147: return ArrayRequest(req);
    case 331:
    case 332: {
      // The file name text starts at offset 11 for an add, after the byte value at 10, and at
      // offset 10 for a delete.
      const size_t name_at = req.code == 331 ? 11 : 10;
      std::string file;
      if (!a.Text(name_at, &file) || file.empty()) return Refuse(kStatusParamRange);
      std::lock_guard<std::mutex> lock(mu_);
      // operator[] creates an empty set the first time a file is named, for a delete as well as an
      // add.
      auto &set = breaks_[Upper(file)];
      const int32_t number = a.I32(6);
      if (req.code == 331) {
        // Adding a (number, byte) pair already present changes nothing, but the same number with
        // another byte value becomes a second entry.
        set.insert({number, a.U8(10)});
        return Done();
      }
      // Deletion goes by number alone and removes the first matching pair, which is the one with
      // the lowest byte value.
      auto it = std::find_if(set.begin(), set.end(), [&](auto &b) { return b.first == number; });
      if (it == set.end()) return Refuse(kStatusParamRange);
      set.erase(it);
      return Done();
    }
    case 333: {
      std::lock_guard<std::mutex> lock(mu_);
      breaks_.clear();
      return Done();
    }
    default: return std::nullopt;
  }
}

CommandReply BatchState::Batch(const CommandRequest &req) {
  const Args a(req.args);
  const size_t lines = a.U8(6), axes = a.U8(7);
  if (!a.Has(9, 1) || lines == 0 || axes == 0) return Refuse(kStatusParamRange);
  // Axis numbers take one byte each, padded to whole 4-byte words: 1 to 4 axes take 4 bytes and 5
  // take 8. The values follow, line by line and axis by axis.
  const size_t axis_bytes = 4 * (1 + (axes - 1) / 4);
  // For example, 2 lines of 3 axes need 14 + 0 + 24 = 38 bytes.
  if (a.PacketLength() != 14 + 4 * ((axes - 1) / 4) + 4 * lines * axes) return Refuse(kStatusParamRange);
  std::lock_guard<std::mutex> lock(mu_);
  for (size_t l = 0; l < lines; ++l) {
    BatchLine line;
    // Every line of one request gets the same two bytes from offsets 8 and 9 and the same axis
    // list; only the values differ.
    line.second = a.U8(8);
    line.first = a.U8(9);
    for (size_t k = 0; k < axes; ++k) {
      line.axes.push_back(a.U8(10 + k));
      line.values.push_back(a.I32(10 + axis_bytes + 4 * (l * axes + k)));
    }
    lines_.push_back(std::move(line));
  }
  CommandReply r;
  PutLe32(r.data, 0);
  // The reply counts every line queued since the last Reset, not just this request's lines.
  PutLe32(r.data, static_cast<uint32_t>(lines_.size()));
  return r;
}

CommandReply BatchState::ArrayRequest(const CommandRequest &req) {
  const Args a(req.args);
  const bool write = req.code == 146;
  const int32_t first = a.I32(6), count = a.I32(10);
  // Between 1 and 512 elements may be named, from a non-negative first index; Has(10, 4) checks
  // that the count field itself is present.
  if (!a.Has(10, 4) || count <= 0 || count > 512 || first < 0) return Refuse(kStatusParamRange);
  const size_t n = static_cast<size_t>(count);
  std::string name;
  // A write's name follows its count floats, so 3 floats put it at 14 + 12 = 26; a read's name
  // sits at 14.
  if (!a.Text(14 + (write ? 4 * n : 0), &name) || !IsName(name)) return Refuse(kStatusParamRange);
  name = Upper(name);
  const size_t f = static_cast<size_t>(first);
  if (name == "TABLE" || name == "VR") {  // the controller's own memory
    double probe;
    // Probing only the last element checks the whole range before anything is written, because
    // Controller::Value refuses an index past the end.
    if (c_.Value(name, static_cast<long>(f + n - 1), &probe) != 0) return Refuse(kStatusIndexOver);
    CommandReply r;
    for (size_t i = 0; i < n; ++i) {
      if (write && name == "TABLE") c_.SetTable(f + i, a.F32(14 + 4 * i));
      else if (write) c_.SetVr(f + i, a.F32(14 + 4 * i));
      else PutF32(r.data, name == "TABLE" ? c_.Table(f + i) : c_.Vr(f + i));
    }
    return r;
  }
  std::lock_guard<std::mutex> lock(mu_);
  auto it = arrays_.find(name);
  if (it == arrays_.end()) return Refuse(kStatusUnknownName);
  // A range running past the array's size is refused before any element is touched.
  if (f + n > it->second.size()) return Refuse(kStatusIndexOver);
  CommandReply r;
  for (size_t i = 0; i < n; ++i) {
    if (write) it->second[f + i] = a.F32(14 + 4 * i);
    else PutF32(r.data, it->second[f + i]);
  }
  return r;
}

uint32_t BatchState::Value(const std::string &name, long index, double *out) const {
  std::lock_guard<std::mutex> lock(mu_);
  // A negative index names a global, and a non-negative one names an element of a named array.
  if (index < 0) {
    auto it = globals_.find(name);
    if (it == globals_.end()) return kStatusUnknownName;
    *out = it->second;
    return 0;
  }
  auto it = arrays_.find(name);
  if (it == arrays_.end()) return kStatusUnknownName;
  if (static_cast<size_t>(index) >= it->second.size()) return kStatusIndexOver;
  *out = it->second[static_cast<size_t>(index)];
  return 0;
}

std::vector<BatchLine> BatchState::Lines() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_;
}
void BatchState::SetGlobal(const std::string &name, double v) {
  std::lock_guard<std::mutex> lock(mu_);
  globals_[Upper(name)] = v;
}
void BatchState::SetArray(const std::string &name, const std::vector<float> &values) {
  std::lock_guard<std::mutex> lock(mu_);
  arrays_[Upper(name)] = values;
}
std::vector<float> BatchState::Array(const std::string &name) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = arrays_.find(Upper(name));
  return it == arrays_.end() ? std::vector<float>{} : it->second;
}
std::set<std::pair<int32_t, uint8_t>> BatchState::Breakpoints(const std::string &file) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = breaks_.find(Upper(file));
  return it == breaks_.end() ? std::set<std::pair<int32_t, uint8_t>>{} : it->second;
}
void BatchState::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  lines_.clear();
  breaks_.clear();
}

// The line is upper-cased and stripped of all white space first, so "lock ( a )" and "LOCK(A)" are
// read alike.
LockTable::Line LockTable::Run(const std::string &raw, int session) {
  std::string line = Upper(raw);
  line.erase(std::remove_if(line.begin(), line.end(), [](char ch) { return std::isspace(static_cast<unsigned char>(ch)); }),
             line.end());
  bool lock;
  if (line.rfind("LOCK(", 0) == 0) lock = true;
  else if (line.rfind("UNLOCK(", 0) == 0) lock = false;
  else return Line::kOther;
  const size_t open = line.find('(');
  // The name lies between the first '(' and a ')' that must end the line: "LOCK(A)" gives "A".
  if (line.back() != ')') return Line::kOther;
  const std::string name = line.substr(open + 1, line.size() - open - 2);
  if (!IsName(name)) return Line::kOther;  // the interpreter reports the syntax error
  std::lock_guard<std::mutex> guard(mu_);
  auto it = held_.find(name);
  if (!lock) {
    // Unlocking a name that another session holds, or that no session holds, changes nothing but
    // still counts as done.
    if (it != held_.end() && it->second == session) held_.erase(it);
    return Line::kDone;
  }
  // A name held by another session holds the line, while locking it again from the same session
  // succeeds.
  if (it != held_.end() && it->second != session) return Line::kWait;
  held_[name] = session;
  return Line::kDone;
}

void LockTable::ReleaseAll(int session) {
  std::lock_guard<std::mutex> guard(mu_);
  // erase returns the next element, so the loop advances whether or not it erased.
  for (auto it = held_.begin(); it != held_.end();) it = it->second == session ? held_.erase(it) : std::next(it);
}

int LockTable::Holder(const std::string &name) const {
  std::lock_guard<std::mutex> guard(mu_);
  auto it = held_.find(Upper(name));
  return it == held_.end() ? 0 : it->second;
}

}  // namespace qmcsim
