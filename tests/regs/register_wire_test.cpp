// Register requests byte for byte on the wire, computed by hand, and the
// serial link's smaller data limit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "link/modbus_engine.h"
#include "quelvo.h"
#include "sim_link.h"

namespace {

using testsupport::Bytes;
using testsupport::SimWireLink;

TEST(RegisterWire, ReadOfTableOverModbusTcp) {
  SimWireLink link(quelvo::CONN_ETH);
  link.sim().SetTable(10, 2.0f);
  quelvo::g_MbSequence.store(0x1234);
  float v[32];
  ASSERT_EQ(QMC_RegisterRead(link.handle(), "TABLE", 32, 10, 32, v), 0);
  EXPECT_EQ(v[0], 2.0f);
  ASSERT_EQ(link.frames().size(), 1u);
  // MBAP (length 16: unit, function, 14 packet bytes), unit 254, function 72, packet: length 14, code 145,
  // sequence, area 17, width 32, count 32, first element 10.
  const Bytes want = {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0xFE, 0x48, 0x0E, 0x00, 0x91,
                      0x00, 0x34, 0x12, 0x11, 0x20, 0x20, 0x00, 0x0A, 0x00, 0x00, 0x00};
  EXPECT_EQ(link.frames()[0], want);
}

TEST(RegisterWire, ReadAndWriteOverRtuWithCrc) {
  SimWireLink link(quelvo::CONN_COM);
  quelvo::g_MbSequence.store(0x1234);
  float v[32];
  ASSERT_EQ(QMC_RegisterRead(link.handle(), "TABLE", 32, 10, 32, v), 0);
  const float w[2] = {1.5f, -2.0f};
  ASSERT_EQ(QMC_RegisterWrite(link.handle(), "VR", 32, 3, 2, w), 0);
  EXPECT_EQ(link.sim().Vr(4), -2.0f);
  ASSERT_EQ(link.frames().size(), 2u);
  const Bytes read = {0xFE, 0x48, 0x0E, 0x00, 0x91, 0x00, 0x34, 0x12, 0x11,
                      0x20, 0x20, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x77, 0x5A};
  // Packet length 22: the 14-byte head and two floats, little-endian.
  const Bytes write = {0xFE, 0x48, 0x16, 0x00, 0x90, 0x00, 0x35, 0x12, 0xFE, 0x20, 0x02, 0x00, 0x03,
                       0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x7F, 0x56};
  EXPECT_EQ(link.frames()[0], read);
  EXPECT_EQ(link.frames()[1], write);
}

TEST(RegisterWire, SerialLinkCarriesAtMost192DataBytes) {
  SimWireLink link(quelvo::CONN_COM);
  for (int i = 0; i < 48; ++i) link.sim().SetTable(static_cast<size_t>(i), static_cast<float>(i) / 4);
  std::vector<float> v(100, -1.0f);
  ASSERT_EQ(QMC_RegisterRead(link.handle(), "TABLE", 32, 0, 48, v.data()), 0);  // 192 bytes
  EXPECT_EQ(v[47], 47.0f / 4);
  EXPECT_EQ(QMC_RegisterRead(link.handle(), "TABLE", 32, 0, 49, v.data()), 20035);
  EXPECT_EQ(QMC_RegisterRead(link.handle(), "VR", 32, 0, 100, v.data()), 20035);  // 400 bytes
  EXPECT_EQ(QMC_RegisterWrite(link.handle(), "D", 16, 0, 97, v.data()), 20035);  // 194 bytes
  EXPECT_EQ(QMC_RegisterRead(link.handle(), "M", 1, 0, 1537, v.data()), 20035);  // 193 bytes
  EXPECT_EQ(link.frames().size(), 1u);
  EXPECT_EQ(v[48], -1.0f);
}

TEST(ModbusWire, ReplyWithFewerRegistersThanAskedIsNotSuccess) {
  SimWireLink link(quelvo::CONN_ETH);
  // Function 3 answered with one register (byte count 2) whatever was asked:
  // a reply that does not fit is no answer, the read times out.
  link.SetResponder([](const Bytes &) { return Bytes{0, 0, 0, 0, 0, 5, 0xFE, 0x03, 0x02, 0x12, 0x34}; });
  uint16_t one = 0;
  ASSERT_EQ(QMC_Modbus_Get4x(link.handle(), 0, 1, &one), 0);
  EXPECT_EQ(one, 0x1234);
  uint16_t two[2] = {7, 7};
  EXPECT_EQ(QMC_Modbus_Get4x(link.handle(), 0, 2, two), 3402);
  int32_t value = 7;
  EXPECT_EQ(QMC_Modbus_GetLong(link.handle(), 0, 1, &value), 3402);
  EXPECT_EQ(two[0], 7);
  EXPECT_EQ(value, 7);
}

}  // namespace
