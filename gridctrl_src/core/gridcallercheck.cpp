/*
 * Counts and reports failed caller checks. GridCheckFailed raises an atomic counter, then passes
 * the check's text, file and line to the logger set with SetGridCheckLogger, or to stderr when no
 * logger is set.
 */
#include "gridcallercheck.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {
std::atomic<unsigned long> g_failures{0};
std::mutex g_loggerLock;
std::function<void(const char*, const char*, int)>& Logger() {
  static std::function<void(const char*, const char*, int)> logger;
  return logger;
}
}  // namespace

void GridCheckFailed(const char* expr, const char* file, int line) {
  ++g_failures;
  // The logger is copied under the lock and called after it is released, so a logger that itself
  // calls SetGridCheckLogger cannot deadlock.
  std::function<void(const char*, const char*, int)> logger;
  {
    std::lock_guard<std::mutex> lock(g_loggerLock);
    logger = Logger();
  }
  if (logger)
    logger(expr, file, line);
  else
    std::fprintf(stderr, "grid check failed: %s (%s:%d)\n", expr, file, line);
}

unsigned long GridCheckFailures() { return g_failures.load(); }

void SetGridCheckLogger(std::function<void(const char*, const char*, int)> logger) {
  std::lock_guard<std::mutex> lock(g_loggerLock);
  Logger() = std::move(logger);
}
