/*
 * Keeps one process-wide map from id to text in function statics built on first use; registering
 * and loading both hold the same mutex, and registering an id already present replaces its text.
 */
#include "gridstringtable.h"

#include <map>
#include <mutex>

namespace {
std::mutex& StringTableLock() {
  static std::mutex lock;
  return lock;
}
std::map<unsigned, std::string>& StringTable() {
  static std::map<unsigned, std::string> table;
  return table;
}
}  // namespace

void RegisterGridString(unsigned id, const std::string& text) {
  std::lock_guard<std::mutex> hold(StringTableLock());
  StringTable()[id] = text;
}

bool LoadGridString(unsigned id, std::string* text) {
  std::lock_guard<std::mutex> hold(StringTableLock());
  const auto it = StringTable().find(id);
  if (it == StringTable().end()) return false;
  *text = it->second;
  return true;
}
