// The connection exports: connect texts, settings and queries, neutral
// values on closed handles, closing, the auto-upload callback and the local
// controller's manager.
#include <sys/socket.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <future>

#include "link/conn_table.h"
#include "link/connect_text.h"
#include "link/local_manager.h"
#include "local_manager.h"
#include "open_support.h"
#include "quelvo.h"

using namespace opentest;

namespace {

// A handle value no open ever stores; tests preload out-handles with it and then check that a
// failed open left them unchanged.
const QMC_HANDLE kUntouched = reinterpret_cast<QMC_HANDLE>(0x5A5A);

// Conn_ParseComPort accepts "COM" in any case with any spaces before the digits, and returns 0 for
// any number that parses even when it is out of range: "-1" and an 11-digit number both give
// 0xFFFFFFFF, and COM0 gives 0. QMC_Open checks the range later and refuses COM0 and COM1025.
// Missing digits, a wrong prefix, trailing characters or null all give 20002.
TEST(ConnectText, SerialTexts) {
  struct Case {
    const char *text;
    int32_t rc;
    uint32_t port;
  } cases[] = {
      {"COM3", 0, 3},       {"COM   3", 0, 3},    {"com  12", 0, 12}, {"COM1024", 0, 1024},
      {"COM0", 0, 0},       {"COM -1", 0, 0xFFFFFFFFu}, {"COM99999999999", 0, 0xFFFFFFFFu},
      {"COM", 20002, 0},    {"COX3", 20002, 0},   {"COM3x", 20002, 0}, {"3", 20002, 0},
      {nullptr, 20002, 0},
  };
  for (const Case &c : cases) {
    uint32_t port = 0;
    EXPECT_EQ(quelvo::Conn_ParseComPort(c.text, &port), c.rc) << (c.text ? c.text : "null");
    // The port is only compared on success, since a failed parse makes no promise about it.
    if (c.rc == 0) {
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}

// The stored text is upper-case "LOCAL" plus a number of at least 1, and the index is that number
// minus one: "local2" gives 1 and "LOCAL2". A missing or zero number, and the text "PCI1", fall
// back to LOCAL1 with index 0; "LOCAL99999999" is capped at 32767, which is index 0x7FFE.
TEST(ConnectText, LocalTextsAreMadeCanonical) {
  struct Case {
    const char *text;
    int16_t index;
    const char *stored;
  } cases[] = {{"local2", 1, "LOCAL2"}, {"LOCAL", 0, "LOCAL1"}, {"LOCAL0", 0, "LOCAL1"},
               {"Local4", 3, "LOCAL4"}, {"PCI1", 0, "LOCAL1"},  {"LOCAL99999999", 0x7FFE, "LOCAL32767"}};
  for (const Case &c : cases) {
    int16_t index = -1;
    char stored[16];
    quelvo::Conn_ParseLocal(c.text, &index, stored, sizeof stored);
    EXPECT_EQ(index, c.index) << c.text;
    EXPECT_STREQ(stored, c.stored);
  }
}

// Without card or local-controller devices (an empty device folder) every
// device open says "not there"; malformed texts are told apart from absent
// devices.
TEST(ConnectText, OpensThatFailBeforeAnyLink) {
  char folder[] = "/tmp/quelvo-devices-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  // Points the library's device lookup at the empty folder, so the 20028 and 20026 results come
  // from absent devices rather than from the host's hardware.
  ScopedEnv devices("QUELVO_DEVICE_DIR", folder);
  struct Case {
    int32_t kind;
    const char *text;
    int32_t rc;
  } cases[] = {
      {QMC_CONN_PCI, "PCI1", 20028},      {QMC_CONN_PCI, "pcie1", 20028},   {QMC_CONN_PCI, "PCIE2", 20028},
      {QMC_CONN_PCI, "PCI0", 20002},      {QMC_CONN_PCI, "PCIE0", 20002},   {QMC_CONN_PCI, "PCX1", 20002},
      {QMC_CONN_PCI, "PCI", 20002},       {QMC_CONN_LOCAL, "local2", 20026}, {QMC_CONN_LOCAL, "LOCAL", 20026},
      {QMC_CONN_COM, "COM0", 20007},      {QMC_CONN_COM, "COM1025", 20007}, {QMC_CONN_COM, "LPT1", 20002},
      {QMC_CONN_ETH, "127.0.0.1:0", 20002}, {QMC_CONN_ETH, "127.0.0.1:70000", 20002},
      {QMC_CONN_ETH, "127.0.0.1:5x", 20002}, {QMC_CONN_ETH, "127.0.0.1:", 20008},
      {QMC_CONN_ETH, "no.such.address", 20008}, {3, "COM1", 20002}, {0, "COM1", 20002},
      {QMC_CONN_COM, nullptr, 20002},
  };
  // Whatever code a case expects, it must leave the out-handle at kUntouched.
  for (const Case &c : cases) {
    QMC_HANDLE h = kUntouched;
    EXPECT_EQ(QMC_Open(c.kind, c.text, &h), c.rc) << c.kind << " " << (c.text ? c.text : "null");
    EXPECT_EQ(h, kUntouched);
  }
  QMC_HANDLE h = kUntouched;
  // A null out-pointer is refused with 20002, even for a text that would otherwise parse.
  EXPECT_EQ(QMC_Open(QMC_CONN_COM, "COM1", nullptr), 20002);
  EXPECT_EQ(QMC_OpenPci(0, &h), 20028);
  EXPECT_EQ(QMC_FastOpen(QMC_CONN_ETH, "127.0.0.1", -1, &h), 20002);
  uint32_t found = 0;
  EXPECT_EQ(QMC_SearchAndOpenCom(5, 3, &found, 0, &h), 20007);
  EXPECT_EQ(h, kUntouched);
  // With no devices found, both counts are zero.
  EXPECT_EQ(QMC_GetMaxPciCards(), 0);
  EXPECT_EQ(QMC_GetMaxLocalRTes(), 0);
  rmdir(folder);
}

TEST(ConnectText, OpenComStoresThePaddedText) {
  qmcsim::Controller c;
  PtyPeer peer;
  ASSERT_TRUE(peer.ok());
  peer.Serve(c);
  // Maps COM3 to the pseudo-terminal's slave, so the library opens it as a serial port that the
  // simulator serves.
  ScopedEnv env("QUELVO_COM3", peer.slave_path());
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(QMC_OpenCom(3, &h), 0);
  // The stored connect text is the padded form "COM   3", not the plain "COM3".
  EXPECT_STREQ(QMC_GetConnectString(h), "COM   3");
  EXPECT_EQ(QMC_GetConnectType(h), QMC_CONN_COM);
  EXPECT_EQ(QMC_Close(h), 0);
  uint32_t found = 0;
  // COM3 stays mapped while COM5 is added, and the search from 4 to 6 starts past port 3, so it
  // must skip unmapped port 4 and stop at 5.
  ScopedEnv env5("QUELVO_COM5", peer.slave_path());
  EXPECT_EQ(QMC_SearchAndOpenCom(4, 6, &found, 0, &h), 0);  // port 4 is no tty here
  EXPECT_EQ(found, 5u);
  EXPECT_STREQ(QMC_GetConnectString(h), "COM   5");
  EXPECT_EQ(QMC_Close(h), 0);
}

// Each test gets a link opened over TCP to its own simulator. TearDown only closes when the
// connect type is not 0xFF, the value a closed handle reports, so a test that closes the handle
// itself is not closed twice.
class OpenLink : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(QMC_OpenEth(sim_.Address().c_str(), &h_), 0); }
  void TearDown() override {
    if (QMC_GetConnectType(h_) != 0xFF) QMC_Close(h_);
  }
  // A push every 2 ms serves the callback tests; state 3 and stop task 7 are the values
  // SettingsAndQueries reads back.
  qmcsim::Config Cfg() {
    qmcsim::Config cfg;
    cfg.autoup_period_ms = 2;
    cfg.state = 3;
    cfg.stop_task = 7;
    return cfg;
  }
  // sim_ is declared before h_, so the simulator exists and listens before SetUp opens the link.
  TcpSim sim_{Cfg()};
  QMC_HANDLE h_ = nullptr;
};

TEST_F(OpenLink, SettingsAndQueries) {
  EXPECT_STREQ(QMC_GetConnectString(h_), sim_.Address().c_str());
  EXPECT_EQ(QMC_GetConnectType(h_), QMC_CONN_ETH);
  EXPECT_EQ(QMC_GetProgress(h_), 0.0f);
  int32_t v = 0;
  EXPECT_EQ(QMC_SetTimeOut(h_, 750), 0);
  EXPECT_EQ(QMC_GetTimeOut(h_, &v), 0);
  EXPECT_EQ(v, 750);
  // A negative reply time-out is refused. A zero auto-close time-out is accepted, but -2 is
  // refused there too.
  EXPECT_EQ(QMC_SetTimeOut(h_, -1), 20002);
  EXPECT_EQ(QMC_SetTimeOutAutoClose(h_, 0), 0);
  EXPECT_EQ(QMC_GetTimeOutAutoClose(h_, &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(QMC_SetTimeOutAutoClose(h_, -2), 20002);
  EXPECT_EQ(QMC_GetTimeOut(h_, nullptr), 20002);

  uint8_t spec[60] = {};
  EXPECT_EQ(QMC_GetSysSpecification(h_, spec), 0);
  EXPECT_EQ(std::vector<uint8_t>(spec, spec + 60), sim_.controller.SpecRecord());
  // The axis count is byte 4 of the 60-byte specification record.
  EXPECT_EQ(QMC_GetAxises(h_), spec[4]);
  EXPECT_EQ(QMC_GetSysSpecification(h_, nullptr), 20002);
  uint8_t state = 0, task = 0;
  EXPECT_EQ(QMC_GetState(h_, &state), 0);
  EXPECT_EQ(QMC_GetStopPauseTaskid(h_, &task), 0);
  EXPECT_EQ(state, 3);
  EXPECT_EQ(task, 7);

  char version[16];
  EXPECT_EQ(QMC_GetDllVersion(version), 0);
  // The library version is the build's version text with ".0" appended.
  EXPECT_STREQ(version, QUELVO_VERSION_TEXT ".0");
  EXPECT_EQ(QMC_GetDllVersion(nullptr), 20002);
}

TEST_F(OpenLink, ClosedHandleGivesNeutralValues) {
  ASSERT_EQ(QMC_Close(h_), 0);
  // Three handles that are not open: the one just closed, null, and the address of a member that
  // was never a handle. Each must get the same neutral answers.
  for (QMC_HANDLE h : {h_, QMC_HANDLE(nullptr), reinterpret_cast<QMC_HANDLE>(&h_)}) {
    EXPECT_EQ(QMC_GetAxises(h), 0);
    EXPECT_EQ(QMC_GetConnectType(h), 0xFF);
    EXPECT_EQ(QMC_GetConnectString(h), nullptr);
    EXPECT_EQ(QMC_GetProgress(h), 0.0f);
    uint8_t b = 0;
    int32_t v = 0;
    uint8_t spec[60];
    EXPECT_EQ(QMC_GetState(h, &b), 20009);
    EXPECT_EQ(QMC_GetStopPauseTaskid(h, &b), 20009);
    EXPECT_EQ(QMC_GetSysSpecification(h, spec), 20009);
    EXPECT_EQ(QMC_SetTimeOut(h, 10), 20009);
    EXPECT_EQ(QMC_GetTimeOutAutoClose(h, &v), 20009);
    EXPECT_EQ(QMC_SetComCurID(h, 1), 20009);
    EXPECT_EQ(QMC_SetAutoUpCallBack(h, nullptr), 20009);
    // A second close of a dead handle also returns 20009.
    EXPECT_EQ(QMC_Close(h), 20009);
  }
}

// While the caller holds the command lock taken by QMC_Signal_BasicP, close returns 20001 and the
// link stays open. After QMC_Signal_BasicV the same close succeeds.
TEST_F(OpenLink, CloseFromTheCommandLockHolderIsRefused) {
  ASSERT_EQ(QMC_Signal_BasicP(h_), 0);
  EXPECT_EQ(QMC_Close(h_), 20001);
  EXPECT_EQ(QMC_Signal_BasicV(h_), 0);
  EXPECT_EQ(QMC_Close(h_), 0);
}

// The counters are global because the callback is a plain function with no user pointer. They are
// atomics because the callback runs on the library's reader thread while the test thread polls
// them.
struct Pushes {
  std::atomic<int> count{0};
  std::atomic<int> last_value{-1};
  std::atomic<bool> bad{false};
};
Pushes g_pushes;

void CountPush(QMC_HANDLE, int32_t value, int32_t len, uint8_t *data) {
  // Flags a negative length, a missing zero byte just past the data, or a value not above the
  // previous one. The length check comes first, so data[len] is never read when len is negative.
  if (len < 0 || data[len] != 0 || value <= g_pushes.last_value.load()) g_pushes.bad = true;
  g_pushes.last_value = value;
  ++g_pushes.count;
}

TEST_F(OpenLink, CallbackReceivesPushesUntilRemoved) {
  ASSERT_EQ(QMC_SetComCurID(h_, sim_.controller.unit()), 0);  // replies and pushes still arrive at the new unit
  ASSERT_EQ(QMC_SetAutoUpCallBack(h_, &CountPush), 0);
  EXPECT_TRUE(Eventually([] { return g_pushes.count.load() >= 30; }));
  // Requests still get their replies between the pushes.
  uint8_t state = 0;
  EXPECT_EQ(QMC_GetState(h_, &state), 0);
  ASSERT_EQ(QMC_SetAutoUpCallBack(h_, nullptr), 0);
  // Every push sent before the controller agreed came ahead of its reply.
  const int after = g_pushes.count.load();
  // At one push every 2 ms, about 25 pushes would land in these 50 ms if the callback were still
  // active, so an unchanged count shows that removal stopped them.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(g_pushes.count.load(), after);
  EXPECT_FALSE(g_pushes.bad.load());
  const auto texts = sim_.controller.Log();
  std::vector<std::string> direct;
  for (const auto &e : texts)
    if (e.function == 72 && e.code == 5) direct.push_back(e.Text());
  // Exactly two direct texts reach the simulator: setting the callback sends IFAUTOUP_PORT=1 and
  // removing it sends IFAUTOUP_PORT=0. The unit change and the state request add none.
  EXPECT_EQ(direct, (std::vector<std::string>{"IFAUTOUP_PORT=1", "IFAUTOUP_PORT=0"}));
}

void Ignore(QMC_HANDLE, int32_t, int32_t, uint8_t *) {}

// The reader compares every frame's unit byte with the link's unit while a
// caller may be setting it: a data race unless the unit is shared safely.
TEST_F(OpenLink, UnitChangesWhileTheReaderTakesPushes) {
  ASSERT_EQ(QMC_SetAutoUpCallBack(h_, &Ignore), 0);  // pushes every 2 ms keep the reader at work
  const int32_t unit = sim_.controller.unit();
  // 100 changes with 300 µs pauses span at least 30 ms, about 15 push periods, so writes to the
  // unit overlap the reader's checks.
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(QMC_SetComCurID(h_, unit), 0);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  uint8_t state = 0;
  // The link must still answer requests after all the unit changes.
  EXPECT_EQ(QMC_GetState(h_, &state), 0);
}

TEST_F(OpenLink, CloseOfASilentLinkWithACallbackIsBoundedAndIdempotent) {
  ASSERT_EQ(QMC_SetAutoUpCallBack(h_, &Ignore), 0);
  ASSERT_EQ(QMC_SetTimeOut(h_, 200), 0);
  // This fault keeps the simulator from replying, so turning the callback off during close gets no
  // answer.
  qmcsim::Fault drop;
  drop.count = -1;
  sim_.controller.Faults().Add(drop);
  const auto t0 = Clock::now();
  EXPECT_EQ(QMC_Close(h_), 0);
  EXPECT_LT(MsSince(t0), 3000);  // its 200 ms reply time-out, not the default 5 s
  // The link is closed even though the controller never answered, so a second close sees a dead
  // handle.
  EXPECT_EQ(QMC_Close(h_), 20009);
}

TEST_F(OpenLink, CloseOfABrokenLinkWithACallbackDoesNotWait) {
  ASSERT_EQ(QMC_SetAutoUpCallBack(h_, &Ignore), 0);
  // The reply time-out is twice the patience limit, so a close that waited for a reply would fail
  // the time check below.
  ASSERT_EQ(QMC_SetTimeOut(h_, 2 * kPatienceMs), 0);
  // The simulator ends its side. The wait below lasts until the reader marks link_broken or the
  // handle is no longer usable.
  sim_.server.DropConnections();
  EXPECT_TRUE(Eventually([&] {  // the reader sees the end
    quelvo::ConnRef r = quelvo::Conn_UseOpen(h_);
    return !r || r->link_broken.load();
  }));
  const auto t0 = Clock::now();
  EXPECT_EQ(QMC_Close(h_), 0);
  EXPECT_LT(MsSince(t0), kPatienceMs);  // well under the reply time-out
  EXPECT_EQ(QMC_Close(h_), 20009);
}

// A manager on a Unix-domain socket in a private temporary folder.
class Manager {
 public:
  // Answer replies to one command; HangUp closes without replying; Silent keeps the connection
  // open and reads until the library closes it.
  enum Mode { Answer, HangUp, Silent };
  explicit Manager(Mode mode) : mode_(mode) {
    char dir[] = "/tmp/quelvo-manager-XXXXXX";
    // mkdtemp fills in the X's of dir, and the socket is placed inside that fresh folder.
    dir_ = mkdtemp(dir);
    path_ = dir_ + "/kinert.sock";
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path_.c_str());
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::listen(fd_, 4);
    thread_ = std::thread([this] { Serve(); });
  }
  // shutdown makes the blocked accept fail, which ends Serve so that join can return; the
  // listening socket is closed only after that.
  ~Manager() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
    std::filesystem::remove_all(dir_);
  }
  const std::string &path() const { return path_; }

 private:
  void Serve() {
    for (;;) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      uint8_t req[4] = {};
      size_t got = 0;
      // A request is exactly 4 bytes. A short read or a close stops collecting, and only a
      // complete request is answered.
      while (got < 4) {
        const ssize_t n = ::recv(c, req + got, 4 - got, 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      if (mode_ == Answer && got == 4) {
        // The command is read as a little-endian 32-bit integer. The answer is command*2+1, copied
        // in host byte order: 21 gives 43 and -5 gives -9.
        const int32_t command = static_cast<int32_t>(req[0] | (req[1] << 8) | (req[2] << 16) |
                                                     (static_cast<uint32_t>(req[3]) << 24));
        const int32_t answer = command * 2 + 1;
        uint8_t out[4];
        std::memcpy(out, &answer, 4);
        (void)!::send(c, out, 4, MSG_NOSIGNAL);
      }
      if (mode_ == Silent) {
        char b;
        (void)!::recv(c, &b, 1, 0);  // until the library gives up and closes
      }
      ::close(c);
    }
  }
  Mode mode_;
  std::string dir_, path_;
  int fd_ = -1;
  std::thread thread_;
};

// QMC_GetLocalRTState asks with command 0, which this manager answers as 0*2+1 = 1.
TEST(LocalManager, ForwardsTheCommandAndReturnsTheAnswer) {
  Manager m(Manager::Answer);
  ScopedEnv env("QUELVO_KINERT_SOCKET", m.path());
  EXPECT_EQ(QMC_LocalRTManage(nullptr, 21), 43);
  EXPECT_EQ(QMC_LocalRTManage(nullptr, -5), -9);
  EXPECT_EQ(QMC_GetLocalRTState(nullptr), 1);
}

// The simulator's manager first reports state 1. The manage call answers 0 and stores 5. Commands
// are logged in order: 0 for the first state query, then 5, then 0 for the second query.
TEST(LocalManager, TheSimulatorsManagerKeepsTheState) {
  char dir[] = "/tmp/quelvo-manager-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/kinert.sock";
  {
    qmcsim::LocalManager m;
    ASSERT_EQ(m.Start(path), "");
    ScopedEnv env("QUELVO_KINERT_SOCKET", path);
    EXPECT_EQ(QMC_GetLocalRTState(nullptr), 1);
    EXPECT_EQ(QMC_LocalRTManage(nullptr, 5), 0);
    EXPECT_EQ(QMC_GetLocalRTState(nullptr), 5);
    EXPECT_EQ(m.Commands(), (std::vector<int32_t>{0, 5, 0}));
  }
  // The inner block has already stopped the manager, so its socket is gone before the folder is
  // removed.
  std::filesystem::remove_all(dir);
}

TEST(LocalManager, AbsentOrUnansweringManagerGives20033) {
  {
    ScopedEnv env("QUELVO_KINERT_SOCKET", "/nonexistent/quelvo/kinert.sock");
    EXPECT_EQ(QMC_GetLocalRTState(nullptr), 20033);
  }
  // A manager that hangs up and one that never answers must both give 20033, the same code as a
  // missing socket.
  for (auto mode : {Manager::HangUp, Manager::Silent}) {
    Manager m(mode);
    ScopedEnv env("QUELVO_KINERT_SOCKET", m.path());
    int32_t answer = 0;
    const auto t0 = Clock::now();
    EXPECT_EQ(quelvo::LocalManager_Ask(1, &answer, 200), 20033);
    EXPECT_LT(MsSince(t0), kPatienceMs);  // a silent manager is not waited for
  }
}

// Without QUELVO_KINERT_SOCKET, the path is quelvo/kinert.sock under XDG_RUNTIME_DIR, or under
// /run when that variable is unset too.
TEST(LocalManager, DocumentedLocation) {
  unsetenv("QUELVO_KINERT_SOCKET");
  {
    ScopedEnv run("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(quelvo::LocalManager_Path(), "/run/user/4242/quelvo/kinert.sock");
  }
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(quelvo::LocalManager_Path(), "/run/quelvo/kinert.sock");
}

}  // namespace
