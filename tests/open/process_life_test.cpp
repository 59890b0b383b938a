// The library in a host process's life, as a program linked to the shared
// library sees it through its header: a child made by fork while the
// parent's links are open or its threads are inside the library, and a
// process that ends from inside a callback. One shipped simulator serves
// every kind of link (Ethernet, a pseudo-terminal, a card and a local
// controller in a device folder).
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "eventually.h"
#include "every_link_sim.h"
#include "quelvo.h"
#include "threads.h"

namespace {
const pid_t g_test_process = getpid();
}  // namespace

// What the parent's other threads held when a child was forked (their
// buffers, referred to from their stacks) lies in the child, unreachable:
// those threads are not there. The leak checker (in the sanitizer build)
// would take it for the child's leaks when the child exits; it checks
// this test's own process alone.
extern "C" int __lsan_is_turned_off() { return getpid() != g_test_process; }

namespace {

using testsupport::Eventually;

// What "at once" means for a process that ends: a hang never ends.
constexpr int kPromptMs = 1000;
constexpr int kStillRunning = -2;

// Runs `body` in a child of this process, which then ends with exit (the
// library's unload runs, as in a real host) or, when `quick`, with _exit.
pid_t Fork(const std::function<int()> &body, bool quick) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int code = body();
  if (quick) _exit(code);
  std::exit(code);
}

// Waits up to `ms` for the child: its exit code, 100 + the signal that
// ended it, or kStillRunning (it is then killed).
int Reap(pid_t pid, int ms) {
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  pollfd p{fd, POLLIN, 0};
  const bool ended = fd >= 0 && poll(&p, 1, ms) == 1;
  if (fd >= 0) close(fd);
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!ended) return kStillRunning;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// One simulator per suite, serving every kind of link.
class WithSimulator : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim_ = new testsupport::EveryLinkSim(QMCSIM_PROGRAM, QUELVO_TEST_DIR);
    ASSERT_TRUE(sim_->Started());
    setenv("QUELVO_COM7", sim_->Pts().c_str(), 1);
    setenv("QUELVO_DEVICE_DIR", sim_->Devices().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }

  static std::string Connect(int32_t kind) {
    switch (kind) {
      case QMC_CONN_ETH: return sim_->Eth();
      case QMC_CONN_COM: return "COM7";
      case QMC_CONN_PCI: return "PCI1";
      default: return "LOCAL";
    }
  }

  static testsupport::EveryLinkSim *sim_;
};

testsupport::EveryLinkSim *WithSimulator::sim_ = nullptr;

struct LinkKind {
  const char *name;
  int32_t kind;
};

void PrintTo(const LinkKind &kind, std::ostream *out) { *out << kind.name; }

const LinkKind kEveryKind[] = {
    {"Ethernet", QMC_CONN_ETH}, {"Serial", QMC_CONN_COM}, {"Card", QMC_CONN_PCI}, {"Local", QMC_CONN_LOCAL}};

// A child made while the parent's link is open: it closes the parent's
// handle and leaves at once, ends with exit (the library unloads), or with
// _exit (the library does nothing more).
enum class ChildEnd { kClose, kExit, kQuickExit };

const char *NameOf(ChildEnd end) {
  switch (end) {
    case ChildEnd::kClose: return "Closes";
    case ChildEnd::kExit: return "Exits";
    default: return "QuickExits";
  }
}

void PrintTo(ChildEnd end, std::ostream *out) { *out << NameOf(end); }

class ForkWithOpenLink : public WithSimulator,
                         public ::testing::WithParamInterface<std::tuple<LinkKind, ChildEnd>> {
 protected:
  // The child's side: the parent's handle names nothing here, a link of
  // its own works, and the serial port the parent holds is busy to it.
  // Any failure is its exit code.
  static int Child(QMC_HANDLE parents, int32_t kind, ChildEnd end) {
    uint8_t state = 0;
    if (QMC_GetState(parents, &state) != QMC_ERR_HANDLE) return 2;
    QMC_HANDLE own = nullptr;
    if (QMC_OpenEth(sim_->Eth().c_str(), &own) != 0) return 3;
    if (QMC_GetState(own, &state) != 0) return 4;
    QMC_HANDLE port = nullptr;
    if (kind == QMC_CONN_COM && QMC_Open(kind, Connect(kind).c_str(), &port) != QMC_ERR_COM) return 5;
    if (end == ChildEnd::kClose && QMC_Close(parents) != QMC_ERR_HANDLE) return 6;
    return 0;
  }
};

TEST_P(ForkWithOpenLink, TheParentsLinkGoesOn) {
  const auto [kind, end] = GetParam();
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(QMC_Open(kind.kind, Connect(kind.kind).c_str(), &h), 0);
  const pid_t child = Fork([h, kind = kind.kind, end = end] { return Child(h, kind, end); }, end != ChildEnd::kExit);
  EXPECT_EQ(Reap(child, testsupport::kPatienceMs), 0);
  uint8_t state = 0;
  for (int i = 0; i < 100; ++i) ASSERT_EQ(QMC_GetState(h, &state), 0) << "call " << i << " after the child ended";
  // The child's try at the port left it the parent's alone.
  QMC_HANDLE second = nullptr;
  if (kind.kind == QMC_CONN_COM) {
    EXPECT_EQ(QMC_Open(kind.kind, Connect(kind.kind).c_str(), &second), QMC_ERR_COM);
  }
  EXPECT_EQ(QMC_Close(h), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ForkWithOpenLink,
                         ::testing::Combine(::testing::ValuesIn(kEveryKind),
                                            ::testing::Values(ChildEnd::kClose, ChildEnd::kExit, ChildEnd::kQuickExit)),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) + NameOf(std::get<1>(info.param));
                         });

// A child made while other threads of the parent are inside the library:
// their locks, references and calls are not the child's, and its close of
// the parent's link and its exit (the unload) do not wait for them.
class ForkWhileInsideTheLibrary : public WithSimulator {
 protected:
  // Forks once `inside` threads have said they are about to call in and
  // every other thread sleeps; the child closes `h` (when given) and exits.
  static void ForkAndExitPromptly(const std::atomic<int> &inside, int callers, QMC_HANDLE h) {
    ASSERT_TRUE(Eventually([&] { return inside.load() == callers && testsupport::OthersAsleep(); }));
    const pid_t child = Fork([h] { return h && QMC_Close(h) != QMC_ERR_HANDLE ? 2 : 0; }, false);
    EXPECT_EQ(Reap(child, kPromptMs), 0);
  }
};

TEST_F(ForkWhileInsideTheLibrary, OneThreadHoldsTheCommandLockAnotherWaitsForIt) {
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(QMC_OpenEth(sim_->Eth().c_str(), &h), 0);
  std::mutex mu;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> inside{0};
  int32_t holder_rc = -1, waiter_rc = -1;
  std::thread holder([&] {
    holder_rc = QMC_Signal_BasicP(h);
    ++inside;
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return release; });
    QMC_Signal_BasicV(h);
  });
  ASSERT_TRUE(Eventually([&] { return inside.load() == 1; }));
  std::thread waiter([&] {
    ++inside;
    waiter_rc = QMC_Signal_BasicP(h);
    QMC_Signal_BasicV(h);
  });
  ForkAndExitPromptly(inside, 2, h);
  {
    std::lock_guard<std::mutex> lock(mu);
    release = true;
  }
  cv.notify_all();
  holder.join();
  waiter.join();
  EXPECT_EQ(holder_rc, 0);
  EXPECT_EQ(waiter_rc, 0);
  uint8_t state = 0;
  EXPECT_EQ(QMC_GetState(h, &state), 0);
  EXPECT_EQ(QMC_Close(h), 0);
}

TEST_F(ForkWhileInsideTheLibrary, AThreadSearchesTheNetwork) {
  setenv("QUELVO_DISCOVERY_BROADCAST", "127.255.255.255", 1);  // loopback only
  std::atomic<int> inside{0};
  int32_t rc = -1;
  std::thread searcher([&] {
    char found[256] = {};
    ++inside;
    rc = QMC_SearchEth(found, sizeof found, 3000);
  });
  ForkAndExitPromptly(inside, 1, nullptr);
  searcher.join();
  unsetenv("QUELVO_DISCOVERY_BROADCAST");
  EXPECT_EQ(rc, 0);
}

// A process that ends from inside a callback, while another thread makes
// requests on the same link: the unload ends that thread's call and does
// not wait for the call the callback runs in (the remote display's read,
// on the caller's thread) or for the reader thread it runs on (the
// auto-upload callback).
enum class Callback { kDisplayEvent, kAutoUpload };

const char *NameOf(Callback callback) {
  return callback == Callback::kDisplayEvent ? "DisplayEvent" : "AutoUpload";
}

void PrintTo(Callback callback, std::ostream *out) { *out << NameOf(callback); }

int g_ending_word = -1;  // where a callback says it ends the process
constexpr int kEndCode = 7;

void EndTheProcess() {
  const char word = 'e';
  if (write(g_ending_word, &word, 1) != 1) _exit(20);
  std::exit(kEndCode);
}

class ExitFromCallback : public WithSimulator,
                         public ::testing::WithParamInterface<std::tuple<LinkKind, Callback>> {
 protected:
  // The child's side; it returns only when the callback never ended it.
  static int Child(int32_t kind, Callback callback) {
    QMC_HANDLE h = nullptr;
    if (QMC_Open(kind, Connect(kind).c_str(), &h) != 0) return 2;
    std::thread([h] {
      uint8_t state = 0;
      while (QMC_GetState(h, &state) == 0) {
      }
    }).detach();
    if (callback == Callback::kAutoUpload) {
      if (QMC_SetAutoUpCallBack(h, [](QMC_HANDLE, int32_t, int32_t, uint8_t *) { EndTheProcess(); }) != 0) return 3;
      std::this_thread::sleep_for(std::chrono::milliseconds(testsupport::kPatienceMs));
      return 4;
    }
    QMC_ELcdOpenInfo info{};
    QMC_ELcdRegionTable table{};
    if (QMC_ELcdOpen(h, 0, &info) != 0 || QMC_ELcdDataCheck(h, 0, &table, nullptr) != 0) return 5;
    QMC_ELcdImage image{};
    image.bits = 16;
    image.row_length = 800;
    image.region_count = table.count;
    std::memcpy(image.regions, table.regions, sizeof image.regions);
    std::vector<uint16_t> pixels(800 * 480);
    QMC_ELcdDataGetAllWithEvents(h, 0, &image, pixels.data(), 1, [](QMC_HANDLE) { EndTheProcess(); });
    return 6;
  }
};

TEST_P(ExitFromCallback, EndsTheProcessAtOnce) {
  const auto [kind, callback] = GetParam();
  int word[2];
  ASSERT_EQ(pipe(word), 0);
  const pid_t child = Fork(
      [&, kind = kind, callback = callback] {
        close(word[0]);
        g_ending_word = word[1];
        return Child(kind.kind, callback);
      },
      false);
  close(word[1]);
  char got = 0;
  const bool ending = read(word[0], &got, 1) == 1;  // the callback ends the process now
  close(word[0]);
  const int code = Reap(child, ending ? kPromptMs : testsupport::kPatienceMs);
  EXPECT_TRUE(ending) << "the child ended with " << code << " before its callback ran";
  EXPECT_EQ(code, kEndCode);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ExitFromCallback,
                         ::testing::Combine(::testing::ValuesIn(kEveryKind),
                                            ::testing::Values(Callback::kDisplayEvent, Callback::kAutoUpload)),
                         [](const auto &info) {
                           return std::string(std::get<0>(info.param).name) + NameOf(std::get<1>(info.param));
                         });

}  // namespace
