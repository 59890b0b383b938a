// Register areas and standard Modbus access, end to end over loopback TCP
// against the simulated controller.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "quelvo.h"
#include "sim_link.h"

namespace {

using testsupport::SimTcpLink;

// Copies the float's bits into an integer, so comparisons are exact for every pattern.
uint32_t BitsOf(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

float FloatOf(uint32_t b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

// Shorthand for the simulator's request log count, used to prove whether a call put anything on
// the link.
size_t Logged(qmcsim::Controller &sim, uint8_t function, int code = -1) { return sim.CountLog(function, code); }

TEST(RegisterAreas, TableReadOf32FloatsIsBitForBit) {
  SimTcpLink link;
  const uint32_t bits[32] = {
      0x00000000, 0x80000000, 0x3F800000, 0xBF800000, 0x7F800000, 0xFF800000, 0x7FC12345, 0xFFC00001,
      0x00000001, 0x807FFFFF, 0x7F7FFFFF, 0x00800000, 0x40490FDB, 0xC2F6E979, 0x3DCCCCCD, 0x4B800001,
      0x12345678, 0x9ABCDEF0, 0x3EAAAAAB, 0x447A0000, 0xC47A0000, 0x3F000000, 0x3C23D70A, 0x42C80000,
      0x01020304, 0x7F000000, 0x00400000, 0xBF000000, 0x3F7FFFFF, 0x3F800001, 0x49742400, 0x33D6BF95};
  for (int i = 0; i < 32; ++i) link.sim().SetTable(100 + i, FloatOf(bits[i]));
  // One spare word holding a marker value detects any write past the 32 requested.
  uint32_t got[33];
  got[32] = 0xDEADBEEF;
  ASSERT_EQ(QMC_RegisterRead(link.handle(), "TABLE", 32, 100, 32, got), 0);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(got[i], bits[i]) << i;
  EXPECT_EQ(got[32], 0xDEADBEEFu);  // exactly 128 bytes written
}

TEST(RegisterAreas, WritesLandInTheNamedAreaAndReadBack) {
  SimTcpLink link;
  qmcsim::Controller &sim = link.sim();
  const float table[3] = {1.5f, -2.25f, 1e-30f};
  const float vr[2] = {123.0f, -0.5f};
  const int32_t vr_int[2] = {-7, 1 << 20};
  const uint16_t d[3] = {0x1234, 0xFFFF, 0};
  const uint8_t m[2] = {0xA5, 0x01};  // 9 coils: 1,0,1,0,0,1,0,1,1
  // One row per area holds the arguments for write and read, the byte size of the data, and a
  // check that reads the simulator's storage directly.
  struct Case {
    const char *area;
    uint16_t width;
    int32_t first;
    uint16_t count;
    const void *data;
    size_t bytes;
    std::function<bool()> landed;
  } cases[] = {
      {"TABLE", 32, 7, 3, table, 12, [&] { return sim.Table(7) == 1.5f && sim.Table(9) == 1e-30f; }},
      {"VR", 32, 40, 2, vr, 8, [&] { return sim.Vr(40) == 123.0f && sim.Vr(41) == -0.5f; }},
      {"VR_INT", 1, 50, 2, vr_int, 8, [&] { return sim.Vr(50) == -7.0f && sim.Vr(51) == 1048576.0f; }},
      {"D", 8, 20, 3, d, 6, [&] { return sim.Register(20) == 0x1234 && sim.Register(21) == 0xFFFF; }},
      {"M", 1, 30, 9, m, 2,
       [&] { return sim.Coil(30) && !sim.Coil(31) && sim.Coil(32) && sim.Coil(37) && sim.Coil(38) && !sim.Coil(39); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.area);
    // Not every width passed is the area's own: VR_INT with 1 and D with 8 still succeed because
    // the parser substitutes the area width, and VR_INT integers land in VR as float values, -7 as
    // -7.0f.
    ASSERT_EQ(QMC_RegisterWrite(link.handle(), c.area, c.width, c.first, c.count, c.data), 0);
    EXPECT_TRUE(c.landed());
    // One extra byte marked 0xEE catches a read that writes past the data size, which is 2 bytes
    // for the 9 coils.
    std::vector<uint8_t> back(c.bytes + 1, 0xEE);
    ASSERT_EQ(QMC_RegisterRead(link.handle(), c.area, c.width, c.first, c.count, back.data()), 0);
    EXPECT_EQ(std::memcmp(back.data(), c.data, c.bytes), 0);
    EXPECT_EQ(back[c.bytes], 0xEE);
  }
}

TEST(RegisterAreas, DtWidthDecidesTheElementSize) {
  SimTcpLink link;
  link.sim().SetTable(5, 1.25f);
  link.sim().SetTable(6, -3.0f);
  double wide[2] = {};
  // Width 64 reads TABLE entries as doubles.
  ASSERT_EQ(QMC_RegisterRead(link.handle(), "DT", 64, 5, 2, wide), 0);
  EXPECT_EQ(wide[0], 1.25);
  EXPECT_EQ(wide[1], -3.0);
  float narrow[2] = {};
  ASSERT_EQ(QMC_RegisterRead(link.handle(), "DT", 16, 5, 2, narrow), 0);  // taken as 32
  EXPECT_EQ(narrow[1], -3.0f);
  const auto log = link.sim().Log();
  ASSERT_GE(log.size(), 2u);
  // Byte 7 of a logged packet is its width field, after the 2-byte length, code and sequence and
  // the area byte.
  EXPECT_EQ(log[log.size() - 2].bytes[7], 64);
  EXPECT_EQ(log.back().bytes[7], 32);
}

TEST(RegisterAreas, EthernetCarriesUpTo992DataBytes) {
  SimTcpLink link;
  std::vector<float> v(249, 0.0f);
  link.sim().SetVr(247, 9.5f);
  EXPECT_EQ(QMC_RegisterRead(link.handle(), "VR", 32, 0, 100, v.data()), 0);
  // 248 floats are 992 bytes, the most one Ethernet request carries.
  EXPECT_EQ(QMC_RegisterRead(link.handle(), "VR", 32, 0, 248, v.data()), 0);
  EXPECT_EQ(v[247], 9.5f);
  // Taken before the refused calls, so the equal count at the end shows none of them sent
  // anything.
  const size_t sent = Logged(link.sim(), 72);
  // One float more makes 996 bytes, and both read and write refuse it with 20035.
  EXPECT_EQ(QMC_RegisterRead(link.handle(), "VR", 32, 0, 249, v.data()), 20035);
  EXPECT_EQ(QMC_RegisterWrite(link.handle(), "VR", 32, 0, 249, v.data()), 20035);
  EXPECT_EQ(QMC_RegisterRead(link.handle(), "M", 1, 0, 7937, v.data()), 20035);  // 993 bytes
  EXPECT_EQ(Logged(link.sim(), 72), sent);
}

TEST(RegisterAreas, BadRequestsAreRefusedBeforeSending) {
  SimTcpLink link;
  uint8_t buf[64] = {};
  QMC_HANDLE h = link.handle();
  // Writes to X and AD are refused, while a read of X is sent, as checked at the end.
  EXPECT_EQ(QMC_RegisterWrite(h, "X", 1, 0, 8, buf), 20002);
  EXPECT_EQ(QMC_RegisterWrite(h, "AD", 32, 0, 1, buf), 20002);
  // Names are case-sensitive, and C takes no width of 8, as in the parser's table.
  EXPECT_EQ(QMC_RegisterRead(h, "vr", 32, 0, 1, buf), 20002);
  EXPECT_EQ(QMC_RegisterRead(h, "C", 8, 0, 1, buf), 20002);
  EXPECT_EQ(QMC_RegisterRead(h, nullptr, 32, 0, 1, buf), 20002);
  EXPECT_EQ(QMC_RegisterRead(h, "VR", 32, 0, 1, nullptr), 20002);
  EXPECT_EQ(QMC_RegisterWrite(h, "VR", 32, 0, 1, nullptr), 20002);
  // Codes 144 and 145 are the write and read packets of function 72, so this shows nothing was
  // sent.
  EXPECT_EQ(Logged(link.sim(), 72, 144) + Logged(link.sim(), 72, 145), 0u);
  // Reading X and AD is allowed: the request goes out.
  QMC_RegisterRead(h, "X", 1, 0, 8, buf);
  EXPECT_EQ(Logged(link.sim(), 72, 145), 1u);
}

TEST(RegisterAreas, ControllerStatusAndWrongReplyLengthLeaveTheBufferAlone) {
  SimTcpLink link;
  QMC_HANDLE h = link.handle();
  float buf[4] = {7, 7, 7, 7};
  // Entry 63999 plus 2 runs past the 64000 TABLE entries, and the controller's status comes back
  // as the return code.
  EXPECT_EQ(QMC_RegisterRead(h, "TABLE", 32, 63999, 2, buf), qmcsim::kStatusIndexOver);
  for (size_t extra : {0u, 8u}) {  // 4 bytes short, 4 bytes over
    // Code 145 is answered with 4 or 12 bytes where two floats need 8.
    link.sim().SetHandler(145, [extra](const qmcsim::CommandRequest &) {
      return qmcsim::CommandReply{true, 0, std::vector<uint8_t>(4 + extra, 0x11)};
    });
    EXPECT_EQ(QMC_RegisterRead(h, "TABLE", 32, 0, 2, buf), 20100) << extra;
  }
  // Neither the status error nor the wrong lengths wrote into buf.
  for (float f : buf) EXPECT_EQ(f, 7.0f);
}

TEST(RegisterAreas, EveryExportChecksItsHandle) {
  // Left holding the handle of a link that has already been closed together with its simulator.
  QMC_HANDLE stale;
  {
    SimTcpLink link;
    stale = link.handle();
  }
  uint8_t b[8] = {};
  uint16_t w[4] = {};
  int32_t l[2] = {};
  float f[2] = {};
  for (QMC_HANDLE h : {static_cast<QMC_HANDLE>(nullptr), stale}) {
    EXPECT_EQ(QMC_RegisterRead(h, "VR", 32, 0, 1, b), 20009);
    EXPECT_EQ(QMC_RegisterWrite(h, "X", 1, 0, 1, b), 20009);  // the handle is checked first
    // Count 0 still gives 20009 here, although with a live handle a zero count returns 0 without
    // sending, so the handle is checked first; the same holds for SetLong's oversized count.
    EXPECT_EQ(QMC_Modbus_Set0x(h, 0, 0, b), 20009);
    EXPECT_EQ(QMC_Modbus_Get0x(h, 0, 1, b), 20009);
    EXPECT_EQ(QMC_Modbus_Get4x(h, 0, 1, w), 20009);
    EXPECT_EQ(QMC_Modbus_Set4x(h, 0, 1, w), 20009);
    EXPECT_EQ(QMC_Modbus_GetLong(h, 0, 0, l), 20009);
    EXPECT_EQ(QMC_Modbus_GetIEEE(h, 0, 1, f), 20009);
    EXPECT_EQ(QMC_Modbus_SetLong(h, 0, 200, l), 20009);
    EXPECT_EQ(QMC_Modbus_SetIEEE(h, 0, 1, f), 20009);
  }
}

TEST(ModbusAccess, CoilsPackedLowestFirstWithUnusedBitsCleared) {
  SimTcpLink link;
  qmcsim::Controller &sim = link.sim();
  QMC_HANDLE h = link.handle();
  const uint8_t one = 0x01;
  // One coil goes out as function 5, several coils as function 15.
  ASSERT_EQ(QMC_Modbus_Set0x(h, 3, 1, &one), 0);
  EXPECT_EQ(Logged(sim, 5), 1u);
  EXPECT_TRUE(sim.Coil(3));
  const uint8_t ten[2] = {0x81, 0xFE};  // coils 100..109: 1,0,0,0,0,0,0,1,0,1 (high bits ignored)
  ASSERT_EQ(QMC_Modbus_Set0x(h, 100, 10, ten), 0);
  EXPECT_EQ(Logged(sim, 15), 1u);
  EXPECT_TRUE(sim.Coil(100) && sim.Coil(107) && sim.Coil(109));
  EXPECT_FALSE(sim.Coil(101) || sim.Coil(108) || sim.Coil(110));
  for (int i = 110; i < 116; ++i) sim.SetCoil(i, true);
  uint8_t got[3] = {0, 0, 0xEE};
  // Coils 100..107 read back as 0x81, and coils 108..109 as 0x02 although 110..115 are set, since
  // bits past the count are cleared; got[2] proves only 2 bytes were written.
  ASSERT_EQ(QMC_Modbus_Get0x(h, 100, 10, got), 0);
  EXPECT_EQ(got[0], 0x81);
  EXPECT_EQ(got[1], 0x02);  // coils 110.. are outside the request
  EXPECT_EQ(got[2], 0xEE);
}

TEST(ModbusAccess, RegistersAndLongsLowWordFirst) {
  SimTcpLink link;
  qmcsim::Controller &sim = link.sim();
  QMC_HANDLE h = link.handle();
  const uint16_t one = 0xBEEF;
  // One register goes out as function 6, five registers as function 16.
  ASSERT_EQ(QMC_Modbus_Set4x(h, 10, 1, &one), 0);
  const uint16_t five[5] = {1, 2, 3, 0x8000, 0xFFFF};
  ASSERT_EQ(QMC_Modbus_Set4x(h, 11, 5, five), 0);
  EXPECT_EQ(Logged(sim, 6), 1u);
  EXPECT_EQ(Logged(sim, 16), 1u);
  uint16_t words[6] = {};
  ASSERT_EQ(QMC_Modbus_Get4x(h, 10, 6, words), 0);
  EXPECT_EQ(words[0], 0xBEEF);
  EXPECT_EQ(words[4], 0x8000);
  EXPECT_EQ(words[5], 0xFFFF);

  const int32_t longs[3] = {0x12345678, -2, 65536};
  ASSERT_EQ(QMC_Modbus_SetLong(h, 200, 3, longs), 0);
  // Each long is split low word first: 0x12345678 puts 0x5678 in 200 and 0x1234 in 201, and 65536
  // puts 1 in 205.
  EXPECT_EQ(sim.Register(200), 0x5678);
  EXPECT_EQ(sim.Register(201), 0x1234);
  EXPECT_EQ(sim.Register(205), 1);
  int32_t back[3] = {};
  // Cleared so the log holds only the GetLong request.
  sim.ClearLog();
  ASSERT_EQ(QMC_Modbus_GetLong(h, 200, 3, back), 0);
  const auto log = sim.Log();
  ASSERT_EQ(log.size(), 1u);
  // Longs are read with plain function 3, two registers per long.
  EXPECT_EQ(log[0].function, 3);
  EXPECT_EQ(log[0].bytes, (std::vector<uint8_t>{0x00, 0xC8, 0x00, 0x06}));  // 6 registers from 200
  EXPECT_EQ(std::memcmp(back, longs, sizeof back), 0);

  const float floats[2] = {3.5f, FloatOf(0x7FC00ABC)};
  ASSERT_EQ(QMC_Modbus_SetIEEE(h, 300, 2, floats), 0);
  // Floats use the same order: the low word of 3.5f's bits goes in 300 and the high word in 301.
  EXPECT_EQ(sim.Register(300), 0x0000);
  EXPECT_EQ(sim.Register(301), 0x4060);
  float fback[2] = {};
  ASSERT_EQ(QMC_Modbus_GetIEEE(h, 300, 2, fback), 0);
  // The second value's exact bit pattern comes back through the two registers.
  EXPECT_EQ(BitsOf(fback[1]), 0x7FC00ABCu);
  EXPECT_EQ(fback[0], 3.5f);
}

TEST(ModbusAccess, ZeroCountsSendNothingAndExceptionsComeBackAsCodes) {
  SimTcpLink link;
  QMC_HANDLE h = link.handle();
  uint8_t b[4] = {};
  uint16_t w[130] = {};
  int32_t l[70] = {};
  // A zero count returns 0 at once, even with a null data pointer, and puts nothing on the link.
  EXPECT_EQ(QMC_Modbus_Set0x(h, 0, 0, nullptr), 0);
  EXPECT_EQ(QMC_Modbus_Get0x(h, 0, 0, b), 0);
  EXPECT_EQ(QMC_Modbus_Get4x(h, 0, 0, w), 0);
  EXPECT_EQ(QMC_Modbus_Set4x(h, 0, 0, w), 0);
  EXPECT_EQ(QMC_Modbus_GetLong(h, 0, 0, l), 0);
  EXPECT_EQ(QMC_Modbus_SetIEEE(h, 0, 0, nullptr), 0);
  EXPECT_EQ(link.sim().Log().size(), 0u);
  EXPECT_EQ(QMC_Modbus_Get4x(h, 8190, 4, w), 3422);   // beyond the registers: illegal address
  EXPECT_EQ(QMC_Modbus_Get4x(h, 0, 126, w), 3423);    // more than a reply holds: illegal value
  EXPECT_EQ(QMC_Modbus_SetLong(h, 0, 62, l), 3401);   // 124 registers do not fit one frame
  // With a count of 1, a null data pointer is refused with 3401.
  EXPECT_EQ(QMC_Modbus_Set4x(h, 0, 1, nullptr), 3401);
}

TEST(ModbusAccess, ThreadsShareOneLinkWithoutMixingReplies) {
  SimTcpLink link;
  QMC_HANDLE h = link.handle();
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  // Each thread uses its own VR pair at t * 10 and its own register t, so a value read back that
  // differs from the one written means replies were crossed between threads.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        const float v[2] = {static_cast<float>(t * 1000 + i), static_cast<float>(-i)};
        float back[2] = {};
        const uint16_t w = static_cast<uint16_t>(t * 100 + i);
        uint16_t wb = 0;
        if (QMC_RegisterWrite(h, "VR", 32, t * 10, 2, v) != 0 ||
            QMC_RegisterRead(h, "VR", 32, t * 10, 2, back) != 0 || back[0] != v[0] || back[1] != v[1] ||
            QMC_Modbus_Set4x(h, static_cast<uint16_t>(t), 1, &w) != 0 ||
            QMC_Modbus_Get4x(h, static_cast<uint16_t>(t), 1, &wb) != 0 || wb != w)
          ++failures;
      }
    });
  }
  for (auto &th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
