// The transfer engine end to end against the simulated controller over
// loopback TCP: wire bytes pinned by hand, chunk size and window as the
// controller proposes them, chunk numbering, resume after a lost chunk.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "xfer_link.h"

namespace xfertest {
namespace {

using quelvo::ConnRecord;
namespace err = quelvo::err;

class XferDownload : public XferLinkTest {
 protected:
  // Down sends data from memory with start argument 0. A null name is allowed.
  int32_t Down(uint16_t code, const Bytes &data, const char *name) {
    return On([&](ConnRecord &r) { return quelvo::Xfer_DownMem(r, code, 0, data.data(), static_cast<uint32_t>(data.size()), name); });
  }
  // Chunk packets of `code` (start requests carry chunk number 0).
  std::vector<Seen> Chunks(uint16_t code) const {
    std::vector<Seen> out;
    for (auto &s : Sent(code))
      if (ChunkNumber(s.bytes) != 0) out.push_back(s);
    return out;
  }
};

TEST_F(XferDownload, StartAndChunkBytesAsOnTheWire) {
  sim_.Files().SetProposal({true, 0, 0});
  // Five bytes fit in one chunk, so the only chunk is also the last one and is numbered 0xFFFF.
  ASSERT_EQ(Down(134, {1, 2, 3, 4, 5}, "AB"), 0);
  auto sent = Sent(134);
  ASSERT_EQ(sent.size(), 2u);
  // length 17, code 134, sequence, chunk 0, start argument 0, total 5, "AB\0"
  Bytes start = sent[0].bytes;
  start[4] = start[5] = 0;
  EXPECT_EQ(start, (Bytes{17, 0, 134, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 'A', 'B', 0}));
  // length 15, code 134, sequence, chunk 0xFFFF, count 5, data
  Bytes chunk = sent[1].bytes;
  chunk[4] = chunk[5] = 0;
  EXPECT_EQ(chunk, (Bytes{15, 0, 134, 0, 0, 0, 0xFF, 0xFF, 5, 0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(sim_.Files().Get(134, "AB"), (Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(Progress(), 0.0f);
}

TEST_F(XferDownload, ChunkSizeAndWindowFollowTheBoundedProposal) {
  struct Case {
    uint16_t chunk, window;
    size_t expect_chunk;
    uint32_t expect_window;
  } cases[] = {
      {1500, 1, 1408, 1}, {1000, 1, 992, 1}, {16, 1, 992, 1}, {0, 1, 992, 1},
      {64, 0, 64, 1},     {64, 250, 64, 100}, {64, 4, 64, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "proposal " << c.chunk << "/" << c.window);
    sim_.ClearLog();
    Propose(c.chunk, c.window);
    // 250 full chunks plus a 3-byte tail make 251 chunks.
    const Bytes data = Pattern(c.expect_chunk * 250 + 3);
    ASSERT_EQ(Down(209, data, "F"), 0);
    auto chunks = Chunks(209);
    ASSERT_EQ(chunks.size(), 251u);
    // A chunk packet is 10 header bytes plus its data.
    EXPECT_EQ(chunks[0].bytes.size(), 10 + c.expect_chunk);
    EXPECT_EQ(chunks.back().bytes.size(), 10u + 3);
    for (size_t i = 0; i < chunks.size(); ++i) {
      const uint16_t n = ChunkNumber(chunks[i].bytes);
      const bool last = i + 1 == chunks.size();
      EXPECT_EQ(n, last ? 0xFFFF : i + 1);
      // Only chunk 1, every window-th chunk and the last chunk wait for an answer. With a window
      // of 4, those are chunks 1, 4, 8, and so on.
      EXPECT_EQ(chunks[i].answered, last || n == 1 || n % c.expect_window == 0) << "chunk " << n;
    }
    EXPECT_EQ(sim_.Files().Get(209, "F"), data);
  }
}

TEST_F(XferDownload, ShortDownloadIsOneStartAndOneLastChunk) {
  ASSERT_EQ(Down(134, Pattern(100), nullptr), 0);
  auto sent = Sent(134);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].bytes.size(), 15u);  // no name: one zero byte
  EXPECT_EQ(ChunkNumber(sent[1].bytes), 0xFFFF);
}

TEST_F(XferDownload, ChunkNumbersWrapFrom0xFFFETo1) {
  Propose(32, 100);
  // 0xFFFE + 2 full chunks plus a 5-byte tail make 0xFFFE + 3 chunks. Numbers 0 and 0xFFFF are
  // never used in the middle, so after 0xFFFE the count goes on at 1.
  const Bytes data = Pattern(32 * (0xFFFE + 2) + 5);
  ASSERT_EQ(Down(140, data, "W"), 0);
  auto chunks = Chunks(140);
  ASSERT_EQ(chunks.size(), 0xFFFEu + 3);
  EXPECT_EQ(ChunkNumber(chunks[0xFFFD].bytes), 0xFFFE);
  EXPECT_EQ(ChunkNumber(chunks[0xFFFE].bytes), 1);
  EXPECT_EQ(ChunkNumber(chunks[0xFFFF].bytes), 2);
  EXPECT_EQ(sim_.Files().Get(140, "W"), data);
}

TEST_F(XferDownload, LostChunkIsResumedFromTheControllersState) {
  Propose(32, 4);
  qmcsim::TransferFaults f;
  f.lose_chunks = {6};
  sim_.Files().SetFaults(f);
  const Bytes data = Pattern(32 * 20 + 7);
  // With a window of 4, chunks up to 8 are sent before the loss of chunk 6 is answered.
  ASSERT_EQ(Down(209, data, "R"), 0);
  EXPECT_EQ(sim_.Files().Get(209, "R"), data);
  EXPECT_EQ(Sent(148).size(), 1u);
  // After the 213 at chunk 8 the engine goes on at chunk 6.
  std::vector<uint16_t> numbers;
  for (auto &c : Chunks(209)) numbers.push_back(ChunkNumber(c.bytes));
  ASSERT_GT(numbers.size(), 9u);
  EXPECT_EQ(numbers[7], 8);
  EXPECT_EQ(numbers[8], 6);
  EXPECT_EQ(Progress(), 0.0f);
}

TEST_F(XferDownload, ResumeRefusedWhenTheStateDoesNotFit) {
  struct Case {
    const char *what;
    void (*set)(qmcsim::TransferFaults &);
    size_t state_requests;
  } cases[] = {
      {"wrong code", [](qmcsim::TransferFaults &f) { f.resume_wrong_code = true; }, 1},
      {"wrong total", [](qmcsim::TransferFaults &f) { f.resume_wrong_total = true; }, 1},
      {"no last chunk", [](qmcsim::TransferFaults &f) { f.resume_no_last = true; }, 1},
      {"holds the total", [](qmcsim::TransferFaults &f) { f.resume_held_all = true; }, 1},
      {"short state", [](qmcsim::TransferFaults &f) { f.resume_short = true; }, 1},
      {"fourth loss", [](qmcsim::TransferFaults &f) { f.lose_chunks = {2, 2, 2, 2}; }, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    sim_.ClearLog();
    Propose(32, 1);
    qmcsim::TransferFaults f;
    f.lose_chunks = {2};
    c.set(f);
    sim_.Files().SetFaults(f);
    EXPECT_EQ(Down(209, Pattern(32 * 10), "X"), err::kTransferResume);
    EXPECT_EQ(Sent(148).size(), c.state_requests);
    // Nothing follows the refused resume.
    auto log = sim_.Log();
    ASSERT_FALSE(log.empty());
    // After the third resume, the lost chunk is the last request in the log. In every other case,
    // the last request is the refused state request.
    EXPECT_EQ(log.back().code, c.state_requests == 3 ? 209 : 148);
    EXPECT_EQ(Progress(), 0.0f);
    // The faults are reset before the next case sets its own.
    sim_.Files().SetFaults({});
  }
}

TEST_F(XferDownload, StatusMidTransferEndsIt) {
  Propose(32, 1);
  // A status fault of 2001 on the first 209 request ends the download with that status.
  sim_.Faults().Add(qmcsim::Fault{qmcsim::FaultKind::kStatus, 1, 72, 209, 0, 2001, {}});
  EXPECT_EQ(Down(209, Pattern(32 * 4), "S"), 2001);
  EXPECT_EQ(Sent(209).size(), 1u);  // the start request's reply carried it
  EXPECT_EQ(Progress(), 0.0f);
}

TEST_F(XferDownload, BadArgumentsSendNothing) {
  // A name of 1025 characters is too long.
  const std::string long_name(1025, 'n');
  const Bytes data{1};
  EXPECT_EQ(On([&](ConnRecord &r) { return quelvo::Xfer_DownMem(r, 134, 0, nullptr, 1, "A"); }), err::kArgument);
  EXPECT_EQ(On([&](ConnRecord &r) { return quelvo::Xfer_DownMem(r, 134, 0, data.data(), 0, "A"); }), err::kArgument);
  EXPECT_EQ(On([&](ConnRecord &r) { return quelvo::Xfer_DownArchive(r, 110, nullptr, 5, nullptr); }), err::kArgument);
  EXPECT_EQ(On([&](ConnRecord &r) { return quelvo::Xfer_DownMem(r, 134, 0, data.data(), 1, long_name.c_str()); }),
            err::kFileNameTooLong);
  EXPECT_EQ(On([&](ConnRecord &r) { return quelvo::Xfer_DownFile(r, 134, "/nonexistent/x.bas", "A"); }),
            err::kFileNotExist);
  // None of these failures put a request on the wire.
  EXPECT_EQ(Sent(134).size() + Sent(110).size(), 0u);
}

}  // namespace
}  // namespace xfertest
