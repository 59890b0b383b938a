#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "base/binary_semaphore.h"
#include "base/event.h"
#include "base/mono_clock.h"
#include "base/stoppable_thread.h"
#include "base/writer_lock.h"
#include "eventually.h"
#include "fake_clock.h"
#include "link/device_bus.h"
#include "threads.h"

using namespace quelvo;
using Clock = std::chrono::steady_clock;
using testsupport::Eventually;

static long ElapsedMs(Clock::time_point t0) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

class EitherOrder : public ::testing::TestWithParam<BinarySemaphore::Order> {};

TEST_P(EitherOrder, ReleasedByAnotherThreadWakesTheWaiter) {
  BinarySemaphore sem(true, GetParam());
  sem.Acquire();  // taken here, given back by a thread that never took it
  std::atomic<bool> through{false};
  std::thread waiter([&] {
    sem.Acquire();
    through = true;
  });
  EXPECT_TRUE(Eventually([&] { return sem.Waiters() == 1; }));
  EXPECT_FALSE(through.load());
  std::thread([&] { sem.Release(); }).join();
  waiter.join();
  EXPECT_TRUE(through.load());
}

TEST_P(EitherOrder, ReleaseIsCappedAtOne) {
  BinarySemaphore sem(true, GetParam());
  sem.Release();
  sem.Release();
  EXPECT_TRUE(sem.TryAcquire());
  EXPECT_FALSE(sem.TryAcquire());
  EXPECT_FALSE(sem.TryAcquireFor(0));
}

TEST_P(EitherOrder, TimedAcquireGivesUpThenSucceedsOnRelease) {
  BinarySemaphore sem(false, GetParam());
  auto t0 = Clock::now();
  EXPECT_FALSE(sem.TryAcquireFor(50));
  EXPECT_GE(ElapsedMs(t0), 45);
  std::thread releaser([&] {
    Eventually([&] { return sem.Waiters() == 1; });  // released during the wait
    sem.Release();
  });
  EXPECT_TRUE(sem.TryAcquireFor(60000));
  releaser.join();
}

// Plain and timed waiters hammering one semaphore: it stays exclusive and
// no wake-up is lost (a lost one hangs the test).
TEST_P(EitherOrder, ManyThreadsStayExclusiveAndAllGetThrough) {
  BinarySemaphore sem(true, GetParam());
  std::atomic<int> inside{0}, overlaps{0}, taken{0};
  auto hold = [&] {
    if (++inside != 1) ++overlaps;
    --inside;
    ++taken;
    sem.Release();
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 5000; ++i) {
        if (t % 2 == 0) {
          sem.Acquire();
          hold();
        } else if (sem.TryAcquireFor(1)) {
          hold();
        }
      }
    });
  for (auto &th : threads) th.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_GE(taken.load(), 10000);
  EXPECT_TRUE(sem.TryAcquire());
}

// Who a shut or an abandoned semaphore turns away, waiting or arriving.
TEST_P(EitherOrder, ShutRefusesItsCallersAndAbandonRefusesEveryone) {
  BinarySemaphore sem(true, GetParam());
  ASSERT_TRUE(sem.Acquire());  // held for good: only a refusal ends a wait
  std::atomic<int> unless_shut{-1}, plain{-1};
  std::thread a([&] { unless_shut = sem.AcquireUnlessShut(); });
  std::thread b([&] { plain = sem.Acquire(); });
  EXPECT_TRUE(Eventually([&] { return sem.Waiters() == 2; }));
  sem.Shut();
  a.join();
  EXPECT_EQ(unless_shut.load(), 0);
  EXPECT_FALSE(sem.AcquireUnlessShut());
  EXPECT_FALSE(sem.TryAcquireFor(10));
  EXPECT_EQ(sem.Waiters(), 1u);  // the closer's own wait goes on
  EXPECT_EQ(plain.load(), -1);
  sem.Reopen();
  std::atomic<int> later{-1};
  std::thread c([&] { later = sem.AcquireUnlessShut(); });
  EXPECT_TRUE(Eventually([&] { return sem.Waiters() == 2; }));  // waits again after the reopen
  EXPECT_EQ(later.load(), -1);
  sem.Abandon();
  b.join();
  c.join();
  EXPECT_EQ(plain.load(), 0);
  EXPECT_EQ(later.load(), 0);
  EXPECT_FALSE(sem.Acquire());
}

INSTANTIATE_TEST_SUITE_P(BinarySemaphore, EitherOrder,
                         ::testing::Values(BinarySemaphore::Order::kFair, BinarySemaphore::Order::kUnfair));

// A request loop that gives the link lock back and asks again at once must
// not starve a thread already waiting (the keep-alive, a close).
TEST(BinarySemaphore, ReleaseHandsOverToTheWaiterFirstInLine) {
  BinarySemaphore sem;
  sem.Acquire();
  std::atomic<int> order{0};
  std::atomic<bool> let_go{false};
  std::thread first([&] {
    sem.Acquire();
    order = order * 10 + 1;
    while (!let_go) std::this_thread::yield();
    sem.Release();
  });
  EXPECT_TRUE(Eventually([&] { return sem.Waiters() == 1; }));  // first is queued
  std::thread second([&] {
    sem.Acquire();
    order = order * 10 + 2;
    sem.Release();
  });
  EXPECT_TRUE(Eventually([&] { return sem.Waiters() == 2; }));  // second behind it
  sem.Release();
  const bool grabbed = sem.TryAcquire();
  EXPECT_FALSE(grabbed);  // handed over, not up for grabs
  if (grabbed) sem.Release();
  let_go = true;
  first.join();
  second.join();
  EXPECT_EQ(order.load(), 12);
  EXPECT_TRUE(sem.TryAcquire());
}

// Writers hammering one writer lock: it stays exclusive (a plain count
// kept under it comes out whole, and the thread sanitizer follows every
// hand-over) and every writer gets through.
TEST(WriterLock, StaysExclusiveAndEveryWriterGetsThrough) {
  WriterLock lock;
  long count = 0;  // guarded by the lock alone
  std::atomic<int> inside{0}, overlaps{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        std::lock_guard<WriterLock> hold(lock);
        if (++inside != 1) ++overlaps;
        ++count;
        --inside;
      }
    });
  for (auto &th : threads) th.join();
  EXPECT_EQ(count, 80000);
  EXPECT_EQ(overlaps.load(), 0);
}

// A writer that finds the lock held sleeps until the holder lets go.
TEST(WriterLock, AWaiterSleepsUntilTheHolderLetsGo) {
  WriterLock lock;
  lock.lock();
  std::atomic<bool> through{false};
  std::thread waiter([&] {
    std::lock_guard<WriterLock> hold(lock);
    through = true;
  });
  EXPECT_TRUE(Eventually([] { return testsupport::OthersAsleep(); }));
  EXPECT_FALSE(through.load());
  lock.unlock();
  waiter.join();
  EXPECT_TRUE(through.load());
}

TEST(Event, AutoResetLetsOneWaitThroughPerSet) {
  Event ev(false);
  ev.Set();
  EXPECT_TRUE(ev.WaitFor(0));
  EXPECT_FALSE(ev.WaitFor(20));  // cleared by the first wait
  std::thread setter([&] {
    Eventually([&] { return ev.Waiters() == 1; });  // set during the wait
    ev.Set();
  });
  EXPECT_TRUE(ev.WaitFor(60000));
  setter.join();
}

TEST(Event, ManualResetReleasesEveryWaiterUntilReset) {
  Event ev(true);
  std::atomic<int> through{0};
  std::thread a([&] { ev.Wait(); ++through; });
  std::thread b([&] { ev.Wait(); ++through; });
  EXPECT_TRUE(Eventually([&] { return ev.Waiters() == 2; }));
  ev.Set();
  a.join();
  b.join();
  EXPECT_EQ(through.load(), 2);
  EXPECT_TRUE(ev.WaitFor(0));
  ev.Reset();
  EXPECT_FALSE(ev.WaitFor(10));
}

TEST(StoppableThread, StopCutsAnInterruptibleWaitShortAndJoins) {
  StoppableThread th;
  Event sleeping(true);
  std::atomic<bool> woke_by_stop{false};
  ASSERT_TRUE(th.Start([&](StoppableThread &self) {
    sleeping.Set();
    woke_by_stop = !self.SleepFor(60000);
  }));
  EXPECT_TRUE(sleeping.WaitFor(60000));  // a stop before the sleep begins ends it at once too
  auto t0 = Clock::now();
  th.RequestStop();
  th.Join();
  EXPECT_LT(ElapsedMs(t0), 30000);  // far short of the minute it would sleep
  EXPECT_TRUE(woke_by_stop.load());
  EXPECT_FALSE(th.Running());
  th.Join();  // a second join is harmless
}

TEST(StoppableThread, OwnerUnblocksABodyWaitingOnAnEvent) {
  Event wake(true);
  StoppableThread th;
  ASSERT_TRUE(th.Start([&](StoppableThread &self) {
    while (!self.StopRequested()) wake.Wait();
  }));
  th.RequestStop();
  wake.Set();
  th.Join();
  EXPECT_FALSE(th.Running());
  EXPECT_TRUE(th.Start([](StoppableThread &) {}));  // restartable after a join
}

// A wait that runs out never ends before its deadline (one whose time-out
// is cut to whole milliseconds ends a 2 ms wait after about 1), however
// the time is given; a load only makes it end later.
TEST(Deadlines, WaitsThatRunOutLastTheirWholeTime) {
  constexpr auto kWait = std::chrono::microseconds(2500);
  DeviceEvent device_event;
  Event event;
  for (int i = 0; i < 20; ++i) {
    auto end = Clock::now() + kWait;
    EXPECT_FALSE(device_event.WaitUntil(end));
    EXPECT_GE(Clock::now(), end);
    const auto t0 = Clock::now();
    EXPECT_FALSE(device_event.WaitFor(2));
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(2));
    end = Clock::now() + kWait;
    EXPECT_FALSE(event.WaitUntil(end));
    EXPECT_GE(Clock::now(), end);
    end = Clock::now() + kWait;
    ::poll(nullptr, 0, PollMsUntil(end));
    EXPECT_GE(Clock::now(), end);
    EXPECT_EQ(PollMsUntil(end), 0);
  }
  EXPECT_EQ(PollMsUntil(Clock::now() - std::chrono::seconds(1)), 0);
  EXPECT_GE(PollMsUntil(Clock::now() + std::chrono::hours(24 * 365)), 1 << 30);  // capped, never negative
}

TEST(MonoClock, CanBeReplacedAndRestored) {
  const uint64_t real = NowMs();
  {
    quelvo_test::FakeClock clock(5);
    EXPECT_EQ(NowMs(), 5u);
    clock.Advance(3u * 24 * 3600 * 1000 * 10);  // 30 days: no 32-bit wrap
    EXPECT_EQ(NowMs(), 5u + 3ull * 24 * 3600 * 1000 * 10);
  }
  EXPECT_GE(NowMs(), real);
}
