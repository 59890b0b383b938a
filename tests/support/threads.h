// The threads this process runs right now, for tests that every thread a
// link started is joined, benchmarks that count what an open starts, and
// tests that act once a link's threads are blocked in their waits.
//
// A thread that is leaving stays listed for a moment after whoever waited
// for it went on (a joined thread's task lingers briefly after its join
// returns; a std::async helper ends just after handing its result over).
// So checks never compare counts: they record the threads there before and
// check that every thread started since is gone, eventually. A thread of
// the first set leaving meanwhile changes nothing.
//
// The threads are read from /proc. Where it cannot be read, a look sees no
// thread at all, which would pass any such check; so a check fails when
// its look does not see the calling thread itself. (taskDir: where the
// threads are listed; only the tests of this header point it elsewhere.)
#pragma once
#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "eventually.h"

namespace testsupport {

inline const char *const kOwnTaskDir = "/proc/self/task";

// What <taskDir>/<tid>/stat says after the thread's name, from its state on
// ("S 1 2 ..."); empty once the thread is gone.
inline std::string TaskStatAfterName(const char *tid, const std::string &taskDir = kOwnTaskDir) {
  char stat[512] = {};
  if (FILE *f = std::fopen((taskDir + "/" + tid + "/stat").c_str(), "r")) {
    const size_t n = std::fread(stat, 1, sizeof stat - 1, f);
    std::fclose(f);
    stat[n] = '\0';
  }
  // "tid (name) S ...": the name may hold anything, brackets too.
  const char *close = std::strrchr(stat, ')');
  return close && close[1] == ' ' ? std::string(close + 2) : std::string();
}

// Each thread by its id and its start time (clock ticks since boot): once
// the ids wrap, a later thread may get the id of one that left, never with
// the same start time too.
using ThreadIds = std::set<std::pair<long, unsigned long long>>;

// What ThreadsLeftSince gives when its look cannot see the calling thread.
inline const std::pair<long, unsigned long long> kCallerUnseen{-1, 0};

inline ThreadIds ThreadsNow(const std::string &taskDir = kOwnTaskDir) {
  ThreadIds threads;
  DIR *d = opendir(taskDir.c_str());
  if (!d) return threads;
  while (dirent *e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    const std::string stat = TaskStatAfterName(e->d_name, taskDir);
    // The start time is the 20th field after the name.
    const char *field = stat.c_str();
    for (int i = 0; i < 19 && field; ++i) field = std::strchr(field + 1, ' ');
    if (field) threads.emplace(std::atol(e->d_name), std::strtoull(field, nullptr, 10));
  }
  closedir(d);
  return threads;
}

inline bool HoldsCaller(const ThreadIds &threads) {
  const long self = static_cast<long>(::syscall(SYS_gettid));
  for (const auto &t : threads)
    if (t.first == self) return true;
  return false;
}

inline ThreadIds NotIn(const ThreadIds &threads, const ThreadIds &before) {
  ThreadIds out;
  for (const auto &t : threads)
    if (!before.count(t)) out.insert(t);
  return out;
}

// The threads running now that `before` does not hold.
inline ThreadIds StartedSince(const ThreadIds &before, const std::string &taskDir = kOwnTaskDir) {
  return NotIn(ThreadsNow(taskDir), before);
}

// Waits, as Eventually does, for every thread started since `before` was
// taken to end; gives those still running when the patience ran out (none
// when all ended), or at once {kCallerUnseen} when a look cannot see the
// calling thread.
inline ThreadIds ThreadsLeftSince(const ThreadIds &before, const std::string &taskDir = kOwnTaskDir) {
  ThreadIds left;
  Eventually([&] {
    const ThreadIds now = ThreadsNow(taskDir);
    if (!HoldsCaller(now)) {
      left = {kCallerUnseen};
      return true;
    }
    left = NotIn(now, before);
    return left.empty();
  });
  return left;
}

// The number of threads, for benchmarks that count what an open starts; a
// leaving thread may still be in it, so no test compares it.
inline int ThreadCount() { return static_cast<int>(ThreadsNow().size()); }

// True when every thread of this process but the caller is blocked in the
// kernel (in a receive, a poll, a lock), none running or ready to run.
inline bool OthersAsleep() {
  const std::string self = std::to_string(static_cast<long>(::syscall(SYS_gettid)));
  DIR *d = opendir("/proc/self/task");
  if (!d) return false;
  bool asleep = true;
  while (dirent *e = readdir(d)) {
    if (e->d_name[0] == '.' || self == e->d_name) continue;
    const std::string stat = TaskStatAfterName(e->d_name);
    if (stat.empty()) continue;  // gone meanwhile
    if (stat[0] != 'S' && stat[0] != 'D') asleep = false;
  }
  closedir(d);
  return asleep;
}

}  // namespace testsupport
