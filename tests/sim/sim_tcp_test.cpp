// The Modbus TCP front end over real loopback sockets (the test runs in a
// private network namespace).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "eventually.h"
#include "loopback.h"
#include "peer.h"
#include "tcp_server.h"

namespace {

using qmcsim::Controller;
using qmcsim::TcpServer;
using simtest::Bytes;
using Clock = std::chrono::steady_clock;
using testsupport::kPatienceMs;

class Client {
 public:
  explicit Client(uint16_t port) {
    fd_ = testsupport::ConnectLoopback(port);
    connected_ = fd_ >= 0;
  }
  ~Client() { ::close(fd_); }
  bool connected() const { return connected_; }
  bool Send(const Bytes &b) { return ::send(fd_, b.data(), b.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(b.size()); }
  // Reads until `frames` complete frames arrived, the peer closed, or the time-out.
  std::vector<simtest::Reply> Read(size_t frames, int timeout_ms = kPatienceMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      auto got = simtest::ParseTcp(buf_);
      if (got.size() >= frames) {
        buf_.clear();
        return got;
      }
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, left) <= 0) return got;
      uint8_t tmp[4096];
      ssize_t n = ::recv(fd_, tmp, sizeof tmp, 0);
      if (n <= 0) {
        eof_ = true;
        return simtest::ParseTcp(buf_);
      }
      buf_.insert(buf_.end(), tmp, tmp + n);
    }
  }
  bool eof() const { return eof_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool eof_ = false;
  Bytes buf_;
};

TEST(SimTcp, ServesSeveralConnectionsOnAChosenPort) {
  Controller ctl;
  TcpServer server(ctl);
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  ASSERT_NE(server.Port(), 0);
  constexpr int kClients = 4, kRequests = 200;
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int c = 0; c < kClients; ++c) {
    threads.emplace_back([&, c] {
      Client cl(server.Port());
      if (!cl.connected()) return;
      for (int i = 0; i < kRequests; ++i) {
        uint16_t seq = static_cast<uint16_t>(c * 1000 + i);
        std::string text = "?" + std::to_string(seq);
        if (!cl.Send(simtest::Command(5, seq, simtest::Text(text)))) return;
        auto r = cl.Read(1);
        if (r.size() == 1 && r[0].seq == seq && r[0].text() == std::to_string(seq) + "\n") ++good;
      }
    });
  }
  for (auto &t : threads) t.join();
  EXPECT_EQ(good, kClients * kRequests);
  EXPECT_EQ(ctl.CountLog(72, 5), static_cast<size_t>(kClients * kRequests));
}

TEST(SimTcp, StopIsPromptWithEverythingBusy) {
  qmcsim::Config cfg;
  cfg.autoup_period_ms = 10;
  Controller ctl(cfg);
  auto server = std::make_unique<TcpServer>(ctl);
  ASSERT_EQ(server->Start("127.0.0.1", 0), "");
  uint16_t port = server->Port();
  Client pushed(port), delayed(port), idle(port);
  ASSERT_TRUE(pushed.Send(simtest::Command(5, 1, simtest::Text("IFAUTOUP_PORT=1"))));
  EXPECT_GE(pushed.Read(4).size(), 4u);  // reply and a few 400 pushes
  qmcsim::Fault slow;  // a reply trickling out a byte a minute
  slow.kind = qmcsim::FaultKind::kSplit;
  slow.value = 1;
  slow.delay_ms = 60000;
  ctl.Faults().Add(slow);
  ASSERT_TRUE(delayed.Send(simtest::Command(1, 1)));
  ASSERT_TRUE(ctl.WaitForLog([](auto &log) { return log.size() >= 2; }, kPatienceMs));
  // The idle client's connection is taken by the server's own thread, in its own time.
  EXPECT_TRUE(testsupport::Eventually([&] { return server->Connections() == 3; }));
  auto start = Clock::now();
  server.reset();  // stops and joins
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kPatienceMs));  // not the minute of the slow reply
  idle.Read(1);
  EXPECT_TRUE(idle.eof());
  Client late(port);
  EXPECT_FALSE(late.connected());
}

TEST(SimTcp, DelayedReplyArrivesOnTime) {
  Controller ctl;
  TcpServer server(ctl);
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  Client c(server.Port());
  qmcsim::Fault late;
  late.kind = qmcsim::FaultKind::kDelay;
  late.delay_ms = 100;
  ctl.Faults().Add(late);
  auto start = Clock::now();
  c.Send(simtest::Command(1, 1));
  c.Send(simtest::Command(1, 2));
  auto r = c.Read(2);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].seq, 2);  // the undelayed one overtakes
  EXPECT_EQ(r[1].seq, 1);
  auto took = Clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(100));
}

TEST(SimTcp, ConnectionEnds) {
  Controller ctl;
  TcpServer server(ctl);
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  // A fault closes the connection in the middle of a request.
  Client a(server.Port());
  qmcsim::Fault close;
  close.kind = qmcsim::FaultKind::kCloseMidRequest;
  ctl.Faults().Add(close);
  a.Send(simtest::Command(1, 1));
  EXPECT_TRUE(a.Read(1).empty());
  EXPECT_TRUE(a.eof());
  // A stream whose framing is lost is closed.
  Client b(server.Port());
  b.Send({0, 0, 0, 0, 0xFF, 0xFF, 0xFE, 0x48});
  b.Read(1);
  EXPECT_TRUE(b.eof());
  // The server drops its connections on request and keeps listening.
  Client c(server.Port());
  c.Send(simtest::Command(1, 1));
  ASSERT_EQ(c.Read(1).size(), 1u);
  server.DropConnections();
  c.Read(1);
  EXPECT_TRUE(c.eof());
  Client d(server.Port());
  d.Send(simtest::Command(1, 2));
  EXPECT_EQ(d.Read(1).size(), 1u);
}

TEST(SimTcp, StartFailures) {
  Controller ctl;
  TcpServer a(ctl), b(ctl), c(ctl);
  ASSERT_EQ(a.Start("127.0.0.1", 0), "");
  EXPECT_NE(b.Start("127.0.0.1", a.Port()), "");  // taken
  EXPECT_NE(c.Start("not-an-address", 0), "");
  EXPECT_NE(a.Start("127.0.0.1", 0), "");  // already running
  b.Stop();                                // never started: harmless
}

}  // namespace
