// Closing and unloading while other threads wait on a link, and links whose
// controller went away while idle: every wait ends, every thread is joined.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "controller.h"
#include "device_sim.h"
#include "eventually.h"
#include "exports/lib_init.h"
#include "link/conn_table.h"
#include "link/device_bus.h"
#include "link/eth_transport.h"
#include "base/errors.h"
#include "link_open.h"
#include "pty_server.h"
#include "sim_link.h"
#include "quelvo.h"
#include "silent_peers.h"
#include "threads.h"
#include "tcp_server.h"

using namespace quelvo;
using Clock = std::chrono::steady_clock;

namespace {

long MsSince(Clock::time_point t0) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

using testsupport::Eventually;
using testsupport::kPatienceMs;
using testsupport::ThreadIds;
using testsupport::ThreadsLeftSince;
using testsupport::ThreadsNow;
constexpr auto kPatience = std::chrono::milliseconds(kPatienceMs);

class Teardown : public ::testing::Test {
 protected:
  void SetUp() override {
    Conn_InitTable();
    ASSERT_EQ(server_.Start("127.0.0.1", 0), "");
  }
  void TearDown() override {
    Conn_FreeAll();
    server_.Stop();
    Eth_SetKeepAlivePeriod(0);
  }
  ConnHandle Open(uint32_t timeout_ms) {
    return testsupport::OpenLink(CONN_ETH, "127.0.0.1:" + std::to_string(server_.Port()), timeout_ms);
  }
  qmcsim::Controller sim_;
  qmcsim::TcpServer server_{sim_};
};

// The unload (what the library runs when it is unloaded or the process
// exits) while one thread holds the command lock, one waited for it and one
// waits to close the link (whose start turned the waiter away): it returns,
// the waiters give up and the link's threads are joined.
TEST_F(Teardown, UnloadWithWaitersReturnsAndJoinsEveryThread) {
  const ThreadIds before = ThreadsNow();
  ConnHandle h = Open(kPatienceMs);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(QMC_Signal_BasicP(h), err::kOk);
  auto queued = [h] {
    ConnRef r = Conn_Use(h);
    return r ? r->command_lock.Waiters() : 0;
  };
  auto waiter = std::async(std::launch::async, [h] { return QMC_Signal_BasicP(h); });
  EXPECT_TRUE(Eventually([&] { return queued() == 1; }));
  auto closer = std::async(std::launch::async, [h] { return QMC_Close(h); });
  EXPECT_TRUE(Eventually([&] {
    return waiter.wait_for(std::chrono::seconds(0)) == std::future_status::ready && queued() == 1;
  }));  // the closer waits in the waiter's place
  auto unload = std::async(std::launch::async, [] { Lib_Shutdown(); });
  if (unload.wait_for(kPatience) != std::future_status::ready) {
    ADD_FAILURE() << "the unload hangs";
    std::_Exit(1);
  }
  EXPECT_EQ(waiter.get(), err::kHandle);
  closer.get();
  EXPECT_EQ(QMC_Signal_BasicV(h), err::kHandle);  // the handle is gone with its record
  // The helpers' own threads end just after handing their results over.
  EXPECT_EQ(ThreadsLeftSince(before), ThreadIds{}) << "threads left running (id, start)";
}

// A keep-alive thread closing its link (its controller went away) while a
// caller closes it too, driven in the order that once deadlocked: the caller
// holds the teardown and joins the keep-alive thread, which has just begun
// its own close.
std::mutex g_mu;
std::condition_variable g_cv;
const ConnRecord *g_rec = nullptr;
bool g_own_closing = false, g_releasing = false;

void OrderTheClose(const ConnRecord &rec, CloseStep step) {
  std::unique_lock<std::mutex> lock(g_mu);
  if (&rec != g_rec) return;
  if (step == CloseStep::kOwnThreadCloses) {
    g_own_closing = true;
    g_cv.notify_all();
    g_cv.wait_for(lock, kPatience, [] { return g_releasing; });
  } else {
    g_releasing = true;
    g_cv.notify_all();
  }
}

TEST_F(Teardown, CloseRacingTheKeepAliveCloserFinishes) {
  Eth_SetKeepAlivePeriod(20);
  ConnHandle h = Open(kPatienceMs);
  ASSERT_NE(h, nullptr);
  ConnRef r = Conn_UseOpen(h);
  ASSERT_TRUE(r);
  g_rec = r.get();
  Conn_SetCloseSeam(&OrderTheClose);
  server_.Stop();  // the controller drops the connection: the next probe fails and closes the link
  {
    std::unique_lock<std::mutex> lock(g_mu);
    ASSERT_TRUE(g_cv.wait_for(lock, kPatience, [] { return g_own_closing; }));
  }
  auto closer = std::async(std::launch::async, [&] { return Conn_Close(r.get()); });
  if (closer.wait_for(kPatience) != std::future_status::ready) {
    ADD_FAILURE() << "the close and the keep-alive thread wait for each other";
    std::_Exit(1);
  }
  EXPECT_EQ(closer.get(), err::kOk);
  Conn_SetCloseSeam(nullptr);
  EXPECT_FALSE(Eth_View(*r).readers_running);  // the keep-alive runs on one, joined by the caller's close
  EXPECT_FALSE(Conn_IsValid(h));
}

// Links whose controller went away while they were idle are closed by their
// keep-alive threads; the next table operation joins those threads.
TEST_F(Teardown, IdleLinksWhosePeerDiedLeaveNoThreadBehind) {
  Eth_SetKeepAlivePeriod(50);
  server_.Stop();
  const ThreadIds before = ThreadsNow();  // the server's threads may still be leaving
  ASSERT_EQ(server_.Start("127.0.0.1", 0), "");
  std::vector<ConnHandle> links;
  for (int i = 0; i < 100; ++i) {
    links.push_back(Open(kPatienceMs));
    ASSERT_NE(links.back(), nullptr) << i;
  }
  server_.Stop();
  EXPECT_TRUE(Eventually([&] {
    for (ConnHandle h : links)
      if (Conn_IsValid(h)) return false;
    return true;
  })) << "the keep-alive threads close their links";
  for (ConnHandle h : links) EXPECT_EQ(QMC_Close(h), err::kHandle);
  ConnRecord *rec = Conn_Alloc();  // a table operation
  ASSERT_NE(rec, nullptr);
  Conn_Free(rec);
  EXPECT_EQ(ThreadsLeftSince(before), ThreadIds{}) << "threads left running (id, start)";
}

// Callers sharing one link to a silent controller: the link closes after its
// third time-out in a row, and every caller still waiting then returns at
// once, instead of each being served a time-out in turn.
TEST_F(Teardown, CallersOfASilentLinkReturnWhenItCloses) {
  constexpr uint32_t kTimeout = 300;
  ConnHandle h = Open(kTimeout);
  ASSERT_NE(h, nullptr);
  qmcsim::Fault silent;
  silent.kind = qmcsim::FaultKind::kDrop;
  silent.count = -1;
  sim_.Faults().Add(silent);
  std::vector<std::future<std::pair<int32_t, long>>> callers;
  for (int i = 0; i < 32; ++i) {
    callers.push_back(std::async(std::launch::async, [h] {
      const auto t0 = Clock::now();
      uint8_t state = 0;
      const int32_t rc = QMC_GetState(h, &state);
      return std::make_pair(rc, MsSince(t0));
    }));
  }
  // Three time-outs close the link (one exchange may be under way then):
  // served one by one, the last caller would wait 32 of them.
  const long bound = 12 * kTimeout;
  int timeouts = 0;
  for (auto &c : callers) {
    const auto [rc, ms] = c.get();
    EXPECT_TRUE(rc == err::kModbusTimeout || rc == err::kHandle) << rc;
    timeouts += rc == err::kModbusTimeout;
    EXPECT_LT(ms, bound);
  }
  EXPECT_GE(timeouts, 3);
  EXPECT_LE(timeouts, 4);
  EXPECT_FALSE(Conn_IsValid(h));
}

// A close while eight callers wait on one link whose controller went
// silent, on every kind of link: the command in flight is ended and the seven
// callers queued for the link lock are turned away, all at once and all with
// the closed link's 20009. The reply time-out is two minutes: a caller
// back well within that (and with 20009, not a time-out's 3402) was ended by
// the close. The link has an auto-upload callback, whose switching off must
// not queue the close behind the callers either.
TEST(CloseWakesCallers, EveryCallInFlightEndsWithTheClosedLinksCode) {
  constexpr int kCallers = 8;
  Conn_InitTable();
  qmcsim::Controller sim;
  qmcsim::TcpServer tcp(sim);
  ASSERT_EQ(tcp.Start("127.0.0.1", 0), "");
  qmcsim::PtyServer pty(sim);
  ASSERT_EQ(pty.Start(), "");
  ASSERT_EQ(setenv("QUELVO_COM9", pty.SlavePath().c_str(), 1), 0);
  qmcsim::SimDevices devices(sim);
  devices.AddCard(DeviceClass::Pci);
  devices.AddLocal();
  DeviceProvider *previous = DeviceBus_SetProvider(&devices);
  const struct {
    int32_t kind;
    std::string connect;
  } links[] = {{QMC_CONN_ETH, "127.0.0.1:" + std::to_string(tcp.Port())},
               {QMC_CONN_COM, "COM9"},
               {QMC_CONN_PCI, "PCI1"},
               {QMC_CONN_LOCAL, "LOCAL"}};
  for (const auto &link : links) {
    SCOPED_TRACE(link.connect);
    sim.Faults().Clear();
    QMC_HANDLE h = nullptr;
    ASSERT_EQ(QMC_Open(link.kind, link.connect.c_str(), &h), 0);
    ASSERT_EQ(QMC_SetTimeOut(h, 120000), 0);
    ASSERT_EQ(QMC_SetAutoUpCallBack(h, [](QMC_HANDLE, int32_t, int32_t, uint8_t *) {}), 0);
    qmcsim::Fault silent;
    silent.kind = qmcsim::FaultKind::kDrop;
    silent.count = -1;
    sim.Faults().Add(silent);
    sim.ClearLog();
    std::mutex mu;
    std::condition_variable cv;
    std::vector<int32_t> results;
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i) {
      callers.emplace_back([&] {
        char reply[64];
        const int32_t rc = QMC_DirectCommand(h, "?1", reply, sizeof reply);
        std::lock_guard<std::mutex> lock(mu);
        results.push_back(rc);
        cv.notify_all();
      });
    }
    {
      ConnRef r = Conn_Use(h);
      ASSERT_TRUE(r);
      // One command reached the controller; the others queue for the link.
      EXPECT_TRUE(testsupport::Eventually([&] {
        return r->link_lock.Waiting() == kCallers - 1 && sim.CountLog(72, 5) == 1;
      })) << r->link_lock.Waiting() << " waiting";
    }
    auto closer = std::async(std::launch::async, [h] { return QMC_Close(h); });
    {
      std::unique_lock<std::mutex> lock(mu);
      if (!cv.wait_for(lock, std::chrono::seconds(60), [&] { return results.size() == kCallers; })) {
        ADD_FAILURE() << results.size() << " of " << kCallers << " callers came back";
        std::_Exit(1);  // the rest would wait out the two minutes
      }
    }
    EXPECT_EQ(closer.get(), 0);
    for (auto &t : callers) t.join();
    for (int32_t rc : results) EXPECT_EQ(rc, err::kHandle);
    EXPECT_EQ(QMC_GetConnectType(h), 0xFF);
  }
  DeviceBus_SetProvider(previous);
  pty.Stop();
  tcp.Stop();
  unsetenv("QUELVO_COM9");
}

// A close from another thread ends an exchange that waits for a silent
// controller's reply, over the socket read of the Ethernet link and over
// the reply event of the other links: the caller gets 20009 long before
// the link's time-out, and the close returns.
TEST_F(Teardown, CloseEndsAnExchangeWaitingForItsReply) {
  constexpr int32_t kLongTimeout = 600000;  // no wait here ends by it
  testsupport::SimWireLink wire(CONN_COM);
  struct Link {
    const char *name;
    ConnHandle handle;
    qmcsim::Controller &sim;
  };
  const Link links[] = {{"ethernet", Open(1000), sim_}, {"serial wire", wire.handle(), wire.sim()}};
  for (const Link &l : links) {
    SCOPED_TRACE(l.name);
    ASSERT_NE(l.handle, nullptr);
    ASSERT_EQ(QMC_SetTimeOut(l.handle, kLongTimeout), err::kOk);
    qmcsim::Fault silent;
    silent.kind = qmcsim::FaultKind::kDrop;
    silent.count = -1;
    l.sim.Faults().Add(silent);
    const size_t asked = l.sim.CountLog(72, 1);
    ConnHandle h = l.handle;
    auto caller = std::async(std::launch::async, [h] {
      uint8_t state = 0;
      return QMC_GetState(h, &state);
    });
    ASSERT_TRUE(l.sim.WaitForLog(
        [asked](const std::vector<qmcsim::LogEntry> &log) {
          size_t n = 0;
          for (const qmcsim::LogEntry &e : log) n += e.function == 72 && e.code == 1;
          return n > asked;
        },
        30000));
    auto closer = std::async(std::launch::async, [h] { return QMC_Close(h); });
    if (closer.wait_for(std::chrono::seconds(60)) != std::future_status::ready ||
        caller.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "the close waits for the time-out";
      std::_Exit(1);
    }
    EXPECT_EQ(closer.get(), err::kOk);
    EXPECT_EQ(caller.get(), err::kHandle);
    l.sim.Faults().Clear();
  }
}

// The unload while callers are in the middle of opening links to peers that
// never answer: a connect that never completes, a card that takes its first
// call and never replies. Each open holds its record as any call does, so
// the unload ends it at once (20009; its time-out is a minute) instead of
// freeing the record under it, and leaves nothing behind; opens that begin
// afterwards are served again.
TEST(UnloadDuringOpen, EndsEveryOpenUnderWay) {
  constexpr int kOpeners = 3;
  char folder[] = "/tmp/quelvo-silent-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  for (int32_t kind : {CONN_ETH, CONN_PCI}) {
    SCOPED_TRACE(kind);
    testsupport::SilentPeers peers(kind, folder);
    ASSERT_TRUE(peers.Start(kOpeners));
    std::vector<std::future<int32_t>> opens;
    for (int i = 0; i < kOpeners; ++i) {
      opens.push_back(std::async(std::launch::async, [&peers, kind, i] {
        QMC_HANDLE h = nullptr;
        return QMC_FastOpen(kind, peers.Connect(i).c_str(), 60000, &h);
      }));
    }
    ASSERT_TRUE(Eventually([&] { return peers.AllWaiting(kOpeners); }));
    Lib_Shutdown();
    for (std::future<int32_t> &open : opens) {
      ASSERT_EQ(open.wait_for(kPatience), std::future_status::ready) << "an open outlived the unload";
      EXPECT_EQ(open.get(), err::kHandle);
    }
    EXPECT_EQ(Conn_CountRecords(), 0u);
  }
  std::system(("rm -rf '" + std::string(folder) + "'").c_str());
  QMC_HANDLE h = nullptr;
  EXPECT_EQ(QMC_FastOpen(CONN_ETH, "127.0.0.1:1", 1000, &h), err::kEth) << "the table takes opens again";
}

}  // namespace
