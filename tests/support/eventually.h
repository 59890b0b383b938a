// Waiting for what another thread brings about. The deadline only tells a
// hang from a slow run, so it is generous enough for a machine loaded at
// several times its cores; a test that waits never asserts how fast
// something happened.
#pragma once
#include <chrono>
#include <thread>

namespace testsupport {

constexpr int kPatienceMs = 30000;

// Polls `done` until it holds (true) or `ms` have passed (false).
template <typename Pred>
bool Eventually(Pred done, int ms = kPatienceMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testsupport
