// The threads this process runs right now, for tests that every thread a
// link started is joined, benchmarks that count what an open starts, and
// tests that act once a link's threads are blocked in their waits.
#pragma once
#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace testsupport {

inline int ThreadCount() {
  int n = 0;
  if (DIR *d = opendir("/proc/self/task")) {
    while (dirent *e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

// True when every thread of this process but the caller is blocked in the
// kernel (in a receive, a poll, a lock), none running or ready to run.
inline bool OthersAsleep() {
  const std::string self = std::to_string(static_cast<long>(::syscall(SYS_gettid)));
  DIR *d = opendir("/proc/self/task");
  if (!d) return false;
  bool asleep = true;
  while (dirent *e = readdir(d)) {
    if (e->d_name[0] == '.' || self == e->d_name) continue;
    char stat[512] = {};
    if (FILE *f = std::fopen(("/proc/self/task/" + std::string(e->d_name) + "/stat").c_str(), "r")) {
      const size_t n = std::fread(stat, 1, sizeof stat - 1, f);
      std::fclose(f);
      stat[n] = '\0';
    }
    // "tid (name) S ...": the state follows the name, which may hold anything.
    const char *close = std::strrchr(stat, ')');
    if (!close) continue;  // gone meanwhile
    const char state = close[1] == ' ' ? close[2] : '?';
    if (state != 'S' && state != 'D') asleep = false;
  }
  closedir(d);
  return asleep;
}

}  // namespace testsupport
