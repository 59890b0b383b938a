// Receiving: replies and pushes through both byte machines, however the
// bytes are chunked, and the reply hand-off under a concurrent reader.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include "base/errors.h"
#include "engine_fixture.h"
#include "fake_clock.h"

using namespace quelvo;
using namespace quelvo_test;

namespace {

// A state request packet: its length 6 in two little-endian bytes, then code 1 (the code Reply
// answers with by default), then two sequence bytes the engine fills in.
const Bytes kStateRequest = {6, 0, 1, 0, 0, 0};
constexpr uint8_t kUnit = 254;

// A reply for unit 254 with the command function, echoing the given sequence and code. The default
// data {5, 0} makes a 12-byte packet: 10 header bytes plus 2.
Bytes Reply(Format mode, uint16_t seq, int32_t status = 0, uint16_t code = 1, Bytes data = {5, 0}) {
  return Frame(mode, PacketPdu(kUnit, kFcCommand, code, seq, status, data));
}
// An unsolicited packet of the pushed function, code 400 and status 7. The length argument lets a
// case write a header length that differs from its data.
Bytes Push(Format mode, uint16_t seq, Bytes data = {'h', 'i'}, int length = -1) {
  return Frame(mode, PacketPdu(kUnit, kFcPushed, 400, seq, 7, data, length));
}
Bytes Cat(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// How the answer is cut into reads.
enum class Cut { Whole, ByteByByte };

// Whole hands the engine every byte in one read. ByteByByte makes one read per byte, so each
// parser state is crossed at a read boundary.
void FeedCut(TestLink &t, const Bytes &wire, Cut cut) {
  if (cut == Cut::Whole) return t.Feed(wire);
  for (uint8_t b : wire) t.Feed(Bytes{b});
}

// pushes is how many pushed packets the link must hand over. rtu_only marks a case that needs a
// CRC, which Modbus TCP frames do not carry.
struct ReplyCase {
  const char *name;
  // The bytes the peer answers with, given the request's sequence.
  std::function<Bytes(Format mode, uint16_t seq)> answer;
  int32_t rc;
  size_t pushes;
  bool rtu_only = false;
};

const ReplyCase kReplies[] = {
    {"good reply", [](Format m, uint16_t s) { return Reply(m, s); }, err::kOk, 0},
    {"controller status passes through", [](Format m, uint16_t s) { return Reply(m, s, 213); }, 213, 0},
    {"stale sequence is dropped", [](Format m, uint16_t s) { return Reply(m, uint16_t(s - 1)); },
     err::kModbusTimeout, 0},
    {"wrong code is dropped", [](Format m, uint16_t s) { return Reply(m, s, 0, 2); }, err::kModbusTimeout, 0},
    {"exception reply", [](Format m, uint16_t) { return Frame(m, {kUnit, 72 + 128, 2}); },
     err::kModbusExceptionBase + 2, 0},
    {"packet shorter than its header is dropped",
     [](Format m, uint16_t s) { return Frame(m, {kUnit, 72, 8, 0, 1, 0, uint8_t(s), uint8_t(s >> 8), 0, 0}); },
     err::kModbusTimeout, 0},
    {"other unit is dropped",
     [](Format m, uint16_t s) { return Frame(m, PacketPdu(5, 72, 1, s, 0)); }, err::kModbusTimeout, 0},
    {"length beyond the buffer is dropped",
     [](Format m, uint16_t s) { return Frame(m, PacketPdu(kUnit, 72, 1, s, 0, {}, 2045)); },
     err::kModbusTimeout, 0},
    {"garbage before the frame is skipped",
     [](Format m, uint16_t s) {
       // Two stray bytes come before the frame; the parser must skip them and still find the
       // reply.
       Bytes r = Reply(m, s);
       r.insert(r.begin(), {0x00, 0x13});
       return r;
     },
     err::kOk, 0},
    {"push then reply in one chunk",
     [](Format m, uint16_t s) { return Cat(Push(m, 9), Reply(m, s)); }, err::kOk, 1},
    {"reply then push in one chunk",
     [](Format m, uint16_t s) { return Cat(Reply(m, s), Push(m, 9)); }, err::kOk, 1},
    {"a push does not complete the request", [](Format m, uint16_t) { return Push(m, 9); },
     err::kModbusTimeout, 1},
    {"short push is dropped",
     [](Format m, uint16_t) { return Frame(m, {kUnit, 73, 9, 0, 0x90, 1, 9, 0, 7, 0, 0}); }, err::kModbusTimeout, 0},
    {"bad crc", [](Format m, uint16_t s) {
       // Flipping the low bit of the last byte spoils the RTU CRC, so the whole frame must be
       // dropped.
       Bytes r = Reply(m, s);
       r.back() ^= 0x01;
       return r;
     }, err::kModbusTimeout, 0, true},
};

}  // namespace

// on_send answers from inside the send, using the sequence just sent, so the answer is already fed
// when the engine starts to wait. An answer the engine drops leaves the command to end in a
// time-out.
TEST(ModbusReceive, RepliesInEveryModeAndChunking) {
  for (const ReplyCase &c : kReplies) {
    for (Format mode : {&kMbRtu, &kMbTcp}) {
      if (c.rtu_only && mode == &kMbTcp) continue;
      for (Cut cut : {Cut::Whole, Cut::ByteByByte}) {
        TestLink t(mode);
        t.on_send = [&](TestLink &l, const Bytes &) { FeedCut(l, c.answer(mode, l.LastSequence()), cut); };
        uint8_t reply[kMbBufferSize] = {};
        const int32_t rc = Mb_Command(&t.e, kStateRequest.data(), reply, 100);
        const std::string what = std::string(c.name) + (mode == &kMbTcp ? " tcp" : " rtu") +
                                 (cut == Cut::Whole ? " whole" : " bytewise");
        EXPECT_EQ(rc, c.rc) << what;
        EXPECT_EQ(t.pushes.size(), c.pushes) << what;
        if (c.rc == err::kOk) {
          EXPECT_EQ(reply[0], 12) << what;  // the packet, header included
          EXPECT_EQ(GetLe16(reply + 4), t.LastSequence()) << what;
          EXPECT_EQ(reply[10], 5) << what;
        }
        // Whatever the outcome, the engine must leave neither its waiting flag nor a ready reply
        // behind, or the next command could take this one's reply.
        EXPECT_EQ(t.e.waiting.load(), 0) << what;
        EXPECT_EQ(t.e.reply_ready.load(), 0) << what;
      }
    }
  }
}

// The probe is built only for its length. The real answer uses the sequence actually sent, which
// keeps the same length, so each cut from 1 to one byte short of the end splits the reply-and-push
// pair at a different place.
TEST(ModbusReceive, SplitAtEveryOffset) {
  for (Format mode : {&kMbRtu, &kMbTcp}) {
    const Bytes probe = Cat(Reply(mode, 0), Push(mode, 3));
    for (size_t cut = 1; cut < probe.size(); ++cut) {
      TestLink t(mode);
      t.on_send = [&](TestLink &l, const Bytes &) {
        const Bytes wire = Cat(Reply(mode, l.LastSequence()), Push(mode, 3));
        l.Feed(Bytes(wire.begin(), wire.begin() + cut));
        l.Feed(Bytes(wire.begin() + cut, wire.end()));
      };
      uint8_t reply[kMbBufferSize];
      EXPECT_EQ(Mb_Command(&t.e, kStateRequest.data(), reply, 100), err::kOk) << Name(mode) << " cut " << cut;
      ASSERT_EQ(t.pushes.size(), 1u) << Name(mode) << " cut " << cut;
      // Offset 10 is the push's first data byte, just past its 10-byte header.
      EXPECT_EQ(t.pushes[0][10], 'h');
    }
  }
}

TEST(ModbusReceive, PushedPacketKeepsItsBytesAndRoomForTheZero) {
  // A push of the largest length a TCP frame can carry: the zero written after
  // its data must stay inside the receive buffer (ASan watches).
  TestLink t(&kMbTcp);
  // kMbBufferSize - 18 bytes of data make a packet of kMbBufferSize - 8. With TCP's 8 framing
  // bytes, the frame is exactly kMbBufferSize long.
  const Bytes big(kMbBufferSize - 8 - 10, 'x');
  t.Feed(Push(&kMbTcp, 1, big));
  ASSERT_EQ(t.pushes.size(), 1u);
  EXPECT_EQ(t.pushes[0].size(), kMbBufferSize - 8u);
  EXPECT_EQ(t.pushes[0].back(), 'x');
}

// A frame's head arrives, the fake clock jumps by gap, then the whole frame arrives. At 1999 ms
// the head stays in front of the new bytes and no valid reply is parsed, so the command times out.
// At 2000 ms the head is discarded and the whole frame parses.
TEST(ModbusReceive, SilenceOfTwoSecondsStartsANewFrame) {
  FakeClock clock;
  for (Format mode : {&kMbRtu, &kMbTcp}) {
    for (uint64_t gap : {1999u, 2000u}) {
      TestLink t(mode);
      t.on_send = [&](TestLink &l, const Bytes &) {
        const Bytes wire = Reply(mode, l.LastSequence());
        // The head is 10 bytes on TCP and 4 on RTU, shorter than either whole frame.
        l.Feed(Bytes(wire.begin(), wire.begin() + (mode == &kMbTcp ? 10 : 4)));
        clock.Advance(gap);
        l.Feed(wire);
      };
      uint8_t reply[kMbBufferSize];
      EXPECT_EQ(Mb_Command(&t.e, kStateRequest.data(), reply, 100), gap >= 2000 ? err::kOk : err::kModbusTimeout)
          << Name(mode) << " gap " << gap;
    }
  }
}

// Each answer is given without framing, and Frame adds the mode's header or CRC. The destination
// is compared only over as many bytes as the case lists, so "" checks nothing.
TEST(ModbusReceive, StandardExchanges) {
  const uint8_t coils[] = {0x01};
  const int16_t one = 0x1234;
  struct Case {
    const char *name;
    std::function<int32_t(ModbusEngine *, void *)> run;
    const char *answer;  // unit-to-data bytes of the peer's reply, "" for none
    int32_t rc;
    const char *dest;    // expected destination bytes
    uint8_t function_sent;
  };
  // Ten bits arrive as two bytes, and the six unused high bits of the second are cleared, so FF
  // becomes 03. Registers arrive big-endian and are stored as the bytes 34 12 for 12 34. A write
  // echo must match its address and quantity. A single register goes out as function 6, and a
  // single coil as function 5.
  const Case cases[] = {
      {"read bits masks the unused high bits",
       [](ModbusEngine *e, void *d) { return Mb_ReadBits(e, 0, 10, static_cast<uint8_t *>(d), 50); },
       "01 01 02 CD FF", err::kOk, "CD 03", 1},
      {"read bits with a wrong byte count is dropped",
       [](ModbusEngine *e, void *d) { return Mb_ReadBits(e, 0, 10, static_cast<uint8_t *>(d), 50); },
       "01 01 01 CD", err::kModbusTimeout, "00 00", 1},
      {"read words converts from big-endian",
       [](ModbusEngine *e, void *d) { return Mb_ReadWords(e, 0, 2, static_cast<int16_t *>(d), 50); },
       "01 03 04 12 34 56 78", err::kOk, "34 12 78 56", 3},
      {"more registers than asked is dropped",
       [](ModbusEngine *e, void *d) { return Mb_ReadWords(e, 0, 1, static_cast<int16_t *>(d), 50); },
       "01 03 04 12 34 56 78", err::kModbusTimeout, "00 00 00 00", 3},
      {"a write echo of another address is dropped",
       [&](ModbusEngine *e, void *) { return Mb_WriteWords(e, 7, 1, &one, 50); }, "01 06 00 08 12 34", err::kModbusTimeout,
       "", 6},
      {"a multiple write echo of another quantity is dropped",
       [&](ModbusEngine *e, void *) { return Mb_WriteCoilsRequest(e, 7, 2, coils, 50); }, "01 0F 00 07 00 03",
       err::kModbusTimeout, "", 15},
      {"exception reply", [](ModbusEngine *e, void *d) { return Mb_ReadWords(e, 0, 1, static_cast<int16_t *>(d), 50); },
       "01 83 02", err::kModbusExceptionBase + 2, "00 00", 3},
      {"one register goes as function 6",
       [&](ModbusEngine *e, void *) { return Mb_WriteWords(e, 7, 1, &one, 50); }, "01 06 00 07 12 34", err::kOk, "", 6},
      {"one coil goes as function 5",
       [&](ModbusEngine *e, void *) { return Mb_WriteCoilsRequest(e, 7, 1, coils, 50); }, "01 05 00 07 FF 00", err::kOk,
       "", 5},
      {"unanswered coil write", [&](ModbusEngine *e, void *) { return Mb_WriteCoilsRequest(e, 7, 2, coils, 50); }, "",
       err::kModbusTimeout, "", 15},
  };
  for (const Case &c : cases) {
    for (Format mode : {&kMbRtu, &kMbTcp}) {
      TestLink t(mode);
      Mb_SetUnit(&t.e, 1);
      t.on_send = [&](TestLink &l, const Bytes &) {
        if (*c.answer) l.Feed(Frame(mode, Hex(c.answer)));
      };
      uint8_t dest[4] = {};
      EXPECT_EQ(c.run(&t.e, dest), c.rc) << c.name;
      const Bytes want = Hex(c.dest);
      EXPECT_EQ(Bytes(dest, dest + want.size()), want) << c.name;
      ASSERT_EQ(t.sent.size(), 1u) << c.name;
      // The function code sits at offset 7 of a TCP frame, after the 6-byte header and the unit,
      // and at offset 1 of an RTU frame.
      EXPECT_EQ(t.sent[0][mode == &kMbTcp ? 7 : 1], c.function_sent) << c.name;
    }
  }
  TestLink t(&kMbTcp);
  uint8_t d[1];
  EXPECT_EQ(Mb_ReadBits(&t.e, 0, 0, d, 10), err::kOk);  // count 0 sends nothing
  EXPECT_TRUE(t.sent.empty());
}

// A reader answering late, twice, or with old sequences while the requester
// keeps timing out and starting new requests: a request that succeeds always
// holds its own reply.
TEST(ModbusReceive, LateRepliesNeverLandInTheNextRequest) {
  // This thread issues 600 commands. The reader thread plays the controller: it answers each
  // sequence it learns through on_send, late, sometimes after a stale reply and sometimes twice.
  TestLink t(&kMbTcp);
  std::mutex m;
  std::condition_variable cv;
  std::deque<uint16_t> asked;
  bool done = false;
  t.on_send = [&](TestLink &l, const Bytes &) {
    std::lock_guard<std::mutex> lock(m);
    asked.push_back(l.LastSequence());
    cv.notify_one();
  };
  // This hook replaces the engine's wait. It spins until a reply is marked ready or the time runs
  // out, and always returns 0, so the engine itself tells a reply from a time-out.
  t.e.hooks.wait_reply = [](ModbusEngine &e, uint32_t ms) -> int32_t {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!e.reply_ready.load() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    return 0;
  };
  std::thread reader([&] {
    // A fixed seed repeats the same delays and extra replies on every run; only the timing between
    // the threads varies.
    std::mt19937 rng(7);
    for (;;) {
      uint16_t seq;
      {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return done || !asked.empty(); });
        // Once done is set, the reader still answers whatever is queued, and leaves only when the
        // queue is empty.
        if (asked.empty()) return;
        seq = asked.front();
        asked.pop_front();
      }
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 1500));
      auto answer = [&](uint16_t s) {
        // The data carries the reply's own sequence, so a request that took another request's
        // reply would fail the check at offset 10.
        t.Feed(Reply(&kMbTcp, s, 0, 1, {uint8_t(s), uint8_t(s >> 8)}));
      };
      if (rng() % 4 == 0) answer(uint16_t(seq - 1));
      answer(seq);
      if (rng() % 4 == 0) answer(seq);
    }
  });
  int ok = 0;
  for (int i = 0; i < 600; ++i) {
    uint8_t reply[kMbBufferSize] = {};
    // Mostly too short for the reader, so replies arrive late; every fourth
    // wait is long enough that some requests succeed even on a loaded machine.
    const uint32_t wait_ms = i % 4 == 0 ? 50 : 1;
    const int32_t rc = Mb_Command(&t.e, kStateRequest.data(), reply, wait_ms);
    ASSERT_TRUE(rc == err::kOk || rc == err::kModbusTimeout) << rc;
    if (rc != err::kOk) continue;
    ++ok;
    const uint16_t mine = t.LastSequence();
    // Both the sequence at offset 4 and the echoed data at offset 10 must be this request's own
    // sequence.
    ASSERT_EQ(GetLe16(reply + 4), mine);
    ASSERT_EQ(GetLe16(reply + 10), mine);
  }
  {
    // done is set under the mutex so the reader cannot miss it between checking its predicate and
    // going to sleep.
    std::lock_guard<std::mutex> lock(m);
    done = true;
  }
  cv.notify_one();
  reader.join();
  EXPECT_GT(ok, 0);
}

namespace {

// A read of 2 registers from `start` answered with the values start, start + 1.
Bytes ReadReply(Format mode, uint16_t id, uint16_t start) {
  // The two register values follow the unit, function and byte count, big-endian. On TCP the first
  // two bytes, the transaction id, are overwritten with id, also big-endian.
  Bytes r = Frame(mode, {1, 3, 4, uint8_t(start >> 8), uint8_t(start), uint8_t((start + 1) >> 8), uint8_t(start + 1)});
  if (mode == &kMbTcp) r[0] = uint8_t(id >> 8), r[1] = uint8_t(id);
  return r;
}

// The transaction id of the i-th sent frame, read big-endian from its first two bytes; it has
// meaning only on TCP.
uint16_t SentId(const TestLink &t, size_t i) { return uint16_t(t.sent[i][0] << 8 | t.sent[i][1]); }

}  // namespace

// Standard requests carry a transaction id of their own; the reply must echo
// it, or answer 0 as a controller that never echoes does.
TEST(ModbusReceive, TransactionIdsOfStandardRequests) {
  struct Case {
    const char *name;
    // The value -1000 is never added; it selects an answer carrying id 0.
    int id_delta;  // added to the request's id; -1000: answer with id 0
    int32_t rc;
  } cases[] = {{"own id", 0, err::kOk}, {"id 0", -1000, err::kOk}, {"previous id", -1, err::kModbusTimeout},
               {"next id", 1, err::kModbusTimeout}};
  for (const Case &c : cases) {
    TestLink t(&kMbTcp);
    Mb_SetUnit(&t.e, 1);
    t.e.last_id = 0xFFF0;  // well away from 0, which a reply may always carry
    // The peer builds each answer's id from the id of the frame it has just received.
    t.on_send = [&](TestLink &l, const Bytes &f) {
      const uint16_t id = uint16_t(f[0] << 8 | f[1]);
      l.Feed(ReadReply(&kMbTcp, c.id_delta == -1000 ? 0 : uint16_t(id + c.id_delta), 100));
    };
    int16_t v[2] = {};
    EXPECT_EQ(Mb_ReadWords(&t.e, 100, 2, v, 20), c.rc) << c.name;
    EXPECT_EQ(Mb_ReadWords(&t.e, 100, 2, v, 20), c.rc) << c.name;
    ASSERT_EQ(t.sent.size(), 2u);
    // Every request carries a nonzero id, and the second read uses a different id from the first.
    EXPECT_NE(SentId(t, 0), 0) << c.name;
    EXPECT_NE(SentId(t, 0), SentId(t, 1)) << c.name;
  }
}

// After a request that timed out, whatever is left of its reply (its head, a
// late copy, its tail behind the next request) never answers the next one.
TEST(ModbusReceive, LateAndTruncatedRepliesNeverAnswerTheNextRequest) {
  // kHeadOnly leaves the first reply unfinished. kLateWhole holds the first reply back and
  // delivers it whole just before the second reply. kHeadThenTail sends the head at once and its
  // tail just ahead of the second reply.
  enum Shape { kHeadOnly, kLateWhole, kHeadThenTail };
  for (Format mode : {&kMbRtu, &kMbTcp}) {
    // Only the length is used, so that each cut splits the old reply at a different byte.
    const size_t len = ReadReply(mode, 1, 100).size();
    for (Shape shape : {kHeadOnly, kLateWhole, kHeadThenTail}) {
      // RTU has no id: a whole late reply of the same shape is told apart
      // only by draining the line first (the serial transport's part).
      if (mode == &kMbRtu && shape != kHeadOnly) continue;
      for (size_t cut = 1; cut < len; ++cut) {
        TestLink t(mode);
        Mb_SetUnit(&t.e, 1);
        Bytes old;
        t.on_send = [&](TestLink &l, const Bytes &f) {
          const uint16_t id = mode == &kMbTcp ? uint16_t(f[0] << 8 | f[1]) : 0;
          // The first send gets the reply for start 100, with that send's id. Every later send
          // gets what is left of that reply first, then the reply for start 200.
          if (l.sent.size() == 1) {
            old = ReadReply(mode, id, 100);
            if (shape != kLateWhole) l.Feed(Bytes(old.begin(), old.begin() + cut));
            return;
          }
          if (shape == kLateWhole) l.Feed(old);
          if (shape == kHeadThenTail) l.Feed(Bytes(old.begin() + cut, old.end()));
          l.Feed(ReadReply(mode, id, 200));
        };
        int16_t v[2] = {};
        const std::string what = std::string(Name(mode)) + " shape " + std::to_string(shape) + " cut " + std::to_string(cut);
        // The first read times out after 5 ms. The second must return 200 and 201, never the old
        // 100 and 101.
        EXPECT_EQ(Mb_ReadWords(&t.e, 100, 2, v, 5), err::kModbusTimeout) << what;
        ASSERT_EQ(Mb_ReadWords(&t.e, 200, 2, v, 5), err::kOk) << what;
        EXPECT_EQ(v[0], 200) << what;
        EXPECT_EQ(v[1], 201) << what;
      }
    }
  }
}
