// The request functions over a real Ethernet link to a scripted peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

#include "base/errors.h"
#include "core/req_core.h"
#include "link/conn_table.h"
#include "loopback_peer.h"
#include "exports/export_prologue.h"

using namespace quelvo;
using namespace quelvo_test;
using Rec = quelvo::ConnRecord;

namespace {

// Answers every request with the next scripted (status, data), or with the
// echo of its arguments when the script is empty.
class ScriptedPeer {
 public:
  // The handler answers only function 72 with a nonzero code; anything else gets an empty byte
  // string back from it. It runs on the peer's side, so the script is read under the mutex.
  ScriptedPeer()
      : peer_([this](const Request &r) {
          if (r.function() != 72 || r.code() == 0) return Bytes{};
          std::lock_guard<std::mutex> lock(mu_);
          // With no script left, the peer echoes the request's own arguments with status 0. Tests
          // that leave the script empty get their sent data back as the reply.
          if (script_.empty()) return ReplyFrame(r.code(), r.seq(), 0, r.args());
          auto next = script_.front();
          // With repeat_last, the final entry is never popped, so it answers every later request.
          // For example, {A, B} with repeat gives A, then B, B, B.
          if (script_.size() > 1 || !repeat_last_) script_.pop_front();
          return ReplyFrame(r.code(), r.seq(), next.first, next.second);
        }) {}
  // Replaces the whole queue at once and sets the repeat mode for it, under the same lock the peer
  // thread reads with.
  void Script(std::deque<std::pair<int32_t, Bytes>> s, bool repeat_last = false) {
    std::lock_guard<std::mutex> lock(mu_);
    script_ = std::move(s);
    repeat_last_ = repeat_last;
  }
  LoopbackPeer peer_;

 private:
  std::mutex mu_;
  std::deque<std::pair<int32_t, Bytes>> script_;
  bool repeat_last_ = false;
};

// Builds a reply of one flag byte followed by the text bytes. For example, Piece(2, "e") is {2,
// 'e'} and Piece(1, "") is {1}.
Bytes Piece(uint8_t flag, const std::string &text) {
  Bytes b(1 + text.size());
  b[0] = flag;
  std::copy(text.begin(), text.end(), b.begin() + 1);
  return b;
}

class ReqCore : public ::testing::Test {
 protected:
  // Each test gets a fresh table with one record opened over Ethernet to the loopback peer.
  // TearDown frees every record again.
  void SetUp() override {
    Conn_InitTable();
    Rec *rec = Conn_Alloc();
    ASSERT_EQ(Conn_Open(CONN_ETH, sim_.peer_.Address().c_str(), rec, 3000), err::kOk);
    h_ = Conn_HandleOf(rec);
  }
  void TearDown() override { Conn_FreeAll(); }
  ScriptedPeer sim_;
  ConnHandle h_ = nullptr;
};

TEST_F(ReqCore, FixedGettersNeedTheBytesTheyRead) {
  // Each request consumes one entry in order: four bytes (ok), three bytes (too short for an int),
  // none (too short for a byte), status 213, and one byte (too short for the axis feature).
  sim_.Script({{0, {1, 2, 3, 4}}, {0, {1, 2, 3}}, {0, {}}, {213, {1, 2, 3, 4}}, {0, {9}}});
  int32_t v = -1;
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_GetInt(rec_, 7, &v); }), err::kOk);
  // The four reply bytes 1, 2, 3, 4 are read little-endian as 0x04030201.
  EXPECT_EQ(v, 0x04030201);
  v = -1;
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_GetInt(rec_, 7, &v); }), err::kReplyLength);
  uint8_t b = 0xEE;
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_GetByte(rec_, 7, &b); }), err::kReplyLength);
  // A nonzero status from the peer comes back as the call's result, and the output stays
  // untouched.
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_GetRamSpace(rec_, 7, 1, &v); }), 213);
  EXPECT_EQ(v, -1);  // outputs only on success
  EXPECT_EQ(b, 0xEE);
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_GetAxisFeature(rec_, 7, 1, &v); }), err::kReplyLength);
  uint8_t ext[28];
  // A 17-byte reply is refused and an 18-byte one accepted. The filled 28-byte buffer starts with
  // its size and ends with the reply's data byte 2.
  sim_.Script({{0, Bytes(17, 1)}, {0, Bytes(18, 2)}});
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_QueryExtSpec(rec_, ext); }), err::kReplyLength);
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_QueryExtSpec(rec_, ext); }), err::kOk);
  EXPECT_EQ(ext[0], 28);
  EXPECT_EQ(ext[2], kReqExtSpecification);
  EXPECT_EQ(ext[27], 2);
}

TEST_F(ReqCore, BlobBoundsAndDataSizes) {
  static uint8_t big[2100];
  // Three sizes mark the limits: 2043 exceeds the request area and is refused before building,
  // 2042 and 2035 fit the area but not an Ethernet frame, and 2034 is the largest that is sent.
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_Blob(rec_, 9, big, 2043); }), err::kArgument);  // beyond the request area
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_Blob(rec_, 9, big, 2042); }), err::kModbusBuild);  // fits the area, not an Ethernet frame
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_Blob(rec_, 9, big, 2035); }), err::kModbusBuild);
  sim_.Script({{0, {}}});
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_Blob(rec_, 9, big, 2034); }), err::kOk);
  // Rejected as arguments: 2041 bytes of data, and a size of 4 with a null destination.
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_BlobGetData(rec_, 9, big, 2041, nullptr, 0, nullptr); }), err::kArgument);
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_BlobGetData(rec_, 9, big, 4, nullptr, 4, nullptr); }), err::kArgument);

  const Bytes ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  struct {
    uint32_t size;
    int32_t rc;
    int zero_at;  // index that must hold the terminating zero, -1 for none
  } cases[] = {{11, err::kOk, 10}, {10, err::kOk, -1}, {9, err::kReplyLength, -1}};
  for (const auto &c : cases) {
    uint8_t dest[16];
    std::memset(dest, 0xEE, sizeof dest);
    int16_t n = -1;
    EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_BlobGetData(rec_, 9, ten.data(), 10, dest, c.size, &n); }), c.rc) << c.size;
    if (c.rc == err::kOk) {
      EXPECT_EQ(n, 10);
      EXPECT_EQ(Bytes(dest, dest + 10), ten);
      EXPECT_EQ(dest[10], c.zero_at == 10 ? 0 : 0xEE) << c.size;
    } else {
      EXPECT_EQ(dest[0], 0xEE);
    }
  }
  uint8_t all[kMbBufferSize];
  uint16_t len = 0;
  sim_.Script({{0, ten}, {0, ten}});
  // A size of 0 puts no bound on the copy, and a null length pointer is accepted.
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_GetData(rec_, 9, all, 0, &len); }), err::kOk);  // size 0: unbounded
  EXPECT_EQ(len, 10);
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_GetData(rec_, 9, all, 10, nullptr); }), err::kOk);
}

TEST_F(ReqCore, ReplyTextInPieces) {
  char text[32];
  uint32_t len = 0;
  uint8_t end = 9;
  // Pieces are appended until an end flag arrives: "ab" + "cd" + "e" gives "abcde", length 5. Flag
  // 2 reports end as 1, and flag 1 reports end as 0.
  sim_.Script({{0, Piece(0, "ab")}, {0, Piece(0, "cd")}, {0, Piece(2, "e")}});
  ASSERT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_ReadExecuteReply(rec_, text, sizeof text, &len, &end); }), err::kOk);
  EXPECT_EQ(std::string(text), "abcde");
  EXPECT_EQ(len, 5u);
  EXPECT_EQ(end, 1);
  sim_.Script({{0, Piece(0, "ab")}, {0, Piece(1, "")}});
  ASSERT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_ReadExecuteReply(rec_, text, sizeof text, &len, &end); }), err::kOk);
  EXPECT_EQ(len, 2u);
  EXPECT_EQ(end, 0);
  sim_.Script({{0, Piece(0, "abc")}, {0, Piece(2, "de")}});
  std::memset(text, 'z', sizeof text);
  // With a 4-byte buffer, "abc" fits but the next "de" does not. The three copied bytes stay, and
  // the fourth keeps its 'z'.
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_ReadExecuteReply(rec_, text, 4, &len, &end); }), err::kBufferTooSmall);
  EXPECT_EQ(std::string(text, 4), "abcz");  // what fitted stays, no zero
  sim_.Script({{0, {}}});
  // A reply with no flag byte at all is reported as too small.
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_ReadExecuteReply(rec_, text, sizeof text, &len, &end); }), err::kBufferTooSmall);
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_ReadExecuteReply(rec_, text, sizeof text, nullptr, &end); }), err::kArgument);
  // A peer announcing more text forever without sending any: bounded.
  sim_.Script({{0, Piece(0, "")}}, true);
  // The repeated empty flag-0 piece would never finish, so the loop has to end in a command
  // time-out.
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_ReadExecuteReply(rec_, text, sizeof text, &len, &end); }), err::kCommandTimeout);
  sim_.Script({{0, Piece(0, "x")}, {0, Piece(1, "")}, {0, Piece(2, "")}});
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_WaitExecuteDone(rec_, 2000); }), err::kOk);
  sim_.Script({{0, Piece(0, "")}}, true);
  EXPECT_EQ(quelvo::OnOpenLink(h_, [&](quelvo::ConnRecord &rec_) { return Req_WaitExecuteDone(rec_, 50); }), err::kCommandTimeout);
}

TEST_F(ReqCore, InvalidHandleBeforeAnythingIsSent) {
  // The handle is kept after its record is closed. The ConnRef lives only inside the braces, so it
  // is released before the stale calls.
  ConnHandle stale = h_;
  {
    ConnRef r = Conn_UseOpen(h_);
    Conn_Close(r.get());
  }
  // The peer's received count is taken here and compared at the end, which shows that no call
  // below reached the link.
  const size_t before = sim_.peer_.Received().size();
  uint8_t b;
  int32_t v;
  char text[8];
  uint32_t len;
  EXPECT_EQ(quelvo::OnOpenLink(stale, [&](quelvo::ConnRecord &rec_) { return Req_Word(rec_, 1); }), err::kHandle);
  EXPECT_EQ(quelvo::OnOpenLink(stale, [&](quelvo::ConnRecord &rec_) { return Req_WordArg(rec_, 1, 2); }), err::kHandle);
  EXPECT_EQ(quelvo::OnOpenLink(stale, [&](quelvo::ConnRecord &rec_) { return Req_GetByte(rec_, 1, &b); }), err::kHandle);
  EXPECT_EQ(quelvo::OnOpenLink(stale, [&](quelvo::ConnRecord &rec_) { return Req_GetRamSpace(rec_, 1, 1, &v); }), err::kHandle);
  // A null output alongside the stale handle still yields kHandle, because the handle is checked
  // before the arguments.
  EXPECT_EQ(quelvo::OnOpenLink(stale, [&](quelvo::ConnRecord &rec_) { return Req_GetRamSpace(rec_, 1, 1, nullptr); }), err::kHandle);  // the handle is judged first
  EXPECT_EQ(quelvo::OnOpenLink(stale, [&](quelvo::ConnRecord &rec_) { return Req_GetAxisFeature(rec_, 1, 1, nullptr); }), err::kHandle);
  EXPECT_EQ(quelvo::OnOpenLink(stale, [&](quelvo::ConnRecord &rec_) { return Req_ReadExecuteReply(rec_, text, sizeof text, &len, nullptr); }), err::kHandle);
  EXPECT_EQ(quelvo::OnOpenLink(stale, [&](quelvo::ConnRecord &rec_) { return Req_WaitExecuteDone(rec_, 10); }), err::kHandle);
  EXPECT_EQ(sim_.peer_.Received().size(), before);
}

}  // namespace
