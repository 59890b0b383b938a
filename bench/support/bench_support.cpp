#include "bench_support.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "loopback.h"

namespace benchsupport {

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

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
  while (std::fgets(line, sizeof line, anchor)) {
    if (echo) std::fputs(line, stdout);
    const std::string s(line);
    const size_t at = s.rfind(marker);
    if (at == std::string::npos || at == 0) continue;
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

}  // namespace benchsupport
