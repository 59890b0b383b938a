// Failures that become error codes leave one trace line naming their cause:
// the call, the system's error or the words of the parser, and the path or
// address; protocol faults add their bytes at the higher level only, and no
// secret ever reaches the trace.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/trace.h"
#include "link/modbus_engine.h"
#include "loopback.h"
#include "pack/hashes.h"
#include "quelvo.h"

namespace {

// Collects the trace lines handed to the hook, in the order they arrive. Each line keeps its
// trailing newline, which the tests check.
struct Captured {
  std::vector<std::string> lines;
  // Static so it can be registered as a plain function pointer; self is the Captured passed with
  // it in SetUp.
  static void Hook(const char *text, void *self) { static_cast<Captured *>(self)->lines.emplace_back(text); }
  // True only if one single captured line contains the whole of part; a match that spans two lines
  // does not count.
  bool Has(const std::string &part) const {
    for (const std::string &l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // Joins every captured line. Used both for failure messages and for proving that a secret
  // appears in no line.
  std::string All() const {
    std::string all;
    for (const std::string &l : lines) all += l;
    return all;
  }
};

// Opens the file in binary mode so the bytes are written unchanged, and checks that the open
// worked and that every byte was written.
void WriteFile(const std::string &path, const std::string &bytes) {
  FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

// Two lowercase hex digits per byte with no separator, e.g. {0xAB, 0x01} gives "ab01"; two[3]
// holds both digits and the terminator.
std::string Hex(const uint8_t *p, size_t n) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", p[i]);
    out += two;
  }
  return out;
}

class FailureTrace : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary directory with three files: one that is not a terminal, a
  // one-line program source, and 64 'J' bytes that carry no library magic.
  void SetUp() override {
    char tmpl[] = "/tmp/qtrace_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    WriteFile(dir_ + "/plain", "not a terminal");
    WriteFile(dir_ + "/prog.bas", "PRINT 1\n");
    WriteFile(dir_ + "/junk.lib", std::string(64, 'J'));
    // Bound but not listening: a connection to it is refused.
    refusing_ = testsupport::BindLoopback(SOCK_STREAM, &refused_port_);
    ASSERT_GE(refusing_, 0);
    // Registered last, so from here on every trace line lands in seen_.lines.
    quelvo::Trace_SetHook(&Captured::Hook, &seen_);
  }
  // Undoes what SetUp and the cases changed: the hook, the trace level the tests lower or raise,
  // the serial-device variable that open_com sets, the refusing socket and the directory.
  void TearDown() override {
    quelvo::Trace_SetHook(nullptr, nullptr);
    quelvo::Trace_SetLevel(2);
    unsetenv("QUELVO_COM9");
    ::close(refusing_);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  // line lists pieces that must all appear within one captured line; never lists strings that must
  // appear in no captured text at all.
  struct Case {
    const char *what;
    std::function<int32_t()> run;
    int32_t rc;
    std::vector<std::string> line;  // all in one traced line
    std::vector<std::string> never;  // in no line
  };

  // Built on each call because the lambdas copy the directory and the refused address by value.
  std::vector<Case> Cases() {
    const std::string d = dir_;
    const std::string refused = "127.0.0.1:" + std::to_string(refused_port_);
    // The device for serial port 9 is taken from QUELVO_COM9, so each case points that variable at
    // its own path before opening port 9.
    auto open_com = [](const std::string &device) {
      setenv("QUELVO_COM9", device.c_str(), 1);
      QMC_HANDLE h = nullptr;
      return QMC_OpenCom(9, &h);
    };
    auto open_eth = [](const std::string &address) {
      QMC_HANDLE h = nullptr;
      return QMC_OpenEth(address.c_str(), &h);
    };
    // The digest of the upper-case password is checked for too: neither the password in either
    // case nor its MD5 in hex may reach the trace.
    uint8_t digest[16];
    quelvo::Md5_OfString("SECR3T-PASS", digest);
    return {
        {"missing serial device", [=] { return open_com(d + "/ttyAbsent"); }, 20007,
         {"quelvo fail 20007 open \"" + d + "/ttyAbsent\": ENOENT"}, {}},
        {"serial path that is not a terminal", [=] { return open_com(d + "/plain"); }, 20007,
         {"quelvo fail 20007 isatty \"" + d + "/plain\": ENOTTY"}, {}},
        {"refused connection", [=] { return open_eth(refused); }, 20008,
         {"quelvo fail 20008 connect \"" + refused + "\": ECONNREFUSED"}, {}},
        {"malformed address", [=] { return open_eth("300.1.2.3"); }, 20008,
         {"quelvo fail 20008 address \"300.1.2.3\": not a dotted IPv4 address"}, {}},
        {"malformed port", [=] { return open_eth("127.0.0.1:99999"); }, 20002,
         {"quelvo fail 20002 address \"127.0.0.1:99999\": the port is not a number from 1 to 65535"}, {}},
        // A line break in a subject is shown, never obeyed: no forged line.
        {"address with a line break", [=] { return open_eth("1.2.3.4\nquelvo fail 0 forged"); }, 20008,
         {"\"1.2.3.4\\x0aquelvo fail 0 forged\""}, {"\nquelvo fail 0"}},
        {"missing library file", [=] {
           int32_t type = 0;
           return QMC_GetQlibFileType((d + "/absent.lib").c_str(), &type);
         },
         20014, {"quelvo fail 20014 stat \"" + d + "/absent.lib\": ENOENT No such file or directory"}, {}},
        {"library file of another format", [=] {
           int32_t type = 0;
           return QMC_GetQlibFileType((d + "/junk.lib").c_str(), &type);
         },
         20015, {"quelvo fail 20015 library file \"" + d + "/junk.lib\": no QLB or PLB magic"}, {}},
        {"archive with a password written nowhere", [=] {
           // First builds a project from prog.bas. Only if that works is the archive written,
           // under a directory that does not exist, so create fails with ENOENT after the password
           // has already been passed in.
           std::vector<uint8_t> image(36064);
           char folder[260] = {};
           const int32_t rc = QMC_MakeOneFileQpj(image.data(), folder, (d + "/prog.bas").c_str());
           // A failure while building the project returns its own code, which then fails the rc
           // check.
           if (rc) return rc;
           return QMC_MakeQar2(image.data(), folder, (d + "/no/such/out.qar").c_str(), "secr3t-pass", 0);
         },
         20014, {"quelvo fail 20014 create \"" + d + "/no/such/out.qar\": ENOENT"},
         {"secr3t", "SECR3T", Hex(digest, sizeof digest)}},
    };
  }

  std::string dir_;
  // A socket that is bound but never listens, so connections to refused_port_ are refused.
  int refusing_ = -1;
  uint16_t refused_port_ = 0;
  Captured seen_;
};

// For each case: clear the captured lines, run the call, check its code, require one line holding
// every piece, require each line to be exactly one line, and require every never string to be
// absent.
TEST_F(FailureTrace, EachFailureNamesItsCause) {
  for (const Case &c : Cases()) {
    SCOPED_TRACE(c.what);
    seen_.lines.clear();
    EXPECT_EQ(c.run(), c.rc);
    bool found = false;
    for (const std::string &l : seen_.lines) {
      bool all = true;
      for (const std::string &part : c.line) all = all && l.find(part) != std::string::npos;
      found = found || all;
      EXPECT_EQ(l.back(), '\n');
      // The first newline must be the last character, e.g. "a\nb\n" fails because its first
      // newline is at index 1. This is why a line break inside a subject must be escaped.
      EXPECT_EQ(l.find('\n'), l.size() - 1) << l;  // one line each
    }
    EXPECT_TRUE(found) << seen_.All();
    for (const std::string &secret : c.never) EXPECT_EQ(seen_.All().find(secret), std::string::npos) << secret;
  }
}

TEST_F(FailureTrace, NothingAtLevelZeroAndTheCodesStay) {
  quelvo::Trace_SetLevel(0);
  // Setting the level may trace something itself, so the capture is cleared only after the switch.
  seen_.lines.clear();  // the switch itself
  for (const Case &c : Cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.run(), c.rc);
  }
  EXPECT_TRUE(seen_.lines.empty()) << seen_.All();
}

// A reply frame whose CRC is wrong: unit 254, function 72, a 10-byte packet.
const uint8_t kBadCrc[] = {0xFE, 0x48, 0x0A, 0x00, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// A Modbus TCP exception reply to it: MBAP (length 3), unit 254, 72 + 128, code 1.
const char kException[] = {0, 0, 0, 0, 0, 3, '\xFE', '\xC8', 1};

// A controller that answers the first request of one connection with an
// exception, then waits for the close.
class ExceptionPeer {
 public:
  // Listens on loopback with a backlog of one. The thread waits up to 20 s for a connection,
  // answers the first data received with kException, then keeps reading until the client closes,
  // an error occurs or 20 s pass in silence.
  ExceptionPeer() {
    fd_ = testsupport::BindLoopback(SOCK_STREAM, &port_);
    if (fd_ >= 0) ::listen(fd_, 1);
    thread_ = std::thread([this] {
      pollfd p{fd_, POLLIN, 0};
      // With no connection in time the thread ends without accepting; the destructor still joins
      // it.
      if (::poll(&p, 1, 20000) != 1) return;
      const int c = ::accept(fd_, nullptr, nullptr);
      char buf[512];
      // MSG_NOSIGNAL turns a write to a client that has already closed into an error instead of
      // SIGPIPE.
      if (::recv(c, buf, sizeof buf, 0) > 0) ::send(c, kException, sizeof kException, MSG_NOSIGNAL);
      pollfd q{c, POLLIN, 0};
      while (::poll(&q, 1, 20000) == 1 && ::recv(c, buf, sizeof buf, 0) > 0) {
      }
      ::close(c);
    });
  }
  // Blocks until the peer thread ends, i.e. until the client closes or a 20 s wait runs out; the
  // listening socket is closed only after that.
  ~ExceptionPeer() {
    thread_.join();
    ::close(fd_);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

// Each fault runs at level 2 and level 3. Level 2 must produce exactly the fail line; level 3 must
// produce the fail line followed by the bytes line, and nothing else.
TEST_F(FailureTrace, ProtocolFaultsShowTheirBytesOnlyAtTheHigherLevel) {
  quelvo::ModbusEngine e;
  uint8_t send[quelvo::kMbBufferSize], reply[quelvo::kMbBufferSize];
  uint8_t receive[quelvo::kMbBufferSize + quelvo::kMbRxSlack];
  ASSERT_EQ(quelvo::Mb_Init(&e, &quelvo::kMbRtu, quelvo::kMbBufferSize, send, reply, receive), 0);
  struct Fault {
    const char *what;
    // A fault with no subject returns an empty string and has no '@' in its line.
    std::function<std::string()> run;  // the subject the lines name
    std::string line, bytes;           // the subject stands for "@"
  };
  const std::vector<Fault> faults = {
      {"a frame with a bad CRC",
       [&] {
         // The frame goes straight into the engine; no link is involved.
         quelvo::Mb_FeedBytes(&e, kBadCrc, sizeof kBadCrc);
         return std::string();
       },
       "quelvo fail 3404 receive: bad CRC\n",
       "quelvo bytes 3404 receive 14: fe 48 0a 00 01 00 05 00 00 00 00 00 00 00\n"},
      {"an exception reply",
       [] {
         // The peer lives only inside this call. Its destructor waits for its thread, so the
         // connection is finished before the lambda returns.
         ExceptionPeer peer;
         QMC_HANDLE h = nullptr;
         // The device answers the first request with an exception, so the open itself fails with
         // 3421.
         EXPECT_EQ(QMC_OpenEth(peer.Address().c_str(), &h), 3421);
         return peer.Address();
       },
       "quelvo fail 3421 reply \"@\": an exception (function 72 asked)\n", "quelvo bytes 3421 reply 3: fe c8 01\n"},
  };
  for (const Fault &f : faults) {
    for (const uint8_t level : {2, 3}) {
      SCOPED_TRACE(std::string(f.what) + " at level " + std::to_string(level));
      quelvo::Trace_SetLevel(level);
      seen_.lines.clear();
      const std::string subject = f.run();
      std::string line = f.line;
      if (line.find('@') != std::string::npos) line.replace(line.find('@'), 1, subject);
      std::vector<std::string> want = {line};
      if (level == 3) want.push_back(f.bytes);
      // The whole list is compared, so the order matters and any extra line fails the test.
      EXPECT_EQ(seen_.lines, want);
    }
  }
}

}  // namespace
