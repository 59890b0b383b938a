// Local controller links over a simulated device: the rings, opens the
// device refuses, faults, the direct device calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "device_fixture.h"
#include "link/local_transport.h"

namespace {

using devtest::Devices;
using devtest::Eventually;
using quelvo::err::kSend;

// Index words the device's threads read at any time: stored and loaded as
// the device and the library do.
void Put32(uint8_t *p, uint32_t v) { __atomic_store_n(reinterpret_cast<uint32_t *>(p), v, __ATOMIC_RELEASE); }
uint32_t Get32(const uint8_t *p) { return __atomic_load_n(reinterpret_cast<const uint32_t *>(p), __ATOMIC_ACQUIRE); }

TEST(LocalRing, FreeSpaceKeepsTwoBytes) {
  struct Case {
    uint32_t write, read, free;
  } cases[] = {{0, 0, 2038}, {100, 103, 1}, {100, 102, 0}, {2030, 10, 18}, {10, 2030, 2018},
               {2039, 0, 0}, {102, 103, 0}};  // the last two: one byte beyond full, as only a fault leaves it
  for (const Case &c : cases) EXPECT_EQ(quelvo::Local_RingFree(c.write, c.read), c.free) << c.write << " " << c.read;
}

TEST(LocalRing, ReadsWrapAndRefuseBadIndices) {
  std::vector<uint8_t> ring(quelvo::kLocalRingSize);
  uint8_t *data = ring.data() + quelvo::kLocalRingHead;
  for (uint32_t i = 0; i < quelvo::kLocalRingData; ++i) data[i] = static_cast<uint8_t>(i);
  struct Case {
    uint32_t write, read;
    int32_t rc;
    uint32_t taken;
    uint8_t first;
  } cases[] = {
      {20, 2030, 0, 30, static_cast<uint8_t>(2030)},  // 10 at the end, 20 from the start
      {40, 10, 0, 30, 10},
      {7, 7, 0, 0, 0},
      {2040, 0, quelvo::err::kDeviceCall, 0, 0},
      {0, 5000, quelvo::err::kDeviceCall, 0, 0},
  };
  for (const Case &c : cases) {
    Put32(ring.data(), c.write);
    Put32(ring.data() + 4, c.read);
    std::vector<uint8_t> out(quelvo::kLocalRingData);
    uint32_t taken = 99, next = 99;
    ASSERT_EQ(quelvo::Local_RingTake(ring.data(), out.data(), &taken, &next), c.rc) << c.write << " " << c.read;
    if (c.rc) continue;
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(next, c.write);
    if (taken) {
      EXPECT_EQ(out[0], c.first);
    }
    if (c.write < c.read) {
      EXPECT_EQ(out[taken - 1], static_cast<uint8_t>(c.write - 1));
    }
  }
}

// A local link whose device leaves the send ring alone, so the test can
// set its indices and look at what the library wrote.
class HeldRing : public ::testing::Test {
 protected:
  void SetUp() override {
    local_ = d_.devices().AddLocal();
    ASSERT_EQ(d_.Open(QMC_CONN_LOCAL, "LOCAL", &h_), 0);
    qmcsim::LocalFaults hold;
    hold.hold = true;
    local_->SetFaults(hold);
    rec_ = devtest::RecordOf(h_);
    ring_ = local_->memory() + local_->send_ring();
  }
  int32_t Send(uint32_t write, uint32_t read, const std::vector<uint8_t> &frame) {
    Put32(ring_, write);
    Put32(ring_ + 4, read);
    return rec_->engine.hooks.send(rec_->engine, frame.data(), static_cast<uint32_t>(frame.size()));
  }
  Devices d_;
  std::shared_ptr<qmcsim::SimLocal> local_;
  QMC_HANDLE h_ = nullptr;
  quelvo::ConnRecord *rec_ = nullptr;
  uint8_t *ring_ = nullptr;
};

TEST_F(HeldRing, SendsWrapAndKeepTheGap) {
  std::vector<uint8_t> frame(30);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(0xA0 + i);
  // 18 bytes free: the frame would overwrite what the device has not read.
  EXPECT_EQ(Send(2030, 10, frame), kSend);
  ASSERT_EQ(Send(2030, 1000, frame), 0);
  EXPECT_EQ(Get32(ring_), 20u);
  EXPECT_EQ(0, std::memcmp(ring_ + 8 + 2030, frame.data(), 10));
  EXPECT_EQ(0, std::memcmp(ring_ + 8, frame.data() + 10, 20));
  EXPECT_EQ(Send(100, 103, {1, 2}), kSend);
  EXPECT_EQ(Get32(ring_), 100u);  // nothing written
  EXPECT_EQ(Send(0, 0, std::vector<uint8_t>(2039)), kSend);
  EXPECT_EQ(Send(0, 0, std::vector<uint8_t>(2038)), 0);
  EXPECT_EQ(Get32(ring_), 2038u);
}

TEST_F(HeldRing, ACorruptIndexClosesTheLink) {
  EXPECT_EQ(Send(0, 4000, {1, 2}), kSend);
  uint8_t state = 0;
  EXPECT_EQ(QMC_GetState(h_, &state), kSend);  // the fault stays: the next exchange fails and closes
  EXPECT_EQ(QMC_GetState(h_, &state), quelvo::err::kHandle);
}

TEST(LocalLink, ACorruptReceiveIndexClosesTheLink) {
  Devices d;
  auto local = d.devices().AddLocal();
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(d.Open(QMC_CONN_LOCAL, "LOCAL", &h), 0);
  Put32(local->memory() + local->receive_ring(), 6000);
  uint8_t state = 0;
  EXPECT_NE(QMC_GetState(h, &state), 0);
  EXPECT_TRUE(Eventually([&] { return QMC_GetState(h, &state) == quelvo::err::kHandle; }));
}

TEST(LocalLink, OpensTheDeviceRefuses) {
  struct Case {
    qmcsim::LocalFaults faults;
    int32_t rc;
  } cases[4];
  cases[0].faults.refuse = true;
  cases[0].rc = quelvo::err::kDeviceSilent;
  cases[1].faults.refuse = true;
  cases[1].faults.refuse_error = 1234;
  cases[1].rc = 1234;
  cases[2].faults.fail_open_call = true;
  cases[2].rc = quelvo::err::kDeviceSilent;
  cases[3].faults.area_size = 4000;  // half an area below one ring: the rings would overlap
  cases[3].rc = quelvo::err::kDeviceSilent;
  for (const Case &c : cases) {
    Devices d;
    d.devices().AddLocal(0, c.faults);
    QMC_HANDLE h = nullptr;
    EXPECT_EQ(d.Open(QMC_CONN_LOCAL, "LOCAL1", &h), c.rc);
    EXPECT_EQ(h, nullptr);
  }
  Devices d;
  qmcsim::LocalFaults short_memfd;
  short_memfd.short_memfd = true;
  d.devices().AddLocal(0, short_memfd);
  QMC_HANDLE h = nullptr;
  EXPECT_EQ(d.Open(QMC_CONN_LOCAL, "LOCAL1", &h), quelvo::err::kDevicePath);
  EXPECT_EQ(d.Open(QMC_CONN_LOCAL, "LOCAL2", &h), quelvo::err::kDeviceInterface);
}

// A device call failing under a running link records the fault: the
// exchanges that follow fail and the link closes.
TEST(LocalLink, FailingDeviceCallsCloseTheLink) {
  for (int which = 0; which < 2; ++which) {
    Devices d;
    auto local = d.devices().AddLocal();
    QMC_HANDLE h = nullptr;
    ASSERT_EQ(d.Open(QMC_CONN_LOCAL, "LOCAL", &h), 0);
    qmcsim::LocalFaults f;
    (which == 0 ? f.fail_prepare : f.fail_register) = true;
    local->SetFaults(f);
    uint8_t state = 0;
    EXPECT_TRUE(Eventually([&] { return QMC_GetState(h, &state) == quelvo::err::kHandle; })) << which;
  }
}

TEST(LocalLink, RequestsConnectTextAndPushes) {
  qmcsim::Config cfg;
  cfg.autoup_period_ms = 1;
  Devices d(cfg);
  d.devices().AddLocal(1);
  d.sim().SetState(9, 1);
  EXPECT_EQ(QMC_GetMaxLocalRTes(), 1);
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(d.Open(QMC_CONN_LOCAL, "local2", &h), 0);
  EXPECT_STREQ(QMC_GetConnectString(h), "LOCAL2");
  EXPECT_EQ(QMC_GetConnectType(h), QMC_CONN_LOCAL);
  uint8_t state = 0;
  EXPECT_EQ(QMC_GetState(h, &state), 0);
  EXPECT_EQ(state, 9);
  char text[QMC_TEXT_OUT_MAX] = {};
  EXPECT_EQ(QMC_Execute(h, "?1+2", 2000, text, sizeof text), 0);
  EXPECT_EQ(std::string(text).find('3') != std::string::npos, true) << text;
  // Cycle upload (399) and the auto-upload callback (400) both arrive.
  d.sim().SetVr(2, 7.5f);
  ASSERT_EQ(QMC_CycleUpEnable(h, 1, 2, "VR(2)"), 0);
  EXPECT_TRUE(Eventually([&] { return QMC_CycleUpGetRecvTimes(h, 1) > 3; }));
  double v = 0;
  EXPECT_EQ(QMC_CycleUpReadBuff(h, 1, "VR", 2, &v), 0);
  EXPECT_EQ(v, 7.5);
  static std::atomic<int> pushes{0};
  ASSERT_EQ(QMC_SetAutoUpCallBack(h, [](QMC_HANDLE, int32_t, int32_t, uint8_t *) { ++pushes; }), 0);
  EXPECT_TRUE(Eventually([&] { return pushes.load() > 5; }));
  EXPECT_EQ(QMC_SetAutoUpCallBack(h, nullptr), 0);
  EXPECT_EQ(QMC_Close(h), 0);
}

TEST(LocalLink, RegistersKeepTheCountsArithmetic) {
  Devices d;
  d.devices().AddLocal();
  for (int i = 0; i < 1100; ++i) d.sim().SetRegister(static_cast<size_t>(i), static_cast<uint16_t>(i * 3));
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(d.Open(QMC_CONN_LOCAL, "LOCAL", &h), 0);
  std::vector<uint16_t> words(1100, 0xEEEE);
  ASSERT_EQ(QMC_Local_GetRegister(h, "D", 16, 0, 1024, words.data()), 0);
  EXPECT_EQ(words[1023], 1023 * 3);
  EXPECT_EQ(words[1024], 0xEEEE);
  EXPECT_EQ(QMC_Local_GetRegister(h, "D", 16, 0, 1025, words.data()), quelvo::err::kBufferTooSmall);
  EXPECT_EQ(QMC_Local_GetRegister(h, "D", 16, 0, 0xFFFFFFFFu, words.data()), quelvo::err::kBufferTooSmall);
  EXPECT_EQ(QMC_Local_GetRegister(h, "D", 16, 0, 0x80000000u, words.data()), quelvo::err::kBufferTooSmall);
  // 100 one-bit elements fill 12 whole bytes; the 13th is left alone.
  std::vector<uint8_t> bits(16, 0xEE);
  ASSERT_EQ(QMC_Local_GetRegister(h, "M", 1, 0, 100, bits.data()), 0);
  EXPECT_EQ(bits[12], 0xEE);
  EXPECT_EQ(QMC_Local_GetRegister(h, "NOPE", 16, 0, 1, bits.data()), quelvo::err::kArgument);
}

TEST(LocalLink, DirectCallsAnswerFromTheDevice) {
  Devices d;
  auto local = d.devices().AddLocal();
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(d.Open(QMC_CONN_LOCAL, "LOCAL", &h), 0);
  char reply[QMC_TEXT_OUT_MAX];
  ASSERT_EQ(QMC_Local_DirectCommand(h, "?40+2", reply), 0);
  EXPECT_NE(std::string(reply).find("42"), std::string::npos) << reply;
  // A command as long as the device's half area, and an answer beyond the caller's buffer.
  const std::string too_long(local->area_size() / 2, 'A');
  EXPECT_EQ(QMC_Local_DirectCommand(h, too_long.c_str(), reply), quelvo::err::kArgument);
  std::strcpy(reply, "untouched");
  const std::string huge = "?\"" + std::string(QMC_TEXT_OUT_MAX, 'x') + "\"";
  if (huge.size() < local->area_size() / 2) {
    EXPECT_EQ(QMC_Local_DirectCommand(h, huge.c_str(), reply), quelvo::err::kReplyLength);
    EXPECT_STREQ(reply, "untouched");
  }
  uint32_t a = 0, b = 0, c = 0;
  auto *hmi = static_cast<uint8_t *>(QMC_Local_GetHmiInfo(h, 5, &a, &b, nullptr));
  ASSERT_NE(hmi, nullptr);
  EXPECT_EQ(a, 0x11u + 5);
  EXPECT_EQ(b, 0x22u + 5);
  hmi[0] = 0x5A;  // the same memory the device sees
  EXPECT_EQ(local->memory()[local->area_size() * 9], 0x5A);
  EXPECT_NE(QMC_Local_GetQvLatchInfo(h, 1, &a, &b, &c), nullptr);
  EXPECT_EQ(c, 0x33u + 1);
  uint32_t k1 = 0, k2 = 0;
  EXPECT_EQ(QMC_Local_GetHmiKeyState(h, 1, 2, &k1, &k2), 0);
  EXPECT_EQ(k1, 1u ^ 0xFFu);
  EXPECT_EQ(k2, 2u ^ 0xFF00u);
  EXPECT_EQ(QMC_Local_GetHmiVKeyState(h, 1, 2, nullptr, nullptr), 0);
  EXPECT_EQ(QMC_Local_SetQvLatchInfo(h, 1, 2), quelvo::err::kDeviceCall);
  EXPECT_EQ(QMC_Local_SetQvLatchWrProtect(h, 1, 2), quelvo::err::kDeviceCall);
}

// A reply the controller sends some time after the request (not while the
// device call that passed the request on runs) reaches the requester asleep
// in its wait, on a card link and on a local one; one that comes too late
// is a time-out, and the link still serves the next request.
TEST(LateReplies, WakeTheWaitingRequesterOnCardAndLocalLinks) {
  Devices d;
  d.devices().AddCard(quelvo::DeviceClass::Pci);
  d.devices().AddLocal();
  d.sim().SetState(7, 0);
  for (const char *text : {"PCI1", "LOCAL"}) {
    SCOPED_TRACE(text);
    QMC_HANDLE h = nullptr;
    ASSERT_EQ(d.Open(text[0] == 'P' ? QMC_CONN_PCI : QMC_CONN_LOCAL, text, &h), 0);
    ASSERT_EQ(QMC_SetTimeOut(h, 2000), 0);
    const struct {
      int delay_ms;
      int32_t rc;
    } cases[] = {{1, 0}, {40, 0}, {300, 0}, {4000, quelvo::err::kModbusTimeout}};
    for (const auto &c : cases) {
      qmcsim::Fault late;
      late.kind = qmcsim::FaultKind::kDelay;
      late.delay_ms = c.delay_ms;
      late.code = 1;  // the state request
      d.sim().Faults().Add(late);
      uint8_t state = 0;
      EXPECT_EQ(QMC_GetState(h, &state), c.rc) << c.delay_ms << " ms";
      if (c.rc == 0) {
        EXPECT_EQ(state, 7);
      }
    }
    uint8_t state = 0;
    EXPECT_TRUE(Eventually([&] { return QMC_GetState(h, &state) == 0; }));  // the late reply is dropped
    EXPECT_EQ(state, 7);
    EXPECT_EQ(QMC_Close(h), 0);
  }
}

// The HMI and latch blocks are handed out only when they lie whole inside
// the shared memory, wherever the device places them.
TEST(LocalLink, InfoBlocksLieWholeInsideTheSharedMemory) {
  Devices d;
  auto local = d.devices().AddLocal();
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(d.Open(QMC_CONN_LOCAL, "LOCAL", &h), 0);
  const uint32_t base = local->area_size();                // the shared base of the open reply
  const uint64_t room = local->memory_size() - base;       // from the base to the mapping's end
  const uint64_t block = QMC_LOCAL_BLOCK_SIZE;
  struct Case {
    uint64_t offset;
    bool given;
  } cases[] = {{0, true},          {room - block, true}, {room - block + 1, false},
               {room - 1, false},  {room, false},        {0xFFFFFFFFu, false}};
  for (const Case &c : cases) {
    qmcsim::LocalFaults f;
    f.info_offset = static_cast<int64_t>(c.offset);
    local->SetFaults(f);
    if (c.given) local->memory()[base + c.offset + block - 1] = static_cast<uint8_t>(c.offset);
    for (bool latch : {false, true}) {
      SCOPED_TRACE(std::to_string(c.offset) + (latch ? " latch" : " hmi"));
      uint32_t value = 7;
      auto *at = static_cast<uint8_t *>(latch ? QMC_Local_GetQvLatchInfo(h, 1, &value, nullptr, nullptr)
                                              : QMC_Local_GetHmiInfo(h, 1, &value, nullptr, nullptr));
      ASSERT_EQ(at != nullptr, c.given);
      EXPECT_EQ(value, c.given ? 0x11u + 1 : 7u) << "the values only with the block";
      if (c.given) {
        EXPECT_EQ(at[block - 1], static_cast<uint8_t>(c.offset)) << "the block's last byte, as the device sees it";
      }
    }
  }
}

TEST(LocalLink, CloseEndsBlockedCallersPromptly) {
  Devices d;
  auto local = d.devices().AddLocal();
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(d.Open(QMC_CONN_LOCAL, "LOCAL", &h), 0);
  ASSERT_EQ(QMC_SetTimeOut(h, 60000), 0);
  qmcsim::LocalFaults hold;
  hold.hold = true;  // requests are never answered
  local->SetFaults(hold);
  std::atomic<int32_t> rc{-1};
  std::thread waiter([&] {
    uint8_t state = 0;
    rc = QMC_GetState(h, &state);
  });
  quelvo::ConnRecord *rec = devtest::RecordOf(h);
  EXPECT_TRUE(Eventually([&] { return rec->engine.waiting.load() || rc.load() != -1; }));
  EXPECT_EQ(rc.load(), -1);  // still waiting for its reply
  const auto t0 = devtest::Clock::now();
  EXPECT_EQ(QMC_Close(h), 0);
  waiter.join();
  EXPECT_EQ(rc.load(), quelvo::err::kHandle);
  EXPECT_LT(devtest::Clock::now() - t0, std::chrono::seconds(30));  // far below the minute the request would wait
}

}  // namespace
