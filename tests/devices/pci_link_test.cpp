// Card links over simulated cards: chunking, opens, a stuck card, replies
// and pushes side by side, card numbering.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "device_fixture.h"
#include "link/pci_transport.h"

namespace {

using devtest::Devices;
using devtest::Eventually;
using quelvo::DeviceClass;

// Chunk numbers of one frame of `len` bytes sent on a card of `packet` bytes.
std::vector<uint8_t> ChunksOf(uint16_t packet, uint32_t len) {
  // Only chunk numbers recorded after `before` are returned, so chunks exchanged during the open
  // are left out. The frame goes straight to the transport's send hook, without a request around
  // it. If the open failed, the result is empty.
  Devices d;
  qmcsim::CardFaults f;
  f.packet_size = packet;
  auto card = d.devices().AddCard(DeviceClass::Pci, f);
  QMC_HANDLE h = nullptr;
  EXPECT_EQ(d.Open(QMC_CONN_PCI, "PCI1", &h), 0);
  if (!h) return {};
  quelvo::ConnRecord *rec = devtest::RecordOf(h);
  const size_t before = card->ChunkNumbers().size();
  std::vector<uint8_t> frame(len, 0x11);
  EXPECT_EQ(rec->engine.hooks.send(rec->engine, frame.data(), len), 0);
  const std::vector<uint8_t> all = card->ChunkNumbers();
  return std::vector<uint8_t>(all.begin() + static_cast<long>(before), all.end());
}

// A chunk carries its packet size less 4 bytes. 60 bytes fit one 64-byte packet, numbered 0; 61
// need two, numbered 1 then 0xFF. At 16 bytes, 2048 is 170 chunks of 12 (2040 bytes), numbered 1
// to 170, plus 8 bytes in a last chunk numbered 0xFF.
TEST(PciLink, FramesAreCutIntoNumberedChunks) {
  EXPECT_EQ(ChunksOf(64, 60), std::vector<uint8_t>{0});
  EXPECT_EQ(ChunksOf(64, 61), (std::vector<uint8_t>{1, 0xFF}));
  std::vector<uint8_t> long_frame;
  for (int i = 1; i <= 170; ++i) long_frame.push_back(static_cast<uint8_t>(i));
  long_frame.push_back(0xFF);
  EXPECT_EQ(ChunksOf(16, 2048), long_frame);  // 12 bytes a chunk: 170 full ones and the rest
}

// From the cases: a first byte of 0xAA marks a waiting chunk and 0 marks none. The second byte is
// the number: 1 means more follow, while 0 and 0xFF end the frame. The length starts at the third
// byte, and the payload follows the 4-byte head. A chunk is refused when its length runs past the
// bytes read or it exceeds the packet size.
TEST(PciLink, ChunksReadFromTheCardAreChecked) {
  struct Case {
    std::vector<uint8_t> chunk;
    uint32_t packet;
    bool usable;
    uint32_t length;
    bool more;
  } cases[] = {
      {{0xAA, 1, 3, 0, 'a', 'b', 'c'}, 16, true, 3, true},
      {{0xAA, 0, 3, 0, 'a', 'b', 'c'}, 16, true, 3, false},
      {{0xAA, 0xFF, 2, 0, 'a', 'b'}, 16, true, 2, false},
      {{0x00, 0, 0, 0}, 16, false, 0, false},                // nothing waiting
      {{0xAA, 0, 4, 0, 'a', 'b', 'c'}, 16, false, 0, false},  // payload beyond what came back
      {{0xAA, 0, 1, 0, 'a', 'b', 'c'}, 6, false, 0, false},   // longer than the packet size
      {{0xAA, 0}, 16, false, 0, false},                       // no head
  };
  for (const Case &c : cases) {
    quelvo::PciChunk out;
    const bool usable =
        quelvo::Pci_ParseChunk(c.chunk.data(), static_cast<uint32_t>(c.chunk.size()), c.packet, &out);
    EXPECT_EQ(usable, c.usable) << int(c.chunk[0]) << " " << c.chunk.size();
    if (usable) {
      EXPECT_EQ(out.length, c.length);
      EXPECT_EQ(out.more, c.more);
    }
  }
}

TEST(PciLink, RequestsWorkAtEveryPacketSize) {
  // 16 and 4096 are the smallest and largest packets that open; 17 is an odd size.
  for (uint16_t packet : {16, 17, 512, 4096}) {
    Devices d;
    qmcsim::CardFaults f;
    f.packet_size = packet;
    f.busy_polls = 2;  // the card takes each chunk only after a few looks
    d.devices().AddCard(DeviceClass::Pci, f);
    d.sim().SetState(5, 2);
    QMC_HANDLE h = nullptr;
    ASSERT_EQ(d.Open(QMC_CONN_PCI, "PCI1", &h), 0) << packet;
    uint8_t state = 0;
    EXPECT_EQ(QMC_GetState(h, &state), 0) << packet;
    EXPECT_EQ(state, 5);
    // A reply of many chunks (16 bytes: more than ten) is read whole.
    char text[QMC_TEXT_OUT_MAX] = {};
    EXPECT_EQ(QMC_DirectCommand(h, "?\"0123456789012345678901234567890123456789012345678901234567890123456789\"",
                                text, sizeof text), 0);
    EXPECT_NE(std::strstr(text, "0123456789012345678901234567890123456789012345678901234567890123456789"), nullptr)
        << packet << " " << text;
    EXPECT_EQ(QMC_GetConnectType(h), QMC_CONN_PCI);
    EXPECT_EQ(QMC_Close(h), 0);
  }
}

// Counts one card as present but offers none: the enumeration and the
// device disagree.
class VanishingCard : public quelvo::DeviceProvider {
 public:
  // Claims one PCI card, but every open yields no endpoint.
  int Count(DeviceClass cls) override { return cls == DeviceClass::Pci ? 1 : 0; }
  std::unique_ptr<quelvo::DeviceEndpoint> Open(DeviceClass, int) override { return nullptr; }
};

// Packets of 15 and 4097 bytes fall just outside the 16 to 4096 range that opens.
TEST(PciLink, OpensTheCardRefuses) {
  struct Case {
    qmcsim::CardFaults faults;
    int32_t rc;
  } cases[] = {
      {{0, 15}, quelvo::err::kDevicePath},
      {{0, 4097}, quelvo::err::kDevicePath},
      {{-1, 64}, quelvo::err::kCardIndex},
      {{0, 64, true}, quelvo::err::kDevicePath},  // the identify call fails
  };
  for (const Case &c : cases) {
    Devices d;
    d.devices().AddCard(DeviceClass::Pci, c.faults);
    // A refused open must hand its record back: the count stays as it was.
    const uint32_t records = quelvo::Conn_CountRecords();
    QMC_HANDLE h = nullptr;
    EXPECT_EQ(d.Open(QMC_CONN_PCI, "PCI1", &h), c.rc) << c.faults.packet_size << " " << c.faults.driver_index;
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(quelvo::Conn_CountRecords(), records);  // the record went back at once
  }
  VanishingCard vanishing;
  // The previous provider is put back afterwards so the swap does not outlive this check.
  quelvo::DeviceProvider *previous = quelvo::DeviceBus_SetProvider(&vanishing);
  QMC_HANDLE h = nullptr;
  EXPECT_EQ(QMC_Open(QMC_CONN_PCI, "PCI1", &h), quelvo::err::kDeviceInterface);
  quelvo::DeviceBus_SetProvider(previous);
}

TEST(PciLink, AStuckCardFailsTheSendWithinTheTimeOut) {
  Devices d;
  auto card = d.devices().AddCard(DeviceClass::Pci);
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(d.Open(QMC_CONN_PCI, "PCI1", &h), 0);
  // The short time-out is set after the open, so only the send below is bounded by it.
  ASSERT_EQ(QMC_SetTimeOut(h, 100), 0);
  qmcsim::CardFaults f;
  f.stuck = true;
  card->SetFaults(f);
  uint8_t state = 0;
  EXPECT_EQ(QMC_GetState(h, &state), quelvo::err::kSend);
}

TEST(PciLink, AFailingReadEndsThePollThreadAndClosesTheLink) {
  Devices d;
  auto card = d.devices().AddCard(DeviceClass::Pci);
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(d.Open(QMC_CONN_PCI, "PCI1", &h), 0);
  qmcsim::CardFaults f;
  f.fail_read = true;
  card->SetFaults(f);
  uint8_t state = 0;
  // The first call reports the read failure; by the second, the link is closed.
  EXPECT_EQ(QMC_GetState(h, &state), quelvo::err::kDevicePath);
  EXPECT_EQ(QMC_GetState(h, &state), quelvo::err::kHandle);
}

// Globals, because CheckPush is a plain function pointer with no state of its own.
std::atomic<int> g_pushes{0};
std::atomic<bool> g_bad_push{false};

// Every push must carry exactly "AUTOUP <value>" with a matching length; any other push sets
// g_bad_push, and every push is counted.
void CheckPush(QMC_HANDLE, int32_t value, int32_t len, uint8_t *data) {
  const std::string want = "AUTOUP " + std::to_string(value);
  if (len != static_cast<int32_t>(want.size()) || want != reinterpret_cast<const char *>(data)) g_bad_push = true;
  ++g_pushes;
}

TEST(PciLink, LongRepliesAndPushesStayWhole) {
  qmcsim::Config cfg;
  cfg.autoup_period_ms = 1;
  Devices d(cfg);
  qmcsim::CardFaults f;
  // 16-byte packets make each 800-byte table read span many chunks, while pushes arrive every
  // millisecond between them.
  f.packet_size = 16;
  d.devices().AddCard(DeviceClass::Pci, f);
  // Multiples of 0.5 are exact in float, so the equality checks below are exact.
  for (int i = 0; i < 200; ++i) d.sim().SetTable(static_cast<size_t>(i), static_cast<float>(i) * 0.5f);
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(d.Open(QMC_CONN_PCI, "PCI1", &h), 0);
  // Reset, since the globals outlive earlier tests.
  g_pushes = 0;
  g_bad_push = false;
  ASSERT_EQ(QMC_SetAutoUpCallBack(h, &CheckPush), 0);
  for (int round = 0; round < 10; ++round) {
    float values[200] = {};
    ASSERT_EQ(QMC_RegisterRead(h, "TABLE", 32, 0, 200, values), 0);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(values[i], static_cast<float>(i) * 0.5f) << round;
  }
  EXPECT_TRUE(Eventually([] { return g_pushes.load() > 10; }));
  EXPECT_EQ(QMC_SetAutoUpCallBack(h, nullptr), 0);
  EXPECT_FALSE(g_bad_push.load());
}

TEST(PciLink, CardsAreNumberedPciFirst) {
  Devices d;
  qmcsim::CardFaults first, second, pcie;
  // Driver indices that differ from the card positions show that each close reaches its own card.
  second.driver_index = 1;
  pcie.driver_index = 7;
  auto pci0 = d.devices().AddCard(DeviceClass::Pci, first);
  auto pci1 = d.devices().AddCard(DeviceClass::Pci, second);
  auto pcie0 = d.devices().AddCard(DeviceClass::Pcie, pcie);
  EXPECT_EQ(QMC_GetMaxPciCards(), 3);
  QMC_HANDLE h = nullptr;
  // PCI3 is the first PCIe card, and the lower-case "pcie1" reaches that same card.
  ASSERT_EQ(d.Open(QMC_CONN_PCI, "PCI3", &h), 0);
  EXPECT_EQ(QMC_Close(h), 0);
  EXPECT_EQ(pcie0->close_calls(), 1);  // the close call carried its driver index
  ASSERT_EQ(d.Open(QMC_CONN_PCI, "pcie1", &h), 0);
  EXPECT_EQ(QMC_Close(h), 0);
  EXPECT_EQ(pcie0->close_calls(), 2);
  // QMC_OpenPci counts from zero: 1 is the second PCI card, so pci0 sees no close.
  ASSERT_EQ(QMC_OpenPci(1, &h), 0);
  EXPECT_EQ(QMC_Close(h), 0);
  EXPECT_EQ(pci1->close_calls(), 1);
  EXPECT_EQ(pci0->close_calls(), 0);
  // Only one PCIe card and three cards in all, so both numbers are out of range.
  EXPECT_EQ(QMC_Open(QMC_CONN_PCI, "PCIE2", &h), quelvo::err::kCardNumber);
  EXPECT_EQ(QMC_Open(QMC_CONN_PCI, "PCI4", &h), quelvo::err::kCardNumber);
}

}  // namespace
