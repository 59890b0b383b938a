// The threads this process runs right now, for tests that every thread a
// link started is joined and benchmarks that count what an open starts.
#pragma once
#include <dirent.h>

namespace testsupport {

inline int ThreadCount() {
  int n = 0;
  if (DIR *d = opendir("/proc/self/task")) {
    while (dirent *e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

}  // namespace testsupport
