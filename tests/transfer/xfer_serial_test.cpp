// The transfer engine over a serial line: the simulator's pseudo-terminal,
// paced at the line rate, with chunk sizes and the window as a serial link
// takes them, and the controller's own rate switch after request 226.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "base/errors.h"
#include "link/serial_transport.h"
#include "pty_server.h"
#include "quelvo.h"
#include "xfer_link.h"

namespace xfertest {
namespace {

using quelvo::ConnRecord;
namespace err = quelvo::err;

class XferSerial : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pty_.Start(), "");
    ::setenv("QUELVO_COM7", pty_.SlavePath().c_str(), 1);
    quelvo::Serial_SetDefaultLine(Rate(), 8, 0, 0);
    h_ = testsupport::OpenLink(quelvo::CONN_COM, "COM7", 2000);
    ASSERT_NE(h_, nullptr);
  }
  void TearDown() override {
    testsupport::CloseLink(h_);
    pty_.Stop();
    quelvo::Serial_SetDefaultLine(38400, 8, 0, 0);
    ::unsetenv("QUELVO_COM7");
  }
  virtual int32_t Rate() const { return 921600; }  // quick, yet paced
  template <typename Fn>
  int32_t On(Fn &&fn) {
    return OnLink(h_, fn);
  }
  int32_t State() {
    uint8_t state = 0;
    return On([&](ConnRecord &r) { return quelvo::Req_GetByte(r, quelvo::kReqState, &state); });
  }
  std::vector<qmcsim::LogEntry> Chunks(uint16_t code) const {
    std::vector<qmcsim::LogEntry> out;
    for (auto &e : sim_.Log())
      if (e.function == 72 && e.code == code && (e.bytes[6] | e.bytes[7]) != 0) out.push_back(e);
    return out;
  }

  qmcsim::Controller sim_;
  qmcsim::PtyServer pty_{sim_};
  QMC_HANDLE h_ = nullptr;
};

// A name to check or delete is one request's data: 192 bytes on a serial
// line, a byte more is refused unsent.
TEST_F(XferSerial, CheckAndDeleteNamesWithinOnePacket) {
  const std::string fits(192, 'n'), over(193, 'n');
  uint8_t exists = 9;
  EXPECT_EQ(QMC_Delete3File(h_, fits.c_str()), 0);
  EXPECT_EQ(QMC_DeleteFile(h_, fits.c_str()), 0);
  EXPECT_EQ(QMC_Check3File(h_, fits.c_str(), &exists, nullptr), 0);
  EXPECT_EQ(exists, 0);
  const size_t sent = sim_.CountLog(72);
  EXPECT_EQ(QMC_Delete3File(h_, over.c_str()), err::kPacketTooLong);
  EXPECT_EQ(QMC_DeleteFile(h_, over.c_str()), err::kPacketTooLong);
  EXPECT_EQ(QMC_Check3File(h_, over.c_str(), &exists, nullptr), err::kPacketTooLong);
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(sim_.CountLog(72), sent + 1);  // only the state request
}

// A serial link awaits every chunk, whatever window the controller offers.
TEST_F(XferSerial, ChunkSizesAndEveryChunkAwaited) {
  struct Case {
    uint16_t chunk, window;
    size_t expect_chunk;
  } cases[] = {{1500, 1, 1408}, {1000, 1, 992}, {16, 1, 192}, {0, 4, 192}, {64, 250, 64}, {64, 4, 64}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "proposal " << c.chunk << "/" << c.window);
    sim_.ClearLog();
    sim_.Files().SetProposal({false, c.chunk, c.window});
    const Bytes data = Pattern(c.expect_chunk * 5 + 3);
    ASSERT_EQ(On([&](ConnRecord &r) {
                return quelvo::Xfer_DownMem(r, 209, 0, data.data(), static_cast<uint32_t>(data.size()), "S");
              }),
              0);
    auto chunks = Chunks(209);
    ASSERT_EQ(chunks.size(), 6u);
    for (size_t i = 0; i < chunks.size(); ++i) {
      EXPECT_EQ(chunks[i].bytes.size(), 10 + (i + 1 < chunks.size() ? c.expect_chunk : 3));
      // Awaited: the next chunk came only after this one's answer went out.
      if (i + 1 < chunks.size()) {
        EXPECT_LE(chunks[i].replied, chunks[i + 1].time) << "chunk " << i + 1;
      }
    }
    EXPECT_EQ(sim_.Files().Get(209, "S"), data);
  }
  // The bare start reply keeps the serial default.
  sim_.ClearLog();
  sim_.Files().SetProposal({true, 0, 0});
  const Bytes data = Pattern(500);
  ASSERT_EQ(On([&](ConnRecord &r) { return quelvo::Xfer_DownMem(r, 209, 0, data.data(), 500, "T"); }), 0);
  auto chunks = Chunks(209);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].bytes.size(), 10u + 192);
}

TEST_F(XferSerial, UploadOverTheLine) {
  const Bytes file = Pattern(2500);
  sim_.Files().Put(209, "U", file);
  Bytes buf(3000);
  uint32_t len = 0;
  ASSERT_EQ(On([&](ConnRecord &r) { return quelvo::Xfer_UpMem(r, 210, buf.data(), 3000, "U", &len); }), 0);
  EXPECT_EQ(len, 2500u);
  EXPECT_TRUE(std::equal(file.begin(), file.end(), buf.begin()));
}

// The controller goes on at the new rate once its answer is out (by the time
// the PC has read it): a PC that follows at once keeps the link; one that
// does not hears nothing more.
TEST_F(XferSerial, ControllerSwitchesItsRateAfterTheRateRequest) {
  ASSERT_EQ(QMC_TempModBaud(h_, 115200), 0);
  EXPECT_EQ(pty_.OwnRate(), 115200u);
  EXPECT_EQ(State(), 0);

  // The request alone, the PC staying where it was.
  On([](ConnRecord &r) {
    r.reply_timeout_ms.store(300);  // this part waits for a time-out
    return 0;
  });
  const uint8_t rate[4] = {0x00, 0xE1, 0x00, 0x00};  // 57600
  ASSERT_EQ(On([&](ConnRecord &r) { return quelvo::Req_Blob(r, 226, rate, sizeof rate); }), 0);
  EXPECT_EQ(pty_.OwnRate(), 57600u);
  EXPECT_EQ(State(), err::kModbusTimeout);
  ASSERT_EQ(On([](ConnRecord &r) { return quelvo::Conn_SetComBaud(r, 57600); }), 0);
  On([](ConnRecord &r) {
    r.reply_timeout_ms.store(2000);
    return 0;
  });
  EXPECT_EQ(State(), 0);
}

}  // namespace
}  // namespace xfertest
