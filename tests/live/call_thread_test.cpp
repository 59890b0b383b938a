// The thread the window's link calls run on: calls run in order away from
// the window's thread, results come back only when the window takes them,
// and stopping drops what is left and joins the thread, also while a call
// is still blocked.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "call_runner.h"
#include "eventually.h"
#include "threads.h"

namespace orvanta::live {
namespace {

using testsupport::ThreadIds;

// A call that blocks until released, as one on a silent controller does.
class Gate {
 public:
  void Wait() {
    std::unique_lock<std::mutex> lock(mu_);
    waiting_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return open_; });
  }
  void WaitUntilBlocked() {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [this] { return waiting_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mu_);
    open_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool waiting_ = false, open_ = false;
};

// Counts the wake-ups, as the window's event queue would.
struct Wakes {
  std::mutex mu;
  std::condition_variable cv;
  int count = 0;
  void Wake() {
    std::lock_guard<std::mutex> lock(mu);
    ++count;
    cv.notify_all();
  }
  void WaitFor(int n) {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return count >= n; });
  }
};

TEST(CallThread, RunsCallsInOrderAwayAndHandsResultsBackOnlyWhenTaken) {
  Wakes wakes;
  CallThread calls([&] { wakes.Wake(); });
  const std::thread::id window = std::this_thread::get_id();
  std::vector<std::thread::id> ranOn(3);
  std::vector<int32_t> delivered;
  for (int i = 0; i < 3; ++i)
    calls.Run([&ranOn, i] { ranOn[i] = std::this_thread::get_id(); return 10 + i; },
              [&delivered, window](int32_t r) {
                EXPECT_EQ(std::this_thread::get_id(), window);
                delivered.push_back(r);
              });
  wakes.WaitFor(3);
  EXPECT_TRUE(delivered.empty()) << "nothing comes back before the window takes it";
  EXPECT_FALSE(calls.Busy());
  calls.Deliver();
  EXPECT_EQ(delivered, (std::vector<int32_t>{10, 11, 12}));
  for (const std::thread::id &id : ranOn) EXPECT_NE(id, window);
  calls.Deliver();
  EXPECT_EQ(delivered.size(), 3u);
}

TEST(CallThread, StopWhileACallIsBlockedDropsItsResultAndJoins) {
  // A thread started and joined first: a sanitizer's own helper thread,
  // started with the first thread, is then counted in `before`.
  std::thread([] {}).join();
  const ThreadIds before = testsupport::ThreadsNow();
  Gate gate;
  std::atomic<int> ran{0}, done{0};
  {
    CallThread calls([] {});
    calls.Run([&] { gate.Wait(); ++ran; return 0; }, [&](int32_t) { ++done; });
    calls.Run([&] { ++ran; return 0; }, [&](int32_t) { ++done; });
    gate.WaitUntilBlocked();
    EXPECT_TRUE(calls.Busy());
    // What frees a call blocked on a link is the link's close, from the
    // window's thread; here the gate opens once the stop has begun.
    auto stopper = std::async(std::launch::async, [&] { calls.Stop(); });
    gate.Open();
    stopper.get();
    EXPECT_GE(ran.load(), 1);
    calls.Deliver();
    EXPECT_EQ(done.load(), 0) << "results after the stop are dropped";
    EXPECT_EQ(testsupport::ThreadsLeftSince(before), ThreadIds{});

    // Runs again after a stop.
    Wakes wakes;
    int32_t got = -1;
    CallThread again([&] { wakes.Wake(); });
    again.Run([] { return 7; }, [&](int32_t r) { got = r; });
    wakes.WaitFor(1);
    again.Deliver();
    EXPECT_EQ(got, 7);
  }
  EXPECT_EQ(testsupport::ThreadsLeftSince(before), ThreadIds{});
}

// A stop asked for while a call is blocked returns at once, as a closing
// window needs: nothing of that call is told or delivered afterwards, and
// the thread is joined later.
TEST(CallThread, AStopRequestedWhileACallIsBlockedReturnsAtOnce) {
  std::thread([] {}).join();
  const ThreadIds before = testsupport::ThreadsNow();
  Gate gate;
  Wakes wakes;
  int done = 0;
  {
    CallThread calls([&] { wakes.Wake(); });
    calls.Run([&] { gate.Wait(); return 0; }, [&](int32_t) { ++done; });
    gate.WaitUntilBlocked();
    auto request = std::async(std::launch::async, [&] { calls.RequestStop(); });
    EXPECT_EQ(request.wait_for(std::chrono::milliseconds(testsupport::kPatienceMs)), std::future_status::ready)
        << "the request waited for the blocked call";
    EXPECT_TRUE(calls.Busy());
    gate.Open();
    request.get();
    calls.Stop();
    EXPECT_FALSE(calls.Busy());
    calls.Deliver();
    EXPECT_EQ(done, 0);
    std::lock_guard<std::mutex> lock(wakes.mu);
    EXPECT_EQ(wakes.count, 0);
  }
  EXPECT_EQ(testsupport::ThreadsLeftSince(before), ThreadIds{});
}

TEST(CallThread, ADoneMayRunCallsOfItsOwn) {
  Wakes wakes;
  CallThread calls([&] { wakes.Wake(); });
  std::vector<int32_t> seen;
  calls.Run([] { return 1; }, [&](int32_t r) {
    seen.push_back(r);
    calls.Run([] { return 2; }, [&](int32_t r2) { seen.push_back(r2); });
  });
  wakes.WaitFor(1);
  calls.Deliver();
  wakes.WaitFor(2);
  calls.Deliver();
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
}

}  // namespace
}  // namespace orvanta::live
