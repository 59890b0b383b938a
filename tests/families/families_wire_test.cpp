// The export families' requests byte for byte, written by hand from the
// packet layouts, each with the simulator's reply unpacked into the outputs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "families.h"
#include "quelvo.h"
#include "sim_link.h"

namespace {

using testsupport::Bytes;
using testsupport::SimWireLink;

// Both PacketOf and the expected packets put this value in the two sequence bytes, so a case
// matches whatever sequence number the link chose.
constexpr uint8_t S = 0xEE;  // the sequence bytes, not compared

// The command packet of a Modbus TCP frame (after MBAP, unit, function),
// with its sequence field blanked.
Bytes PacketOf(const Bytes &frame) {
  // The frame's first eight bytes are dropped. In every expected packet the next two bytes,
  // little-endian, equal the packet's own length (0x08 = 8 for GetIn). The command code and the
  // sequence at offsets 4 and 5 follow.
  Bytes p(frame.begin() + 8, frame.end());
  // A packet shorter than six bytes is returned unchanged, so it fails the comparison instead of
  // being written past its end.
  if (p.size() >= 6) p[4] = p[5] = S;
  return p;
}

// Raw bytes of each float in host order, four per value; on a little-endian host 2.0f gives 00 00
// 00 40, the bytes SetDaOut's expected packet spells out by hand.
Bytes Floats(std::initializer_list<float> v) {
  Bytes b;
  for (float f : v) {
    uint8_t x[4];
    std::memcpy(x, &f, 4);
    b.insert(b.end(), x, x + 4);
  }
  return b;
}

// Takes a by value so the caller's list is copied, then appends b; joins a hand-written head to a
// zero block, a float run or a name.
Bytes Cat(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One request: a label for failure traces, the call to make against a fresh simulator, and the
// packet its first frame must equal after PacketOf.
struct WireCase {
  const char *what;
  std::function<int32_t(QMC_HANDLE, qmcsim::Controller &)> call;  // also checks the outputs
  // Expected bytes from the length field on, with S in the sequence positions.
  Bytes packet;
};

TEST(FamiliesWire, RequestsAndTheirReplies) {
  const std::vector<WireCase> cases = {
      {"GetIn 5",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         c.families().io().SetInput(5, true);
         // Starts at 9 so the check below proves the reply wrote the byte rather than leaving it.
         uint8_t s = 9;
         const int32_t rc = QMC_GetIn(h, 5, &s);
         EXPECT_EQ(s, 1);
         return rc;
       },
       {0x08, 0x00, 0x79, 0x00, S, S, 0x05, 0x00}},
      {"SetDaOut: value, then channel",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         // The float's four bytes come first in the packet and the channel follows as a 16-bit
         // value, the reverse of the argument order.
         const int32_t rc = QMC_SetDaOut(h, 3, 2.0f);
         EXPECT_EQ(c.families().io().DaOut(3), 2.0f);
         return rc;
       },
       {0x0C, 0x00, 0x7E, 0x00, S, S, 0x00, 0x00, 0x00, 0x40, 0x03, 0x00}},
      {"SetAxisEnable",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         // Axis 2 goes out as two bytes and the enable flag as a single byte, nine bytes in all.
         const int32_t rc = QMC_SetAxisEnable(h, 2, 1);
         EXPECT_TRUE(c.families().io().AxisEnabled(2));
         return rc;
       },
       {0x09, 0x00, 0x77, 0x00, S, S, 0x02, 0x00, 0x01}},
      {"SetOutAll 8 to 11",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         // The mask 5 is binary 0101, so of outputs 8 to 11 the first and third, 8 and 10, are
         // set; it is sent as a four-byte value after the two 16-bit bounds.
         const int32_t rc = QMC_SetOutAll(h, 8, 11, 5);
         EXPECT_TRUE(c.families().io().Output(10));
         return rc;
       },
       {0x0E, 0x00, 0x7B, 0x00, S, S, 0x08, 0x00, 0x0B, 0x00, 0x05, 0x00, 0x00, 0x00}},
      {"GetInAll 4 to 35",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         c.families().io().SetInput(35, true);
         int32_t w = 0;
         const int32_t rc = QMC_GetInAll(h, 4, 35, &w);
         // Input 35 is 35 - 4 = 31 places past the first input asked for, so it lands in bit 31 of
         // the reply word.
         EXPECT_EQ(static_cast<uint32_t>(w), 0x80000000u);
         return rc;
       },
       {0x0A, 0x00, 0x7C, 0x00, S, S, 0x04, 0x00, 0x23, 0x00}},
      {"GetAxisFeatures",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         c.families().io().SetAxisFeatures(3, -2);
         int32_t f = 0;
         // The axis goes out as one byte; the feature word comes back signed, so -2 survives.
         const int32_t rc = QMC_GetAxisFeatures(h, 3, &f);
         EXPECT_EQ(f, -2);
         return rc;
       },
       {0x07, 0x00, 0x75, 0x00, S, S, 0x03}},
      {"GetSoftVersion",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         qmcsim::Identity id;
         id.version = 5;
         id.version_text = "ABCDEFGHIJKLMNOPQ";  // 17: 16 go out
         id.build = -3;
         c.families().io().SetIdentity(id);
         int32_t v = 0, b = 0;
         // Room for the 16 bytes that go out plus one guard byte, prefilled with '#' so the check
         // can see that the 17th byte was left untouched.
         char text[17];
         std::memset(text, '#', sizeof text);
         // The request carries no payload, only the six header bytes.
         const int32_t rc = QMC_GetSoftVersion(h, &v, text, &b);
         EXPECT_EQ(v, 5);
         EXPECT_EQ(std::string(text, 17), "ABCDEFGHIJKLMNOP#");  // full: not terminated
         EXPECT_EQ(b, -3);
         return rc;
       },
       {0x06, 0x00, 0x73, 0x00, S, S}},
      {"TestSoftware without a block",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         // With a null block the request still carries 20 zero bytes after the code, and the
         // simulator records them; the code goes out little-endian as 04 03 02 01.
         const int32_t rc = QMC_TestSoftware(h, 0x01020304, nullptr);
         EXPECT_EQ(c.families().io().SoftwareTest().second, Bytes(20, 0));
         return rc;
       },
       Cat({0x1E, 0x00, 0xDC, 0x00, S, S, 0x04, 0x03, 0x02, 0x01}, Bytes(20, 0))},
      {"StepRun: the fourth value's low byte at 14",
       [](QMC_HANDLE h, qmcsim::Controller &) { return QMC_StepRun(h, 2, 7, 8, 0x1FF, 0x04030201); },
       {0x10, 0x00, 0x2C, 0x01, S, S, 0x02, 0x00, 0x07, 0x08, 0x01, 0x02, 0x03, 0x04, 0xFF, 0x00}},
      {"GetTaskStackState",
       [](QMC_HANDLE h, qmcsim::Controller &) {
         uint8_t depth = 0;
         int32_t line = 0;
         char name[23];
         // The two indexes go out as 16-bit values; the depth, line and name expected are what the
         // simulator answers without any setup here.
         const int32_t rc = QMC_GetTaskStackState(h, 0, 1, &depth, &line, name);
         EXPECT_EQ(depth, 2);
         EXPECT_EQ(line, 13);
         EXPECT_STREQ(name, "MAIN");
         return rc;
       },
       {0x0A, 0x00, 0x34, 0x01, S, S, 0x00, 0x00, 0x01, 0x00}},
      {"GetStringType",
       [](QMC_HANDLE h, qmcsim::Controller &) {
         int16_t type = 0;
         int32_t pair[2] = {};
         // A null pointer is accepted for the fifth argument; the name follows the 16-bit zero
         // with its terminator.
         const int32_t rc = QMC_GetStringType(h, 0, "SPEED", &type, nullptr, pair);
         EXPECT_EQ(type, 2);
         EXPECT_EQ(pair[1], 1);
         return rc;
       },
       {0x0E, 0x00, 0x35, 0x01, S, S, 0x00, 0x00, 'S', 'P', 'E', 'E', 'D', 0x00}},
      {"EnumLocal",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         c.families().tasks().SetLocal(-1, 2, 3, {7, 8, 9, "COUNT"});
         int32_t v[3] = {};
         char name[QMC_TEXT_OUT_MAX];
         // The first argument -1 goes out as four bytes FF FF FF FF, the other two as 16-bit
         // values.
         const int32_t rc = QMC_EnumLocal(h, -1, 2, 3, &v[0], &v[1], &v[2], name);
         EXPECT_EQ(v[2], 9);
         EXPECT_STREQ(name, "COUNT");
         return rc;
       },
       {0x0E, 0x00, 0x39, 0x01, S, S, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x03, 0x00}},
      {"EnumChildCard",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         // The eleven raw bytes decode little-endian: 04 03 02 01 is id 0x01020304, FE FF is kind
         // -2 as a signed 16-bit value, and the last five land in bytes, so bytes[4] is 5.
         c.families().tasks().SetCards({{0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 1, 2, 3, 4, 5}});
         QMC_ChildCard card{};
         const int32_t rc = QMC_EnumChildCard(h, 0, &card);
         EXPECT_EQ(card.id, 0x01020304u);
         EXPECT_EQ(card.kind, -2);
         EXPECT_EQ(card.bytes[4], 5);
         return rc;
       },
       {0x08, 0x00, 0x40, 0x01, S, S, 0x00, 0x00}},
      {"ReturnDefault 123",
       [](QMC_HANDLE h, qmcsim::Controller &) { return QMC_ReturnDefault(h, 123); },
       {0x0A, 0x00, 0xE3, 0x00, S, S, 0x7B, 0x00, 0x00, 0x00}},
      {"RomQarDefault: the same packet",
       [](QMC_HANDLE h, qmcsim::Controller &) { return QMC_RomQarDefault(h); },
       {0x0A, 0x00, 0xE3, 0x00, S, S, 0x7B, 0x00, 0x00, 0x00}},
      {"LowFormatNand",
       [](QMC_HANDLE h, qmcsim::Controller &) { return QMC_LowFormatNand(h, 7); },
       {0x0A, 0x00, 0xCB, 0x00, S, S, 0x07, 0x00, 0x00, 0x00}},
      {"SetMac",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         // The twelve characters go out as text with a terminator, 6 + 13 = 19 = 0x13 bytes.
         const int32_t rc = QMC_SetMac(h, "0A0B0C0D0E0F");
         EXPECT_EQ(c.families().maintenance().mac, "0A0B0C0D0E0F");
         return rc;
       },
       {0x13, 0x00, 0xCE, 0x00, S, S, '0', 'A', '0', 'B', '0', 'C', '0', 'D', '0', 'E', '0', 'F', 0x00}},
      {"GetMac",
       [](QMC_HANDLE h, qmcsim::Controller &) {
         char mac[QMC_MAC_TEXT_SIZE];
         const int32_t rc = QMC_GetMac(h, mac);
         // The address the simulator answers with when none has been set on this link.
         EXPECT_STREQ(mac, "02005AC0FFEE");
         return rc;
       },
       {0x06, 0x00, 0xCF, 0x00, S, S}},
      {"MultiLineN: 3 axes x 2 lines, 38 bytes",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         const int32_t axes[3] = {1, 2, 3};
         const float v[6] = {1, 2, 3, 4, 5, 6};
         int32_t out = 0;
         // The packet opens with the line and axis counts, then 8 and 9, the axis numbers one byte
         // each with a trailing zero, and the six floats in the order given: 14 + 24 = 38 bytes.
         const int32_t rc = QMC_MultiLineN(h, 9, 8, 2, 3, axes, v, &out);
         EXPECT_EQ(out, 2);
         // The second line recorded by the simulator carries 9.
         EXPECT_EQ(c.families().batch().Lines().at(1).first, 9);
         return rc;
       },
       Cat({0x26, 0x00, 0x07, 0x00, S, S, 0x02, 0x03, 0x08, 0x09, 0x01, 0x02, 0x03, 0x00}, Floats({1, 2, 3, 4, 5, 6}))},
      {"ArrayWritef",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         c.families().batch().SetArray("ARR", {0, 0, 0, 0});
         const float v[2] = {2.0f, -1.0f};
         // Start 1 and count 2 go out as 32-bit values, then the floats, with the name last: 14 +
         // 8 + 4 = 26 = 0x1A bytes. Only elements 1 and 2 change.
         const int32_t rc = QMC_ArrayWritef(h, "ARR", 1, 2, v);
         EXPECT_EQ(c.families().batch().Array("ARR"), (std::vector<float>{0, 2, -1, 0}));
         return rc;
       },
       Cat(Cat({0x1A, 0x00, 0x92, 0x00, S, S, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}, Floats({2, -1})),
           {'A', 'R', 'R', 0x00})},
      {"ArrayReadf",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         c.families().batch().SetArray("ARR", {0, 0, 1.5f});
         float v = 0;
         // Reads one element from index 2, the 1.5 seeded above; the name follows the two 32-bit
         // values.
         const int32_t rc = QMC_ArrayReadf(h, "ARR", 2, 1, &v);
         EXPECT_EQ(v, 1.5f);
         return rc;
       },
       {0x12, 0x00, 0x93, 0x00, S, S, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 'A', 'R', 'R', 0x00}},
      {"BreakAdd",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         const int32_t rc = QMC_BreakAdd(h, "A", 12, 1);
         EXPECT_EQ(c.families().batch().Breakpoints("A").size(), 1u);
         return rc;
       },
       {0x0D, 0x00, 0x4B, 0x01, S, S, 0x0C, 0x00, 0x00, 0x00, 0x01, 'A', 0x00}},
      {"BreakDel",
       [](QMC_HANDLE h, qmcsim::Controller &) {
         // Each case gets a new link, so no breakpoint exists and the simulator answers with
         // kStatusParamRange. The case returns 0 so the shared return check still passes and the
         // packet is still compared.
         EXPECT_EQ(QMC_BreakDel(h, "A", 13), static_cast<int32_t>(qmcsim::kStatusParamRange));
         return 0;
       },
       {0x0C, 0x00, 0x4C, 0x01, S, S, 0x0D, 0x00, 0x00, 0x00, 'A', 0x00}},
      {"GlobalVarGet",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         // 1.25 is exact in both double and float, so the equality below holds after the
         // narrowing.
         c.families().batch().SetGlobal("SPEED", 1.25);
         float v = 0;
         // The query goes out under command 0x05 as text: a question mark, the name and a newline,
         // with a terminator.
         const int32_t rc = QMC_GlobalVarGet(h, "SPEED", &v);
         EXPECT_EQ(v, 1.25f);
         return rc;
       },
       {0x0E, 0x00, 0x05, 0x00, S, S, '?', 'S', 'P', 'E', 'E', 'D', '\n', 0x00}},
      {"GlobalArrayGet",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         c.SetTable(12, -4.5f);
         float v = 0;
         // An element is asked for as name(index) in the same text query form.
         const int32_t rc = QMC_GlobalArrayGet(h, "TABLE", 12, &v);
         EXPECT_EQ(v, -4.5f);
         return rc;
       },
       {0x12, 0x00, 0x05, 0x00, S, S, '?', 'T', 'A', 'B', 'L', 'E', '(', '1', '2', ')', '\n', 0x00}},
      {"ELcdOpen with the stored features",
       [](QMC_HANDLE h, qmcsim::Controller &) {
         // before is taken ahead of this call, yet the expected frame is the open request, so the
         // setter sends no frame of its own. Its 1, 2 and -3 (FD FF) travel in the open's payload
         // after the 16-bit zero.
         EXPECT_EQ(QMC_ELcdSetFeature(h, 1, 2, -3), 0);
         QMC_ELcdOpenInfo info{};
         const int32_t rc = QMC_ELcdOpen(h, 0, &info);
         EXPECT_EQ(info.byte1, 16);
         EXPECT_EQ(info.word4, 800);
         EXPECT_EQ(info.word6, 480);
         return rc;
       },
       {0x12, 0x00, 0x9C, 0x00, S, S, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0xFD, 0xFF, 0x01, 0x00, 0x01, 0x00}},
      {"ELcdClose",
       [](QMC_HANDLE h, qmcsim::Controller &) { return QMC_ELcdClose(h, 0); },
       {0x07, 0x00, 0x9B, 0x00, S, S, 0x00}},
      {"ELcdDataGetEnd",
       [](QMC_HANDLE h, qmcsim::Controller &) { return QMC_ELcdDataGetEnd(h, 0); },
       {0x0E, 0x00, 0x9E, 0x00, S, S, 0x00, 0x64, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"ELcdMouseSet",
       [](QMC_HANDLE h, qmcsim::Controller &) { return QMC_ELcdMouseSet(h, 1, 0, 100, 50); },
       {0x0C, 0x00, 0x96, 0x00, S, S, 0x01, 0x00, 0x64, 0x00, 0x32, 0x00}},
      {"ELcdMouseSet2",
       [](QMC_HANDLE h, qmcsim::Controller &) { return QMC_ELcdMouseSet2(h, 0, 2, -1, 3, 4); },
       {0x0E, 0x00, 0x96, 0x00, S, S, 0x00, 0x02, 0xFF, 0xFF, 0x03, 0x00, 0x04, 0x00}},
      {"ELcdKeySet",
       [](QMC_HANDLE h, qmcsim::Controller &) { return QMC_ELcdKeySet(h, 0, 0x41, 1); },
       {0x0B, 0x00, 0x97, 0x00, S, S, 0x00, 0x01, 0x41, 0x00, 0x01}},
      {"ELcdVKeySet",
       [](QMC_HANDLE h, qmcsim::Controller &) { return QMC_ELcdVKeySet(h, 2, 0x0D, 0); },
       {0x0B, 0x00, 0x98, 0x00, S, S, 0x02, 0x01, 0x0D, 0x00, 0x00}},
      {"ELcdCoderSet",
       [](QMC_HANDLE h, qmcsim::Controller &) { return QMC_ELcdCoderSet(h, 1, -1, 2, 3); },
       {0x12, 0x00, 0xA7, 0x00, S, S, 0x01, 0x00, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00}},
      {"QVLatinImgGetInfo",
       [](QMC_HANDLE h, qmcsim::Controller &c) {
         // Seeds image 4 as 100 by 50 at 16 bits; the fourth output is expected to come back as 4.
         c.families().display().SetImage(4, {100, 50, 16, {}});
         uint16_t w = 0, hh = 0, bits = 0;
         int32_t extra = 0;
         const int32_t rc = QMC_QVLatinImgGetInfo(h, 4, &w, &hh, &bits, &extra);
         EXPECT_EQ(w, 100);
         EXPECT_EQ(hh, 50);
         EXPECT_EQ(bits, 16);
         EXPECT_EQ(extra, 4);
         return rc;
       },
       {0x0E, 0x00, 0xA5, 0x00, S, S, 0x04, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  // Each case gets a new link, so simulator state and recorded frames never carry over from the
  // previous case.
  for (const WireCase &c : cases) {
    SCOPED_TRACE(c.what);
    SimWireLink link(QMC_CONN_ETH);
    // Counted after the link is built, so frames sent while connecting are not taken for the
    // request.
    const size_t before = link.frames().size();
    EXPECT_EQ(c.call(link.handle(), link.sim()), 0);
    // A failing ASSERT returns from the whole test and skips later cases, but it keeps the index
    // below from reading past the recorded frames.
    ASSERT_GT(link.frames().size(), before);
    // Only the first frame after before is compared, with its sequence bytes blanked.
    EXPECT_EQ(PacketOf(link.frames()[before]), c.packet);
  }
}

}  // namespace
