// The serial front end through a real pseudo-terminal, and the discovery
// responder over loopback UDP (private network namespace).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <atomic>
#include <cstring>
#include <thread>

#include "loopback.h"
#include "peer.h"
#include "eventually.h"
#include "local_manager.h"
#include "pty_server.h"
#include "udp_responder.h"

namespace {

using qmcsim::Controller;
using simtest::Bytes;
using Clock = std::chrono::steady_clock;
using testsupport::kPatienceMs;

const Bytes kStateRequest{0x01, 0x48, 0x06, 0x00, 0x01, 0x00, 0x07, 0x00, 0x4A, 0x69};
const Bytes kStateReply{0x01, 0x48, 0x0C, 0x00, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x02, 0xCB, 0x4A};

// The library's end of the serial line.
class Port {
 public:
  explicit Port(const std::string &path, speed_t speed = B38400) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    if (fd_ >= 0 && ::tcgetattr(fd_, &t) == 0) {
      ::cfmakeraw(&t);
      ::cfsetspeed(&t, speed);
      ::tcsetattr(fd_, TCSANOW, &t);
    }
  }
  ~Port() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  void Write(const Bytes &b) { ASSERT_EQ(::write(fd_, b.data(), b.size()), static_cast<ssize_t>(b.size())); }
  Bytes Read(size_t n, int timeout_ms = kPatienceMs) {
    Bytes got;
    auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (got.size() < n) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, left) <= 0) break;
      uint8_t buf[256];
      ssize_t k = ::read(fd_, buf, sizeof buf);
      if (k <= 0) break;
      got.insert(got.end(), buf, buf + k);
    }
    return got;
  }

 private:
  int fd_ = -1;
};

TEST(SimSerial, RtuThroughAPseudoTerminal) {
  qmcsim::Config cfg;
  cfg.state = 3;
  cfg.stop_task = 2;
  Controller ctl(cfg);
  qmcsim::PtyServer pty(ctl);
  ASSERT_EQ(pty.Start(), "");
  ASSERT_EQ(pty.SlavePath().rfind("/dev/pts/", 0), 0u);
  {
    Port port(pty.SlavePath());
    ASSERT_TRUE(port.ok());
    port.Write(kStateRequest);
    EXPECT_EQ(port.Read(kStateReply.size()), kStateReply);
    // Garbage first, then a request written a byte at a time.
    port.Write({0x00, 0x55});
    for (uint8_t b : kStateRequest) port.Write({b});
    EXPECT_EQ(port.Read(kStateReply.size()), kStateReply);
    // A push reaches the line between requests.
    pty.session()->PushWithSequence(400, 1, 5, {'h', 'i'});
    EXPECT_EQ(port.Read(16), (Bytes{0xFE, 0x49, 0x0C, 0x00, 0x90, 0x01, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0x68,
                                    0x69, 0x82, 0xBC}));
  }
  // The next user of the port is served as well.
  Port again(pty.SlavePath());
  again.Write(kStateRequest);
  EXPECT_EQ(again.Read(kStateReply.size()), kStateReply);
  auto start = Clock::now();
  pty.Stop();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kPatienceMs));
}

// Each byte takes 10 bit times of the rate the port is set to, each way:
// a round trip can never be quicker than its bytes on the line.
TEST(SimSerial, LineIsPacedAtThePortsRate) {
  Controller ctl;
  qmcsim::PtyServer pty(ctl);
  ASSERT_EQ(pty.Start(), "");
  Port port(pty.SlavePath(), B9600);
  ASSERT_TRUE(port.ok());
  constexpr int kRounds = 10;
  const auto start = Clock::now();
  for (int i = 0; i < kRounds; ++i) {
    port.Write(kStateRequest);
    ASSERT_EQ(port.Read(kStateReply.size()).size(), kStateReply.size());
  }
  const auto took = Clock::now() - start;
  EXPECT_EQ(pty.BytesIn(), kRounds * kStateRequest.size());
  // The simulator counts a reply once its write has returned, which may be
  // after this side has read it.
  const auto counted = Clock::now() + std::chrono::seconds(10);
  while (pty.BytesOut() < kRounds * kStateReply.size() && Clock::now() < counted)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(pty.BytesOut(), kRounds * kStateReply.size());
  // 10 x (10 + 16) bytes x 10 bits at 9600 bit/s: 270.8 ms at the least.
  EXPECT_GE(took, std::chrono::microseconds(270833));
  EXPECT_EQ(pty.OwnRate(), 0u);  // no rate request seen: it follows the port
}

class UdpClient {
 public:
  UdpClient() {
    fd_ = testsupport::BindLoopback(SOCK_DGRAM, nullptr);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  }
  ~UdpClient() { ::close(fd_); }
  void SendTo(const std::string &addr, uint16_t port, const std::string &text) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, addr.c_str(), &sa.sin_addr);
    ::sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
  }
  // Source addresses of the answers, until `expected` came or the wait is over.
  std::vector<std::string> Answers(size_t expected, int wait_ms = kPatienceMs) {
    std::vector<std::string> out;
    auto end = Clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      pollfd p{fd_, POLLIN, 0};
      if (out.size() >= expected || left <= 0 || ::poll(&p, 1, left) <= 0) return out;
      char buf[256];
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
      char text[INET_ADDRSTRLEN];
      inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
      if (n > 0) out.push_back(std::string(text) + "=" + std::string(buf, static_cast<size_t>(n)));
    }
  }

 private:
  int fd_ = -1;
};

TEST(SimDiscovery, RespondersOnLoopbackAddresses) {
  qmcsim::UdpResponder a, b;
  ASSERT_EQ(a.Start("127.0.0.2", 0, "127.255.255.255"), "");
  ASSERT_EQ(b.Start("127.0.0.3", a.Port(), "127.255.255.255"), "");
  UdpClient client;
  client.SendTo("127.255.255.255", a.Port(), "Get IPAddr");
  auto both = client.Answers(2);
  std::sort(both.begin(), both.end());
  EXPECT_EQ(both, (std::vector<std::string>{"127.0.0.2=127.0.0.2", "127.0.0.3=127.0.0.3"}));
  client.SendTo("127.0.0.3", a.Port(), "Get IPAddr");
  EXPECT_EQ(client.Answers(1), std::vector<std::string>{"127.0.0.3=127.0.0.3"});
  client.SendTo("127.0.0.3", a.Port(), "Get IPAddr please");  // not the query
  b.SetSilent(true);
  client.SendTo("127.0.0.3", a.Port(), "Get IPAddr");
  EXPECT_TRUE(client.Answers(1, 200).empty());
  EXPECT_TRUE(testsupport::Eventually([&] { return b.Queries() == 3; }));
  qmcsim::UdpResponder taken;
  EXPECT_NE(taken.Start("127.0.0.2", a.Port()), "");
}

TEST(SimLocalManager, CommandInAnswerOut) {
  std::string path = "localrt_" + std::to_string(::getpid()) + ".sock";  // in the build folder
  qmcsim::LocalManager m;
  ASSERT_EQ(m.Start(path), "");
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  std::strcpy(sa.sun_path, path.c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
  auto ask = [&](int32_t cmd, int wait_ms = kPatienceMs) {
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(static_cast<uint32_t>(cmd) >> (8 * i));
    EXPECT_EQ(::send(fd, b, 4, MSG_NOSIGNAL), 4);
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, wait_ms) <= 0 || ::recv(fd, b, 4, MSG_WAITALL) != 4) return INT32_MIN;
    return static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
  };
  EXPECT_EQ(ask(0), 1);
  EXPECT_EQ(ask(-7), 0);
  EXPECT_EQ(ask(0), -7);
  m.SetSilent(true);
  EXPECT_EQ(ask(0, 300), INT32_MIN);
  EXPECT_EQ(m.Commands(), (std::vector<int32_t>{0, -7, 0, 0}));
  ::close(fd);
  m.Stop();
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
}

// The socket is its owner's alone whatever the umask, and a client whose
// credentials fail the check is disconnected without being heard.
std::atomic<int> g_checked_uid{-1};
bool RecordAndRefuse(uid_t peer) {
  g_checked_uid = static_cast<int>(peer);
  return false;
}

TEST(SimLocalManager, OwnerOnlySocketAndCheckedCredentials) {
  EXPECT_TRUE(qmcsim::LocalManager_OwnUserOrRoot(::geteuid()));
  EXPECT_TRUE(qmcsim::LocalManager_OwnUserOrRoot(0));
  EXPECT_FALSE(qmcsim::LocalManager_OwnUserOrRoot(::geteuid() + 1));
  const std::string path = "localrt_peer_" + std::to_string(::getpid()) + ".sock";
  const mode_t old_mask = ::umask(0);
  qmcsim::LocalManager m(&RecordAndRefuse);
  const std::string started = m.Start(path);
  ::umask(old_mask);
  ASSERT_EQ(started, "");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  std::strcpy(sa.sun_path, path.c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
  const uint8_t ask_state[4] = {0, 0, 0, 0};
  ::send(fd, ask_state, sizeof ask_state, MSG_NOSIGNAL);
  uint8_t b[4];
  pollfd p{fd, POLLIN, 0};
  ASSERT_GT(::poll(&p, 1, 10000), 0);
  EXPECT_LE(::recv(fd, b, sizeof b, 0), 0);  // closed (or reset), no answer
  EXPECT_EQ(g_checked_uid.load(), static_cast<int>(::geteuid()));  // the peer's own uid was checked
  EXPECT_TRUE(m.Commands().empty());
  ::close(fd);
  m.Stop();
}

}  // namespace
