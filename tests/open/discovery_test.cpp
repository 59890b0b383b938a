// Discovery on loopback inside the private network namespace: responders on
// 127.0.0.x share a port and hear queries broadcast to 127.255.255.255.
#include <arpa/inet.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "link/discovery.h"
#include "open_support.h"
#include "udp_responder.h"
#include "quelvo.h"

using namespace opentest;

namespace {

// Builds an IPv4 socket address from dotted text and a port given in host order.
sockaddr_in At(const std::string &addr, uint16_t port) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_port = htons(port);
  inet_pton(AF_INET, addr.c_str(), &s.sin_addr);
  return s;
}

// SO_REUSEADDR lets several sockets, on different 127.0.0.x addresses and on the broadcast
// address, bind the same port; port 0 takes a free one.
int BoundSocket(const std::string &addr, uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in s = At(addr, port);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&s), sizeof s), 0) << addr << ":" << port;
  return fd;
}

// A discovery answer from the wrong address: hears "Get IPAddr" at its own
// address and answers from 127.0.0.5 (a foreign sender).
class Responder {
 public:
  enum Mode { Answer, Silent, AnswerFromElsewhere };
  Responder(const std::string &addr, uint16_t port, Mode mode = Answer) : mode_(mode) {
    unicast_ = BoundSocket(addr, port);
    // Port() reads the unicast socket's actual port, so a responder built with port 0 still hears
    // broadcasts on that same port.
    broadcast_ = BoundSocket("127.255.255.255", Port());
    if (mode == AnswerFromElsewhere) other_ = BoundSocket("127.0.0.5", 0);
    // The destructor writes to this eventfd to wake the loop and end it.
    wake_ = eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread([this] { Loop(); });
  }
  ~Responder() {
    const uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    thread_.join();
    for (int fd : {unicast_, broadcast_, other_, wake_})
      if (fd >= 0) ::close(fd);
  }
  uint16_t Port() const {
    sockaddr_in s{};
    socklen_t len = sizeof s;
    getsockname(unicast_, reinterpret_cast<sockaddr *>(&s), &len);
    return ntohs(s.sin_port);
  }
  int Queries() const { return queries_.load(); }

 private:
  void Loop() {
    pollfd p[3] = {{unicast_, POLLIN, 0}, {broadcast_, POLLIN, 0}, {wake_, POLLIN, 0}};
    // The loop ends when poll fails or the wake descriptor becomes readable; both sockets are
    // served before each new poll.
    while (::poll(p, 3, -1) > 0 && !p[2].revents) {
      for (int k = 0; k < 2; ++k) {
        if (!p[k].revents) continue;
        char buf[64];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(p[k].fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
        // Only a datagram of exactly the 10 bytes "Get IPAddr" counts as a query; anything else is
        // dropped without a reply.
        if (n != 10 || std::memcmp(buf, "Get IPAddr", 10) != 0) continue;
        ++queries_;
        if (mode_ == Silent) continue;
        const int out = mode_ == AnswerFromElsewhere ? other_ : unicast_;
        ::sendto(out, "QMC", 3, 0, reinterpret_cast<sockaddr *>(&from), len);
      }
    }
  }
  Mode mode_;
  int unicast_ = -1, broadcast_ = -1, other_ = -1, wake_ = -1;
  std::atomic<int> queries_{0};
  std::thread thread_;
};

// The simulator's responders on 127.0.0.2 and 127.0.0.3, sharing a port.
class Discovery : public ::testing::Test {
 protected:
  // b_ reuses a_'s port, and the environment points the library's discovery at that port and at
  // the loopback broadcast address.
  void SetUp() override {
    ASSERT_EQ(a_.Start("127.0.0.2", 0, "127.255.255.255"), "");
    ASSERT_EQ(b_.Start("127.0.0.3", a_.Port(), "127.255.255.255"), "");
    port_ = std::make_unique<ScopedEnv>("QUELVO_DISCOVERY_PORT", std::to_string(a_.Port()));
    broadcast_ = std::make_unique<ScopedEnv>("QUELVO_DISCOVERY_BROADCAST", "127.255.255.255");
  }
  qmcsim::UdpResponder a_, b_;
  std::unique_ptr<ScopedEnv> port_, broadcast_;
};

TEST_F(Discovery, SearchListsEveryResponder) {
  char text[512];
  ASSERT_EQ(QMC_SearchEth(text, sizeof text, 1000), 0);
  const std::string got = text;
  // Each answering address is listed with a trailing space in arrival order, so both orders pass;
  // a_ hears exactly one query per search.
  EXPECT_TRUE(got == "127.0.0.2 127.0.0.3 " || got == "127.0.0.3 127.0.0.2 ") << got;
  EXPECT_EQ(a_.Queries(), 1);
}

TEST_F(Discovery, ListThatDoesNotFitIsLeftOutLaterListsStillCome) {
  // Searching from 127.0.0.3 as well: its own answer is not listed there.
  quelvo::DiscoverySettings s;
  ASSERT_TRUE(quelvo::Disc_Settings(&s));
  std::vector<std::string> lists;
  ASSERT_EQ(quelvo::Disc_Search({"127.0.0.1", "127.0.0.3"}, s, 1000, &lists), 0);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].size(), 20u) << lists[0];
  EXPECT_EQ(lists[1], "127.0.0.2 ");
  char text[16] = "untouched";
  text[0] = '\0';
  // Joining into 16 bytes: the 20-character list would need 21 bytes and is left out whole, while
  // the 10-character list after it still fits.
  quelvo::Disc_Join(lists, text, sizeof text);
  EXPECT_STREQ(text, "127.0.0.2 ");
  char exact[11];  // 10 characters and the zero fit; nothing more
  exact[0] = '\0';
  // "1" would need a twelfth byte, so it is left out and the buffer ends just after the first
  // list.
  quelvo::Disc_Join({"127.0.0.2 ", "1"}, exact, sizeof exact);
  EXPECT_STREQ(exact, "127.0.0.2 ");
}

TEST_F(Discovery, ProbeOpensTheAddressThatAnswersWithItsPort) {
  qmcsim::Controller c;
  qmcsim::TcpServer server(c);
  ASSERT_EQ(server.Start("127.0.0.2", 0), "");
  const std::string text = "127.0.0.2:" + std::to_string(server.Port());
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(QMC_SearchAndOpenEth(text.c_str(), kPatienceMs, &h), 0);  // ends at the answer
  EXPECT_STREQ(QMC_GetConnectString(h), text.c_str());
  EXPECT_EQ(QMC_GetConnectType(h), QMC_CONN_ETH);
  EXPECT_EQ(QMC_Close(h), 0);
}

TEST_F(Discovery, NoAnswerFromTheProbedAddressGives20008) {
  qmcsim::UdpResponder silent;
  ASSERT_EQ(silent.Start("127.0.0.4", a_.Port()), "");
  silent.SetSilent(true);
  Responder foreign("127.0.0.6", a_.Port(), Responder::AnswerFromElsewhere);
  // A silent responder, an answer sent from a different address and no responder at all must each
  // give 20008, only after the full 150 ms and with the handle untouched.
  for (const char *addr : {"127.0.0.4", "127.0.0.6", "127.0.0.7"}) {
    QMC_HANDLE h = reinterpret_cast<QMC_HANDLE>(0x77);
    const auto t0 = Clock::now();
    EXPECT_EQ(QMC_SearchAndOpenEth(addr, 150, &h), 20008) << addr;
    EXPECT_EQ(h, reinterpret_cast<QMC_HANDLE>(0x77));
    EXPECT_GE(MsSince(t0), 140);
  }
  EXPECT_TRUE(Eventually([&] { return silent.Queries() >= 1 && foreign.Queries() >= 1; }));
}

TEST_F(Discovery, ConcurrentProbesKeepTheirOwnSockets) {
  qmcsim::UdpResponder silent;
  ASSERT_EQ(silent.Start("127.0.0.4", a_.Port()), "");
  silent.SetSilent(true);
  quelvo::DiscoverySettings s;
  ASSERT_TRUE(quelvo::Disc_Settings(&s));
  for (int round = 0; round < 5; ++round) {
    // Each round runs a probe that gets no answer alongside one that does. If the probes shared a
    // socket, the quiet probe could take the loud one's answer and report found.
    auto quiet = std::async(std::launch::async, [&] {
      bool found = true;
      quelvo::Disc_Probe("127.0.0.4", s, 100, &found);
      return found;
    });
    auto loud = std::async(std::launch::async, [&] {
      bool found = false;
      quelvo::Disc_Probe("127.0.0.2", s, kPatienceMs, &found);  // ends at the answer
      return found;
    });
    EXPECT_TRUE(loud.get());
    EXPECT_FALSE(quiet.get());
  }
}

// Null texts give 3206, while a negative time-out or a null out-handle gives 20002. The text
// buffer is emptied even when the call is refused.
TEST(DiscoveryArguments, RefusedBeforeAnythingIsSent) {
  char text[8] = "x";
  QMC_HANDLE h = nullptr;
  EXPECT_EQ(QMC_SearchEth(nullptr, 8, 10), 3206);
  EXPECT_EQ(QMC_SearchEth(text, sizeof text, -1), 20002);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(QMC_SearchAndOpenEth(nullptr, 10, &h), 3206);
  EXPECT_EQ(QMC_SearchAndOpenEth("127.0.0.2", 10, nullptr), 20002);
  // A broadcast address with only three parts and a port above 65535 are both refused before
  // anything is sent. bad stays set while bad_port is checked.
  ScopedEnv bad("QUELVO_DISCOVERY_BROADCAST", "10.0.0");
  EXPECT_EQ(QMC_SearchEth(text, sizeof text, 10), 20002);
  ScopedEnv bad_port("QUELVO_DISCOVERY_PORT", "70000");
  EXPECT_EQ(QMC_SearchAndOpenEth("127.0.0.2", 10, &h), 20002);
}

}  // namespace
