/*
 * Timing helpers and the runners for anchor programs, which are external commands started through
 * popen. StartAnchor launches one with a free loopback port and a request count. AnchorResult then
 * reads its whole output, keeps the number printed before the marker and closes the pipe. BulkMBs
 * does the same for the bulk anchor in one call. SpawnUntil starts a child with its standard
 * output on a pipe and returns once a line holds the marker. The CPU-time helpers read the
 * process's /proc stat file, getrusage or the thread clock.
 */
#include "bench_support.h"

#include <spawn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "loopback.h"

extern char **environ;

namespace benchsupport {

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The vector is taken by value, so sorting leaves the caller's samples alone. With an even count
// the upper middle value is taken, so {1, 2, 3, 4} gives 3.
double Median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

double Max(const std::vector<double> &samples) {
  return samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
}

FILE *StartAnchor(const char *program, int count) {
  const std::string cmd =
      std::string(program) + " " + std::to_string(testsupport::FreePort()) + " " + std::to_string(count);
  return popen(cmd.c_str(), "r");
}

double AnchorResult(FILE *anchor, const char *marker, bool echo) {
  if (!anchor) return 0;
  char line[512];
  double us = 0;
  // Reading to end of file waits for the anchor to exit, and the last matching line wins.
  while (std::fgets(line, sizeof line, anchor)) {
    if (echo) std::fputs(line, stdout);
    const std::string s(line);
    const size_t at = s.rfind(marker);
    // A marker at position 0 has no number before it.
    if (at == std::string::npos || at == 0) continue;
    // For "x 12.5 us/round trip", at is the space before "us", and the space before 12.5 is found,
    // so atof reads 12.5.
    const size_t start = s.rfind(' ', at - 1);
    us = std::atof(s.c_str() + (start == std::string::npos ? 0 : start + 1));
  }
  pclose(anchor);
  return us;
}

double RunAnchor(const char *program, const char *marker, int count, bool echo) {
  return AnchorResult(StartAnchor(program, count), marker, echo);
}

double PingPongUs(int count, bool echo) {
#ifdef ANCHOR_PINGPONG
  return RunAnchor(ANCHOR_PINGPONG, kPingPongMarker, count, echo);
#else
  (void)count;
  (void)echo;
  return 0;
#endif
}

double BulkMBs(int chunk, int window, int delay_us, long total) {
#ifdef ANCHOR_BULK
  const std::string cmd = std::string(ANCHOR_BULK) + " -r 1 -c " + std::to_string(chunk) + " -w " +
                          std::to_string(window) + " -d " + std::to_string(delay_us) + " -n " + std::to_string(total);
  FILE *anchor = popen(cmd.c_str(), "r");
  if (!anchor) return 0;
  char line[512];
  double mbs = 0;
  while (std::fgets(line, sizeof line, anchor)) std::sscanf(line, "median MB/s: %lf", &mbs);
  pclose(anchor);
  return mbs;
#else
  (void)chunk, (void)window, (void)delay_us, (void)total;
  return 0;
#endif
}

pid_t SpawnUntil(const std::vector<std::string> &argv, const char *marker, std::string *line, int *output) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  std::vector<char *> args;
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  std::string text, current;
  bool found = false;
  char c;
  // Reading one byte at a time takes nothing past the marker line, so a read end handed out
  // through output starts right after it.
  while (rc == 0 && !found && ::read(out[0], &c, 1) == 1) {
    if (c != '\n') {
      current += c;
      continue;
    }
    found = current.find(marker) != std::string::npos;
    if (found && line) *line = current;
    current.clear();
  }
  if (output && rc == 0 && found) {
    *output = out[0];
  } else {
    ::close(out[0]);
  }
  return rc == 0 && found ? pid : -1;
}

double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The last ')' is used because a process name may itself hold ')' or spaces.
  const size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return 0;
  // After the name: state, then fields 4 to 13; utime and stime are 14 and 15.
  const char *p = stat.c_str() + paren + 2;
  char *end = nullptr;
  // Starting at field 3 (state), eleven spaces are skipped to reach field 14, utime.
  for (int field = 3; field < 14; ++field) {
    p = std::strchr(p, ' ');
    if (!p) return 0;
    ++p;
  }
  const double utime = std::strtod(p, &end);
  const double stime = std::strtod(end, nullptr);
  // Ticks become seconds, so 250 ticks at 100 ticks per second give 2.5 s.
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double SelfCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

}  // namespace benchsupport
