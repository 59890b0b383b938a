// Serial links through a pseudo-terminal, the test playing the controller
// byte by byte on the master side.
#include <gtest/gtest.h>

#include <sys/eventfd.h>

#include <future>

#include "core/req_core.h"
#include "link/conn_transact.h"
#include "link/conn_table.h"
#include "link/line_settle.h"
#include "link/serial_transport.h"
#include "open_support.h"
#include "quelvo.h"
#include "exports/export_prologue.h"
#include "threads.h"

using namespace opentest;
using quelvo::ConnHandle;
using quelvo::ConnRef;
using namespace quelvo;

namespace {

class SerialLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.ok());
    QMC_SetComDefaultBaud(38400, 8, 0, 0);
  }
  void TearDown() override {
    for (ConnHandle h : opened_) Close(h);
    QMC_SetComDefaultBaud(38400, 8, 0, 0);
  }
  // The transport alone, without the open sequence.
  int32_t Open(ConnHandle *h, const char *text = "COM9") {
    quelvo::ConnRecord *rec = Conn_Alloc();
    if (!rec) return -1;
    const int32_t rc = Conn_Open(CONN_COM, text, rec);
    if (rc != 0) {
      Conn_Free(rec);
      return rc;
    }
    *h = Conn_HandleOf(rec);
    opened_.push_back(*h);
    return rc;
  }
  static void Close(ConnHandle h) {
    if (ConnRef r = Conn_UseOpen(h)) Conn_Close(r.get());
  }
  // Sends the state request from another thread: the state byte, or minus
  // the error code.
  static std::future<int> AskState(ConnHandle h) {
    return std::async(std::launch::async, [h] {
      uint8_t s = 0;
      const int32_t rc = quelvo::OnOpenLink(h, [&](quelvo::ConnRecord &rec_) { return Req_GetByte(rec_, 1, &s); });
      return rc == 0 ? static_cast<int>(s) : -rc;
    });
  }
  // Answers the next request with `data` (and `before` written first).
  void Answer(const Bytes &data, const Bytes &before = {}) {
    const Bytes req = peer_.ReadCommandFrame();
    ASSERT_GE(req.size(), 8u);
    const uint16_t code = static_cast<uint16_t>(req[4] | (req[5] << 8));
    const uint16_t seq = static_cast<uint16_t>(req[6] | (req[7] << 8));
    Bytes out = before;
    const Bytes reply = Rtu(254, 72, ReplyBytes(code, seq, 0, data));
    out.insert(out.end(), reply.begin(), reply.end());
    ASSERT_TRUE(peer_.Write(out));
  }

  qmcsim::Controller sim_;  // outlives the peer's session
  PtyPeer peer_;
  ScopedEnv env_{"QUELVO_COM9", peer_.slave_path()};
  std::vector<ConnHandle> opened_;
};

TEST_F(SerialLink, RoundTripCarriesRtuFramesBothWays) {
  ConnHandle h = nullptr;
  ASSERT_EQ(Open(&h), 0);
  auto state = AskState(h);
  const Bytes req = peer_.ReadCommandFrame();
  ASSERT_EQ(req.size(), 10u);
  // unit 254, function 72, packet length 6, code 1, then sequence and CRC
  EXPECT_EQ(Bytes(req.begin(), req.begin() + 6), (Bytes{0xFE, 0x48, 0x06, 0x00, 0x01, 0x00}));
  EXPECT_EQ(Rtu(0xFE, 0x48, Bytes(req.begin() + 2, req.end() - 2)), req);
  const uint16_t seq = static_cast<uint16_t>(req[6] | (req[7] << 8));
  ASSERT_TRUE(peer_.Write(Rtu(254, 72, ReplyBytes(1, seq, 0, {0x2A}))));
  EXPECT_EQ(state.get(), 0x2A);
}

TEST_F(SerialLink, GarbageBeforeAFrameAndAFrameSplitAcrossReads) {
  ConnHandle h = nullptr;
  ASSERT_EQ(Open(&h), 0);
  auto state = AskState(h);
  const Bytes req = peer_.ReadCommandFrame();
  ASSERT_EQ(req.size(), 10u);
  const uint16_t seq = static_cast<uint16_t>(req[6] | (req[7] << 8));
  const Bytes reply = Rtu(254, 72, ReplyBytes(1, seq, 0, {0x17}));
  ASSERT_TRUE(peer_.Write({0x00, 0x13, 0x37}));
  for (size_t at = 0; at < reply.size(); at += 4) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    ASSERT_TRUE(peer_.Write(Bytes(reply.begin() + at, reply.begin() + std::min(at + 4, reply.size()))));
  }
  EXPECT_EQ(state.get(), 0x17);
}

std::atomic<int> g_pushed_len{0};
void OnPush(QMC_HANDLE, int32_t value, int32_t len, uint8_t *data) {
  if (value == 77 && data[len] == 0) g_pushed_len.store(len);
}

TEST_F(SerialLink, TwoBackToBackFramesLargerThanOneReadAreBothTaken) {
  ConnHandle h = nullptr;
  ASSERT_EQ(Open(&h), 0);
  Conn_UseOpen(h)->autoup_callback.store(&OnPush);
  std::vector<uint8_t> dest(2048);
  auto got = std::async(std::launch::async, [&] {
    uint16_t len = 0;
    const int32_t rc = quelvo::OnOpenLink(h, [&](quelvo::ConnRecord &rec_) { return Req_GetData(rec_, 77, dest.data(), static_cast<uint32_t>(dest.size()), &len); });
    return rc == 0 ? static_cast<int>(len) : -rc;
  });
  Bytes big(1300);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  // A push of 1300 data bytes, then the reply of 1300: 2636 bytes in one write.
  const Bytes push = Rtu(254, 73, ReplyBytes(400, 5, 77, Bytes(1300, 'x')));
  Answer(big, push);
  EXPECT_EQ(got.get(), 1300);
  EXPECT_EQ(Bytes(dest.begin(), dest.begin() + 1300), big);
  EXPECT_EQ(g_pushed_len.load(), 1300);
}

struct LineCase {
  int32_t baud, stop_bits;
  speed_t speed;
  bool two_stop;
};

TEST_F(SerialLink, DefaultsReachTheTty) {
  const LineCase cases[] = {
      {57600, 2, B57600, true},
      {9600, 0, B9600, false},
      {115200, 0, B115200, false},
      {38400, 0, B38400, false},
  };
  for (const LineCase &c : cases) {
    SCOPED_TRACE(c.baud);
    QMC_SetComDefaultBaud(c.baud, 8, 0, c.stop_bits);
    ConnHandle h = nullptr;
    ASSERT_EQ(Open(&h), 0);
    termios t{};
    ASSERT_EQ(tcgetattr(peer_.master(), &t), 0);  // a pty master reports its slave's settings
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop);
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    Close(h);
  }
}

TEST_F(SerialLink, SettingsThePortRefusesFailTheOpen) {
  // Unknown parity and stop codes, one and a half stop bits with 8 data
  // bits, no rate; and parity itself, which a pty silently drops: the open
  // must notice rather than run without it.
  const int32_t refused[][3] = {{38400, 7, 0}, {38400, 0, 1}, {38400, 0, 3}, {0, 0, 0},
                                {9600, 1, 0},  {9600, 2, 0},  {9600, 3, 0},  {9600, 4, 0}};
  for (const auto &c : refused) {
    QMC_SetComDefaultBaud(c[0], 8, c[1], c[2]);
    ConnHandle h = nullptr;
    EXPECT_EQ(Open(&h), 20007) << c[0] << " " << c[1] << " " << c[2];
  }
  QMC_SetComDefaultBaud(9600, 8, 0, 0);
  ConnHandle h = nullptr;
  EXPECT_EQ(Open(&h), 0);  // no refusal left the port taken
}

TEST_F(SerialLink, RateChangeOnAnOpenLink) {
  ConnHandle h = nullptr;
  ASSERT_EQ(Open(&h), 0);
  ConnRef r = Conn_UseOpen(h);
  EXPECT_EQ(Conn_SetComBaud(*r, 115200), 0);
  termios t{};
  ASSERT_EQ(tcgetattr(peer_.master(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));
  EXPECT_EQ(Conn_SetComBaud(*r, 0), 20002);
}

TEST_F(SerialLink, TempModBaudKeepsTheLinksOwnStopBits) {
  qmcsim::Controller &sim = sim_;
  peer_.Serve(sim);
  QMC_SetComDefaultBaud(38400, 8, 0, 2);
  ConnHandle h = nullptr;
  ASSERT_EQ(Open(&h), 0);
  QMC_SetComDefaultBaud(38400, 8, 0, 0);  // later opens' defaults do not touch this link
  ASSERT_EQ(QMC_TempModBaud(h, 115200), 0);
  EXPECT_EQ(sim.Files().MaintenanceState().new_baud, 115200u);
  termios t{};
  ASSERT_EQ(tcgetattr(peer_.master(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));
  EXPECT_TRUE(t.c_cflag & CSTOPB);
}

TEST_F(SerialLink, PortIsExclusiveUntilClosed) {
  ConnHandle a = nullptr, b = nullptr;
  ASSERT_EQ(Open(&a), 0);
  EXPECT_EQ(Open(&b), 20007);
  Close(a);
  EXPECT_EQ(Open(&b), 0);
}

TEST_F(SerialLink, CloseWhileTheReaderWaitsReturnsPromptly) {
  ConnHandle h = nullptr;
  ASSERT_EQ(Open(&h), 0);
  EXPECT_TRUE(Eventually(testsupport::OthersAsleep));  // the reader is in poll()
  const auto t0 = Clock::now();
  Close(h);
  EXPECT_LT(MsSince(t0), kPatienceMs);
  EXPECT_FALSE(Conn_IsValid(h));
}

TEST_F(SerialLink, PortNumbersOutsideTheRangeTouchNoDevice) {
  ScopedEnv zero("QUELVO_COM0", peer_.slave_path());
  ScopedEnv over("QUELVO_COM1025", peer_.slave_path());
  ConnHandle h = nullptr;
  EXPECT_EQ(Open(&h, "COM0"), 20007);
  EXPECT_EQ(Open(&h, "COM1025"), 20007);
  EXPECT_EQ(Open(&h, "COM9"), 0);  // and the port was not left taken
}

TEST_F(SerialLink, HangUpEndsAWaitingRequestAtOnce) {
  ConnHandle h = nullptr;
  ASSERT_EQ(Open(&h), 0);
  Conn_UseOpen(h)->reply_timeout_ms.store(2 * kPatienceMs);
  auto state = std::async(std::launch::async, [h] {
    uint8_t s = 0;
    return quelvo::OnOpenLink(h, [&](quelvo::ConnRecord &rec_) { return Req_GetByte(rec_, 1, &s); });
  });
  ASSERT_EQ(peer_.ReadCommandFrame().size(), 10u);
  const auto t0 = Clock::now();
  peer_.HangUp();
  EXPECT_EQ(state.get(), 3402);
  EXPECT_LT(MsSince(t0), kPatienceMs);  // not its time-out
}

// The quiet that ends a settling line: 3.5 characters at the line's rate
// (start, 8 data, parity and stop bits each), never under 20 ms.
TEST(LineSettle, FrameGapFollowsTheRateAboveItsFloor) {
  struct Case {
    SerialLine line;
    int64_t gap_us;
  } cases[] = {
      {{38400, 0, 0}, 20000},   // 0.91 ms: the floor
      {{1200, 0, 0}, 29166},    // 3.5 x 10 bits
      {{600, 2, 2}, 70000},     // 3.5 x 12 bits
      {{300, 1, 1}, 134166},    // 3.5 x 11.5 bits
  };
  for (const Case &c : cases)
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(LineSettle::FrameGap(c.line)).count(), c.gap_us)
        << c.line.baud;
}

// Register n of the controller the register peer plays.
uint16_t RegisterValue(uint32_t n) { return static_cast<uint16_t>(n * 7 + 3); }

// Plays a controller on the master side that answers register reads
// (function 3) one at a time, each `late_ms` after it came in.
class RegisterPeer {
 public:
  explicit RegisterPeer(PtyPeer &pty) : pty_(pty), wake_(eventfd(0, EFD_CLOEXEC)) {
    thread_ = std::thread([this] { Serve(); });
  }
  ~RegisterPeer() {
    const uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    thread_.join();
    ::close(wake_);
  }
  std::atomic<int> late_ms{0};

 private:
  // False when told to stop meanwhile.
  bool Sleep(int ms) {
    pollfd p{wake_, POLLIN, 0};
    return ::poll(&p, 1, ms) == 0;
  }
  void Serve() {
    Bytes got;
    pollfd p[2] = {{pty_.master(), POLLIN, 0}, {wake_, POLLIN, 0}};
    while (::poll(p, 2, -1) > 0 && !p[1].revents) {
      uint8_t buf[256];
      const ssize_t n = ::read(pty_.master(), buf, sizeof buf);
      if (n <= 0) return;
      got.insert(got.end(), buf, buf + n);
      for (; got.size() >= 8; got.erase(got.begin(), got.begin() + 8)) {
        const uint32_t start = got[2] << 8 | got[3], count = got[4] << 8 | got[5];
        if (!Sleep(late_ms.load())) return;
        Bytes data{static_cast<uint8_t>(2 * count)};
        for (uint32_t i = 0; i < count; ++i) {
          const uint16_t v = RegisterValue(start + i);
          data.push_back(static_cast<uint8_t>(v >> 8));
          data.push_back(static_cast<uint8_t>(v));
        }
        pty_.Write(Rtu(254, 3, data));
      }
    }
  }
  PtyPeer &pty_;
  int wake_;
  std::thread thread_;
};

// RTU frames carry no id: a late answer taken for the next read's would
// hand that read the registers of the one before. Against a controller
// answering every read 450 ms late, past the link's 300-ms time-out, each
// read either times out or gets its own registers; once the controller
// answers in time again, so does the link.
TEST_F(SerialLink, LateAnswersNeverPassForTheNextRead) {
  ConnHandle h = nullptr;
  ASSERT_EQ(Open(&h), 0);
  ASSERT_EQ(QMC_SetTimeOutAutoClose(h, 0), 0);
  ASSERT_EQ(QMC_SetTimeOut(h, 300), 0);
  RegisterPeer controller(peer_);
  controller.late_ms = 450;
  auto read = [h](uint16_t start, std::vector<uint16_t> *wrong) {
    std::vector<uint16_t> v(4, 0xFFFF), want;
    for (uint16_t i = 0; i < 4; ++i) want.push_back(RegisterValue(start + i));
    const int32_t rc = QMC_Modbus_Get4x(h, start, 4, v.data());
    if (rc == 0 && v != want) wrong->push_back(start);
    return rc;
  };
  std::vector<uint16_t> wrong;
  for (uint16_t i = 0; i < 6; ++i) {
    const int32_t rc = read(static_cast<uint16_t>(4 * i + 1), &wrong);
    EXPECT_TRUE(rc == 0 || rc == 3402) << rc;
  }
  EXPECT_EQ(wrong, std::vector<uint16_t>{}) << "reads that got another read's registers";
  controller.late_ms = 0;
  ASSERT_EQ(QMC_SetTimeOut(h, kPatienceMs), 0);
  for (uint16_t start : {100, 200}) EXPECT_EQ(read(start, &wrong), 0);
  EXPECT_EQ(wrong, std::vector<uint16_t>{});
}

// A request held back until a chattering line falls quiet still ends at
// once when the link is closed.
TEST_F(SerialLink, CloseEndsARequestHeldForAQuietLine) {
  ConnHandle h = nullptr;
  ASSERT_EQ(Open(&h), 0);
  Conn_UseOpen(h)->reply_timeout_ms.store(200);
  auto first = AskState(h);
  ASSERT_EQ(peer_.ReadCommandFrame().size(), 10u);
  ASSERT_EQ(first.get(), -3402);  // unanswered: what comes next may be its late answer
  Conn_UseOpen(h)->reply_timeout_ms.store(2 * kPatienceMs);
  std::atomic<bool> stop{false};
  std::thread chatter([&] {
    while (!stop.load()) {
      peer_.Write({0x00});
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  auto second = AskState(h);
  EXPECT_TRUE(Eventually([&] { return Conn_UseOpen(h)->link_lock.Busy(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto t0 = Clock::now();
  Close(h);
  EXPECT_EQ(second.get(), -20009);
  EXPECT_LT(MsSince(t0), kPatienceMs);
  stop = true;
  chatter.join();
}

TEST_F(SerialLink, SendThatCannotGetOutFailsAtTheWriteBound) {
  ConnHandle h = nullptr;
  ASSERT_EQ(Open(&h), 0);
  // Nobody reads the master: the pty's buffers fill, then a send must give
  // up after 2 s instead of reporting bytes that never left.
  std::vector<uint8_t> packet(2040, 0);
  packet[0] = static_cast<uint8_t>(2040 & 0xFF);
  packet[1] = static_cast<uint8_t>(2040 >> 8);
  packet[2] = 99;
  int32_t rc = 0;
  int64_t took = 0;
  for (int i = 0; i < 400 && rc == 0; ++i) {
    const auto t0 = Clock::now();
    rc = quelvo::OnOpenLink(h, [&](quelvo::ConnRecord &rec_) { return Conn_SendNoReply(rec_, packet.data()); });
    took = MsSince(t0);
  }
  EXPECT_EQ(rc, 20010);
  EXPECT_GE(took, 1900);
  EXPECT_LT(took, 5000);
}

TEST_F(SerialLink, DefaultsChangeWhileLinksOpen) {
  std::atomic<bool> done{false};
  std::thread setter([&] {
    for (int i = 0; !done.load(); ++i) QMC_SetComDefaultBaud(i % 2 ? 9600 : 19200, 8, 0, i % 2 ? 0 : 2);
  });
  for (int i = 0; i < 20; ++i) {
    ConnHandle h = nullptr;
    EXPECT_EQ(Open(&h), 0);
    Close(h);
  }
  done = true;
  setter.join();
}

}  // namespace
