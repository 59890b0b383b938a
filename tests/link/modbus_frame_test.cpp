// Request frames pinned byte for byte (CRCs computed by hand, not by our CRC).
#include <gtest/gtest.h>

#include "base/errors.h"
#include "engine_fixture.h"

using namespace quelvo;
using namespace quelvo_test;

namespace {

// One standard request: the builder call that makes it, and the bytes expected on the wire for RTU
// and for TCP, as hex text for Hex(). The RTU form ends in two CRC bytes. The TCP form starts with
// a six-byte header ahead of the unit.
struct BuildCase {
  const char *name;
  std::function<int32_t(ModbusEngine *)> build;
  const char *rtu;
  const char *tcp;
};

// Data for the multiple writes: two bytes of coil bits for a count of 10, and two register values.
const uint8_t kCoils[] = {0xCD, 0x01};
const int16_t kRegs[] = {0x000A, 0x0102};

const BuildCase kBuilds[] = {
    {"read coils", [](ModbusEngine *e) { return Mb_BuildReadCoils(e, 0x13, 0x25); },
     "01 01 00 13 00 25 0C 14", "00 01 00 00 00 06 01 01 00 13 00 25"},
    {"read registers", [](ModbusEngine *e) { return Mb_BuildReadRegisters(e, 0, 1); },
     "01 03 00 00 00 01 84 0A", "00 01 00 00 00 06 01 03 00 00 00 01"},
    {"write coil on", [](ModbusEngine *e) { return Mb_BuildWriteCoil(e, 0xAC, true); },
     "01 05 00 AC FF 00 4C 1B", "00 01 00 00 00 06 01 05 00 AC FF 00"},
    {"write coil off", [](ModbusEngine *e) { return Mb_BuildWriteCoil(e, 0xAC, false); },
     "01 05 00 AC 00 00 0D EB", "00 01 00 00 00 06 01 05 00 AC 00 00"},
    {"write register", [](ModbusEngine *e) { return Mb_BuildWriteRegister(e, 1, 3); },
     "01 06 00 01 00 03 98 0B", "00 01 00 00 00 06 01 06 00 01 00 03"},
    {"write coils", [](ModbusEngine *e) { return Mb_BuildWriteCoils(e, 0x13, 10, kCoils); },
     "01 0F 00 13 00 0A 02 CD 01 72 CB", "00 01 00 00 00 09 01 0F 00 13 00 0A 02 CD 01"},
    {"write registers", [](ModbusEngine *e) { return Mb_BuildWriteRegisters(e, 1, 2, kRegs); },
     "01 10 00 01 00 02 04 00 0A 01 02 92 30",
     "00 01 00 00 00 0B 01 10 00 01 00 02 04 00 0A 01 02"},
};

// The bytes the engine's last build left in its send buffer, send_length of them.
Bytes SentBytes(const TestLink &t) { return Bytes(t.send, t.send + t.e.send_length); }

}  // namespace

// Each builder runs on a fresh link in each mode, after setting the unit to 1, so the two expected
// strings differ only by their framing.
TEST(ModbusFrame, StandardRequestsRtuAndTcp) {
  for (const BuildCase &c : kBuilds) {
    for (Format mode : {&kMbRtu, &kMbTcp}) {
      TestLink t(mode);
      ASSERT_EQ(Mb_SetUnit(&t.e, 1), err::kOk);
      ASSERT_EQ(c.build(&t.e), err::kOk) << c.name;
      EXPECT_EQ(SentBytes(t), Hex(mode == &kMbRtu ? c.rtu : c.tcp)) << c.name << " mode " << Name(mode);
    }
  }
}

TEST(ModbusFrame, StateRequestCarriesTheSharedSequence) {
  const Bytes state = Hex("06 00 01 00 FF FF");  // the builder's sequence bytes are overwritten
  struct {
    Format mode;
    uint16_t seq;
    const char *wire;
  } cases[] = {
      {&kMbRtu, 0, "FE 48 06 00 01 00 00 00 07 5D"},
      {&kMbRtu, 1, "FE 48 06 00 01 00 01 00 06 CD"},
      {&kMbTcp, 1, "00 00 00 00 00 08 FE 48 06 00 01 00 01 00"},
  };
  // g_MbSequence is one counter shared by every engine. Each no-reply command writes its current
  // value into the packet and then advances it by one.
  for (const auto &c : cases) {
    TestLink t(c.mode);
    g_MbSequence.store(c.seq);
    ASSERT_EQ(Mb_CommandNoReply(&t.e, state.data()), err::kOk);
    ASSERT_EQ(t.sent.size(), 1u);
    EXPECT_EQ(t.sent[0], Hex(c.wire));
    EXPECT_EQ(g_MbSequence.load(), static_cast<uint16_t>(c.seq + 1));
  }
  // Only the counter matters here, so the command's return code is not checked.
  g_MbSequence.store(0xFFFF);
  TestLink t(&kMbTcp);
  Mb_CommandNoReply(&t.e, state.data());
  EXPECT_EQ(g_MbSequence.load(), 0);  // wraps at 65536
}

// Mb_Crc16 puts the byte sent first in the high half: 0x840A goes out as 84 then 0A, the order
// Mb_AppendCrc writes. Over no bytes it returns 0xFFFF.
TEST(ModbusFrame, CrcHelpersKeepTheWireOrder) {
  const Bytes b = Hex("01 03 00 00 00 01");
  EXPECT_EQ(Mb_Crc16(b.data(), 6), 0x840A);
  EXPECT_EQ(Mb_Crc16(b.data(), 0), 0xFFFF);
  uint8_t buf[8] = {0x01, 0x03, 0, 0, 0, 1};
  Mb_AppendCrc(buf, 6);
  EXPECT_EQ(buf[6], 0x84);
  EXPECT_EQ(buf[7], 0x0A);
}

// An RTU multiple-write frame is 9 bytes around its data and may be at most 255. 1968 coils take
// 246 bytes, and 9 + 246 = 255, while 1969 coils need 247. 123 registers also take 246 bytes; 124
// would make 257.
TEST(ModbusFrame, LimitsAtAndAroundEachBound) {
  static uint8_t bits[300];
  static int16_t regs[40000];
  TestLink rtu(&kMbRtu);
  EXPECT_EQ(Mb_BuildWriteCoils(&rtu.e, 0, 1968, bits), err::kOk);
  EXPECT_EQ(rtu.e.send_length, 255u);
  EXPECT_EQ(Mb_BuildWriteCoils(&rtu.e, 0, 1969, bits), err::kModbusBuild);
  EXPECT_EQ(Mb_BuildWriteRegisters(&rtu.e, 0, 123, regs), err::kOk);
  EXPECT_EQ(rtu.e.send_length, 255u);
  // Worked: 32764 gives 65537, which wraps to 1; 32768 gives 65545, which wraps to 9; 65535 gives
  // 131079, which wraps to 7. Each must still be refused, not sent as a tiny frame.
  for (uint32_t count : {124u, 32764u, 32768u, 65535u})  // 2 x count + 9 wraps in 16 bits
    EXPECT_EQ(Mb_BuildWriteRegisters(&rtu.e, 0, count, regs), err::kModbusBuild) << count;

  // Command packets: P + 4 (RTU) or P + 8 (TCP) must fit 2048 bytes.
  static uint8_t packet[2100];
  // Each case writes the packet's length into its first two bytes, little-endian. 2040 + 8 and
  // 2044 + 4 both reach exactly 2048, and one more byte is refused. The last two cases pin the low
  // end: 5 is refused on RTU, while 6 is accepted on TCP.
  struct {
    Format mode;
    uint16_t length;
    int32_t rc;
  } cases[] = {{&kMbTcp, 2040, err::kOk}, {&kMbTcp, 2041, err::kModbusBuild},
               {&kMbRtu, 2044, err::kOk}, {&kMbRtu, 2045, err::kModbusBuild},
               {&kMbRtu, 5, err::kModbusBuild}, {&kMbTcp, 6, err::kOk}};
  for (const auto &c : cases) {
    TestLink t(c.mode);
    PutLe16(packet, c.length);
    EXPECT_EQ(Mb_CommandNoReply(&t.e, packet), c.rc) << c.length;
    if (c.rc == err::kOk) {
      EXPECT_EQ(t.sent.back().size(), c.length + (c.mode == &kMbTcp ? 8u : 4u));
    }
  }
}

// A missing format, a missing buffer, unit 0 or a null engine is each refused at once with
// kModbusBuild.
TEST(ModbusFrame, ArgumentChecks) {
  uint8_t buf[16];
  ModbusEngine e;
  EXPECT_EQ(Mb_Init(&e, nullptr, 2048, buf, buf, buf), err::kModbusBuild);
  EXPECT_EQ(Mb_Init(&e, &kMbRtu, 2048, buf, nullptr, buf), err::kModbusBuild);
  EXPECT_EQ(Mb_SetUnit(&e, 0), err::kModbusBuild);
  EXPECT_EQ(Mb_BuildReadCoils(nullptr, 0, 1), err::kModbusBuild);
  uint8_t byte = 0x0F;
  // Mb_BitOf reads bit n of a byte, and answers 255 for any bit past 7.
  EXPECT_EQ(Mb_BitOf(3, byte), 1);
  EXPECT_EQ(Mb_BitOf(4, byte), 0);
  EXPECT_EQ(Mb_BitOf(8, byte), 255);
  // Mb_PadBits sets or clears a single bit. From 0x0F, setting bit 7 gives 0x8F and clearing bit 0
  // then gives 0x8E. Bit 8 is refused.
  EXPECT_EQ(Mb_PadBits(7, true, &byte), err::kOk);
  EXPECT_EQ(Mb_PadBits(0, false, &byte), err::kOk);
  EXPECT_EQ(byte, 0x8E);
  EXPECT_EQ(Mb_PadBits(8, true, &byte), err::kModbusBuild);
}
