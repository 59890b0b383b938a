// What every benchmark program needs: timing samples, and the anchor
// programs run in the same process's run so that our figures are read as
// ratios to a floor measured on the same machine at the same moment.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace benchsupport {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d);
double Seconds(Clock::time_point since);
// 0 for no samples: a figure that was never taken.
double Median(std::vector<double> samples);
double Max(const std::vector<double> &samples);

// The microseconds of each of `count` calls of `step`.
template <class Step>
std::vector<double> TimeEach(int count, Step step) {
  std::vector<double> samples;
  samples.reserve(static_cast<size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    step();
    samples.push_back(Micros(Clock::now() - start));
  }
  return samples;
}

// How each anchor prints its microseconds per request.
constexpr const char *kPingPongMarker = " us/round trip";
constexpr const char *kModbusMarker = " us/req";

// Starts an anchor program on a free loopback port for `count` requests;
// null when it could not be started.
FILE *StartAnchor(const char *program, int count);
// Waits for a started anchor and reads the number just before `marker` in
// its output (0 when there is none); `echo` copies its output to stdout.
double AnchorResult(FILE *anchor, const char *marker, bool echo = false);
// Both at once: the anchor's microseconds per request.
double RunAnchor(const char *program, const char *marker, int count, bool echo = false);
// The raw TCP ping-pong's microseconds per round trip; 0 in a build without it.
double PingPongUs(int count, bool echo = false);
// One round of the windowed chunk stream on loopback: MB/s for `total`
// bytes in chunks of `chunk`, an acknowledgement every `window` chunks (0:
// the raw stream) after `delay_us`; 0 in a build without it.
double BulkMBs(int chunk, int window, int delay_us, long total);

// Starts a program (argv[0] is its path) with its standard output on a pipe
// and reads that output up to the end of the first line that holds `marker`,
// returned in `*line`; -1 when it could not be started or ended before. The
// pipe is closed then, unless `output` takes its read end (a program that
// still writes needs a reader).
pid_t SpawnUntil(const std::vector<std::string> &argv, const char *marker, std::string *line, int *output = nullptr);
// CPU seconds (user and system) a process of ours has used so far; 0 when unknown.
double ProcessCpuSeconds(pid_t pid);
// The same for this process, and for the calling thread.
double SelfCpuSeconds();
double ThreadCpuSeconds();

}  // namespace benchsupport
