// The simulated controller's wire bytes, pinned by hand from the protocol:
// RTU frames with their CRC worked out by hand, Modbus TCP frames, the
// command packets inside them, the standard functions and the pushes.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "peer.h"

namespace {

using qmcsim::Controller;
using qmcsim::Framing;
using simtest::Bytes;
using simtest::Peer;

// The pinned state replies below depend on these two settings, so changing either one changes the
// expected reply bytes in every state case.
qmcsim::Config StateConfig() {
  qmcsim::Config cfg;
  cfg.state = 3;
  cfg.stop_task = 2;
  return cfg;
}

// Each case is fed whole through a peer of the given framing, and the complete written reply,
// including framing and CRC, must match byte for byte. An empty expected reply means the session
// must write nothing at all.
TEST(SimWire, PinnedExchanges) {
  struct Case {
    const char *what;
    Framing framing;
    Bytes request, reply;
  };
  const Case cases[] = {
      {"state request, RTU, unit 1", Framing::kRtu,
       {0x01, 0x48, 0x06, 0x00, 0x01, 0x00, 0x07, 0x00, 0x4A, 0x69},
       {0x01, 0x48, 0x0C, 0x00, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x02, 0xCB, 0x4A}},
      {"state request, TCP, unit 254", Framing::kTcp,
       {0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0xFE, 0x48, 0x06, 0x00, 0x01, 0x00, 0x07, 0x00},
       {0x00, 0x00, 0x00, 0x00, 0x00, 0x0E, 0xFE, 0x48, 0x0C, 0x00, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x03, 0x02}},
      {"transaction id echoed", Framing::kTcp,
       {0x12, 0x34, 0x00, 0x00, 0x00, 0x08, 0xFE, 0x48, 0x06, 0x00, 0x01, 0x00, 0x07, 0x00},
       {0x12, 0x34, 0x00, 0x00, 0x00, 0x0E, 0xFE, 0x48, 0x0C, 0x00, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x03, 0x02}},
      {"keep-alive gets no reply", Framing::kRtu, {0xFE, 0x48, 0x06, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0xF1}, {}},
      {"direct command ?VR(1), RTU", Framing::kRtu,
       {0xFE, 0x48, 0x0D, 0x00, 0x05, 0x00, 0x03, 0x00, 0x3F, 0x56, 0x52, 0x28, 0x31, 0x29, 0x00, 0x5D, 0xC0},
       {0xFE, 0x48, 0x0E, 0x00, 0x05, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x32, 0x2E, 0x35, 0x0A, 0x3C, 0xCD}},
      {"read two registers, RTU", Framing::kRtu, {0x01, 0x03, 0x00, 0x0A, 0x00, 0x02, 0xE4, 0x09},
       {0x01, 0x03, 0x04, 0x12, 0x34, 0xAB, 0xCD, 0x00, 0x20}},
      {"another unit's request is ignored", Framing::kRtu, {0x02, 0x03, 0x00, 0x0A, 0x00, 0x02, 0xE4, 0x3A}, {}},
  };
  for (const Case &c : cases) {
    // A new controller per case keeps the log and the image of one case from leaking into the
    // next. The VR and register values set here are what the direct-command and register-read
    // cases expect to find.
    Controller ctl(StateConfig());
    ctl.SetVr(1, 2.5f);
    ctl.SetRegister(10, 0x1234);
    ctl.SetRegister(11, 0xABCD);
    Peer p(ctl, c.framing);
    // Send returns everything the session wrote in response to these bytes, so a stray extra byte
    // fails the case just as a missing one does.
    EXPECT_EQ(p.Send(c.request), c.reply) << c.what;
  }
}

// A keep-alive request gets no reply but still gets a log entry, with its function, command code
// and sequence taken from the request.
TEST(SimWire, KeepAliveIsLoggedWithItsTime) {
  Controller ctl;
  Peer p(ctl);
  auto before = std::chrono::steady_clock::now();
  EXPECT_TRUE(p.Send(simtest::Command(0, 9)).empty());
  auto log = ctl.Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].function, 72);
  EXPECT_EQ(log[0].code, 0);
  EXPECT_EQ(log[0].sequence, 9);
  // The log time is a steady_clock point, so being no earlier than `before` shows it was stamped
  // during this send.
  EXPECT_GE(log[0].time, before);
  EXPECT_EQ(ctl.CountLog(72, 0), 1u);
}

// Whoever has read a reply finds it logged as sent (the log is marked before
// the bytes go out); a reply that never got out is not logged as sent.
TEST(SimWire, LogMarksAReplyBeforeThePeerCanReadIt) {
  using Clock = std::chrono::steady_clock;
  // `fault` left empty gives a plain reply. `write_fails` makes the session's write callback
  // report failure for every chunk.
  struct Case {
    const char *what;
    std::optional<qmcsim::FaultKind> fault;
    bool write_fails;
  };
  const Case cases[] = {
      {"plain reply", std::nullopt, false},
      {"held back, sent by the tick", qmcsim::FaultKind::kDelay, false},
      {"in pieces", qmcsim::FaultKind::kSplit, false},
      {"write fails", std::nullopt, true},
      {"held back, write fails", qmcsim::FaultKind::kDelay, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Controller ctl;
    if (c.fault) {
      qmcsim::Fault f;
      f.kind = *c.fault;
      // kSplit reads this as the piece size. The delay case carries the same value, which its
      // check does not depend on.
      f.value = 4;  // pieces of 4 bytes
      ctl.Faults().Add(f);
    }
    std::vector<bool> marked_at_write;
    // The write callback runs for each chunk the session writes, and it samples the log from
    // inside. A split reply therefore records one flag per piece, and every piece must already see
    // the reply time set.
    auto s = ctl.OpenSession(
        Framing::kTcp,
        [&](const uint8_t *, size_t) {
          const auto log = ctl.Log();
          // A default-constructed time_point means the entry has no reply mark, and any other
          // value means it was marked.
          marked_at_write.push_back(log.size() == 1 && log[0].replied != Clock::time_point{});
          return !c.write_fails;
        },
        [] {});
    const Bytes request = simtest::Command(1, 7);
    s->Feed(request.data(), request.size());
    // Ticking an hour ahead makes any held-back reply due at once, so the delay cases flush
    // without sleeping.
    s->Tick(Clock::now() + std::chrono::hours(1));  // whatever was held back is due
    s->Stop();
    // At least one write must have been attempted even when writes fail, or the all-true check
    // below would pass on an empty vector.
    ASSERT_FALSE(marked_at_write.empty());
    EXPECT_EQ(marked_at_write, std::vector<bool>(marked_at_write.size(), true));
    // After a failed write the mark must be back to the empty time point, and after a successful
    // one it stays set.
    EXPECT_EQ(ctl.Log().at(0).replied == Clock::time_point{}, c.write_fails);
  }
}

// With log_limit 3, five keep-alives with sequences 1 to 5 leave only 3, 4 and 5, so the oldest
// entries are the ones dropped.
TEST(SimWire, LogKeepsTheNewestRequests) {
  qmcsim::Config cfg;
  cfg.log_limit = 3;
  Controller ctl(cfg);
  Peer p(ctl);
  for (uint16_t seq = 1; seq <= 5; ++seq) p.Send(simtest::Command(0, seq));
  auto log = ctl.Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log.front().sequence, 3);
  EXPECT_EQ(log.back().sequence, 5);
}

// PushWithSequence fixes the sequence so the RTU bytes can be pinned. Plain Push draws the next
// number itself, and the TCP checks below test that numbering.
TEST(SimWire, PushesShareOneRisingSequenceNeverZero) {
  Controller ctl;
  Peer p(ctl, Framing::kRtu);
  p.session->PushWithSequence(400, 1, 5, {'h', 'i'});
  EXPECT_EQ(p.Take(), (Bytes{0xFE, 0x49, 0x0C, 0x00, 0x90, 0x01, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0x68, 0x69, 0x82,
                             0xBC}));
  Peer t(ctl);
  t.session->Push(400, 1, {});
  t.session->Push(399, 2, {});
  t.session->Push(400, 3, {});
  auto r = simtest::ParseTcp(t.Take());
  ASSERT_EQ(r.size(), 3u);
  // The push with code 399 keeps its own code but still takes the next number in the same run of
  // sequences.
  EXPECT_EQ(r[1].code, 399);
  EXPECT_GT(r[0].seq, 0);
  EXPECT_EQ(r[1].seq, r[0].seq + 1);
  EXPECT_EQ(r[2].seq, r[1].seq + 1);
}

// The garbage in front includes a byte equal to the unit address, so the parser must drop a false
// start and resynchronise rather than wait on a wrong frame.
TEST(SimWire, RtuStreamIsCutWhereverItBreaks) {
  const Bytes req{0x01, 0x48, 0x06, 0x00, 0x01, 0x00, 0x07, 0x00, 0x4A, 0x69};
  Controller ctl(StateConfig());
  // One byte at a time, with garbage (including a false unit byte) in front.
  Peer a(ctl, Framing::kRtu);
  Bytes stream{0x33, 0x01, 0x99, 0xFE};
  stream.insert(stream.end(), req.begin(), req.end());
  Bytes got;
  for (uint8_t b : stream) {
    Bytes out = a.Send({b});
    got.insert(got.end(), out.begin(), out.end());
  }
  // 16 bytes is exactly one state reply, the length of the pinned RTU reply, so the garbage
  // produced no output of its own.
  EXPECT_EQ(got.size(), 16u);
  // Two requests in one chunk: two replies.
  Peer b(ctl, Framing::kRtu);
  Bytes two = req;
  two.insert(two.end(), req.begin(), req.end());
  // 32 bytes is two 16-byte replies, one per request found in the single chunk.
  EXPECT_EQ(b.Send(two).size(), 32u);
  // A request with a bad CRC is not answered.
  Peer c(ctl, Framing::kRtu);
  Bytes bad = req;
  // Flipping the lowest bit of the last CRC byte leaves the frame's length intact while its check
  // fails.
  bad.back() ^= 1;
  EXPECT_TRUE(c.Send(bad).empty());
}

TEST(SimWire, TcpStreamIsCutWhereverItBreaks) {
  Controller ctl(StateConfig());
  Peer p(ctl);
  Bytes two = simtest::Command(1, 1);
  Bytes second = simtest::Command(1, 2);
  two.insert(two.end(), second.begin(), second.end());
  Bytes got;
  // Fed a byte at a time, each reply can only appear once its frame is complete, and the replies
  // must come out in request order.
  for (uint8_t b : two) {
    Bytes out = p.Send({b});
    got.insert(got.end(), out.begin(), out.end());
  }
  auto r = simtest::ParseTcp(got);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].seq, 1);
  EXPECT_EQ(r[1].seq, 2);
  // A length that no frame can have: the stream is closed, not misread.
  Peer q(ctl);
  EXPECT_TRUE(q.Send({0, 0, 0, 0, 0xFF, 0xFF, 0xFE, 0x48}).empty());
  // `closed` shows the session ended the stream rather than waiting for the bytes that length
  // announces.
  EXPECT_TRUE(q.closed);
}

TEST(SimWire, CommandPacketThatDisagreesWithItsFrameGetsAnException) {
  Controller ctl;
  Peer p(ctl);
  Bytes pkt = simtest::Packet(1, 1);
  // The frame itself stays well formed, so the reply is a Modbus exception (function with the high
  // bit set, exception code 3) and the connection is not closed.
  pkt[0] = 20;  // says 20 bytes, carries 6
  auto r = simtest::ParseTcp(p.Send(simtest::Tcp(254, 72, pkt)));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].function, 72 | 0x80);
  EXPECT_EQ(r[0].data, Bytes{3});
}

TEST(SimWire, StandardFunctions) {
  struct Case {
    const char *what;
    uint8_t function;
    Bytes data, reply;  // reply: function byte and data
  };
  const Case cases[] = {
      {"write coil 3 on", 5, {0x00, 0x03, 0xFF, 0x00}, {5, 0x00, 0x03, 0xFF, 0x00}},
      {"write coils 8..17", 15, {0x00, 0x08, 0x00, 0x0A, 0x02, 0xA5, 0x02}, {15, 0x00, 0x08, 0x00, 0x0A}},
      {"read coils 0..17", 1, {0x00, 0x00, 0x00, 0x12}, {1, 0x03, 0x08, 0xA5, 0x02}},
      {"write register 7", 6, {0x00, 0x07, 0xBE, 0xEF}, {6, 0x00, 0x07, 0xBE, 0xEF}},
      {"write registers 20..21", 16, {0x00, 0x14, 0x00, 0x02, 0x04, 0x01, 0x02, 0x03, 0x04}, {16, 0x00, 0x14, 0x00, 0x02}},
      {"read registers 20..21", 3, {0x00, 0x14, 0x00, 0x02}, {3, 0x04, 0x01, 0x02, 0x03, 0x04}},
      {"unknown function", 8, {0x00, 0x00, 0x00, 0x00}, {0x88, 1}},
      {"read beyond the image", 3, {0x1F, 0xFF, 0x00, 0x02}, {0x83, 2}},
      {"read zero registers", 3, {0x00, 0x00, 0x00, 0x00}, {0x83, 3}},
      {"coil value neither on nor off", 5, {0x00, 0x03, 0x12, 0x34}, {0x85, 3}},
      {"byte count disagrees with count", 16, {0x00, 0x00, 0x00, 0x02, 0x02, 0x01, 0x02}, {0x90, 3}},
  };
  // The cases run in order on one controller: the coils written by function 15 are read back by
  // function 1, and registers 20 and 21 are written and then read.
  Controller ctl;  // one image: the cases build on each other
  Peer p(ctl);
  for (const Case &c : cases) {
    auto r = simtest::ParseTcp(p.Send(simtest::Tcp(1, c.function, c.data)));
    ASSERT_EQ(r.size(), 1u) << c.what;
    // The function byte and data are joined again so they compare against the case's reply, which
    // is laid out the same way.
    Bytes got{r[0].function};
    got.insert(got.end(), r[0].data.begin(), r[0].data.end());
    EXPECT_EQ(got, c.reply) << c.what;
  }
  EXPECT_TRUE(ctl.Coil(3));
  EXPECT_EQ(ctl.Register(7), 0xBEEF);
}

TEST(SimWire, SpecificationRecords) {
  qmcsim::Config cfg;
  cfg.machine.axes = 12;
  Controller ctl(cfg);
  Peer p(ctl);
  // The reply length counts 10 bytes beyond the 60 data bytes; the custom answer below shows the
  // same gap, 20 data bytes giving 30. The axis count sits little-endian at data bytes 4 and 5.
  auto spec = p.Ask(109, {0, 0, 0, 0});
  EXPECT_EQ(spec.length, 70);
  ASSERT_EQ(spec.data.size(), 60u);
  EXPECT_EQ(spec.data[4] | (spec.data[5] << 8), 12);
  auto ext = p.Ask(148);
  EXPECT_EQ(ext.status, 0u);
  EXPECT_GE(ext.length, 28);
  EXPECT_EQ(p.Ask(427, {0xFF, 0, 0, 0, 0, 0, 0}).status, 0u);  // cycle upload off, all channels
  EXPECT_EQ(p.Ask(999).status, qmcsim::kStatusUnknownRequest);
}

TEST(SimWire, CustomAnswerReplacesTheBuiltInOne) {
  Controller ctl;
  // A handler set for a request number replaces the built-in answer, and setting it to nullptr
  // restores the built-in one, as the two lengths show.
  ctl.SetHandler(109, [](const qmcsim::CommandRequest &) { return qmcsim::CommandReply{true, 0, Bytes(20, 1)}; });
  Peer p(ctl);
  EXPECT_EQ(p.Ask(109).length, 30);
  ctl.SetHandler(109, nullptr);
  EXPECT_EQ(p.Ask(109).length, 70);
}

TEST(SimWire, TableAreaAsFloat32BitForBit) {
  Controller ctl;
  Peer p(ctl);
  // Write TABLE(200..202) with request 144, read them back with 145.
  const float v[3] = {1.5f, -0.1f, 3.4028235e38f};
  // The float bytes are appended after these eight addressing bytes, so the write carries 8 + 12
  // bytes.
  Bytes write{17, 32, 3, 0, 200, 0, 0, 0};
  for (float f : v) {
    uint8_t b[4];
    std::memcpy(b, &f, 4);
    write.insert(write.end(), b, b + 4);
  }
  EXPECT_EQ(p.Ask(144, write).status, 0u);
  auto r = p.Ask(145, {17, 32, 3, 0, 200, 0, 0, 0});
  ASSERT_EQ(r.status, 0u);
  ASSERT_EQ(r.data.size(), 12u);
  // memcmp rather than float equality checks the values bit for bit, including -0.1f and the
  // largest finite float. The offset of 8 skips the addressing bytes of the write.
  EXPECT_EQ(0, std::memcmp(r.data.data(), write.data() + 8, 12));
  // VR, VR_INT, D and M areas, and the errors.
  ctl.SetVr(5, -7.75f);
  // These three values are what the following reads must return through their different areas.
  ctl.SetRegister(3, 0x0102);
  ctl.SetCoil(9, true);
  EXPECT_EQ(simtest::AsFloat(p.Ask(145, {254, 32, 1, 0, 5, 0, 0, 0}).data.data()), -7.75f);
  EXPECT_EQ(p.Ask(145, {253, 32, 1, 0, 5, 0, 0, 0}).data, (Bytes{0xF9, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(p.Ask(145, {8, 16, 1, 0, 3, 0, 0, 0}).data, (Bytes{0x02, 0x01}));
  EXPECT_EQ(p.Ask(145, {6, 1, 3, 0, 8, 0, 0, 0}).data, (Bytes{0x02}));
  EXPECT_EQ(p.Ask(145, {17, 32, 2, 0, 0xFF, 0xF9, 0, 0}).status, qmcsim::kStatusIndexOver);  // 63999 + 2
  EXPECT_EQ(p.Ask(145, {17, 32, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}).status, qmcsim::kStatusIndexOver);
  EXPECT_EQ(p.Ask(145, {17, 32, 0x00, 0x02, 0, 0, 0, 0}).status, qmcsim::kStatusParamOverMax);  // 512 floats
  EXPECT_EQ(p.Ask(145, {99, 32, 1, 0, 0, 0, 0, 0}).status, qmcsim::kStatusParamRange);
}

}  // namespace
