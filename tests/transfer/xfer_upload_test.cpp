// Uploads and directory enumeration against the simulated controller.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "base/errors.h"
#include "xfer_link.h"

namespace xfertest {
namespace {

using quelvo::ConnRecord;
namespace err = quelvo::err;

// Adds two helpers to the loopback fixture: an upload into memory whose capacity is the whole
// buffer, and a per-process temporary path.
class XferUpload : public XferLinkTest {
 protected:
  int32_t UpMem(uint16_t code, Bytes &buffer, const char *name, uint32_t *len) {
    return On([&](ConnRecord &r) {
      return quelvo::Xfer_UpMem(r, code, buffer.data(), static_cast<uint32_t>(buffer.size()), name, len);
    });
  }
  // The process id ends the name, so test processes running at once never share a file.
  std::string TempPath(const char *leaf) { return std::string(::testing::TempDir()) + leaf + std::to_string(::getpid()); }
};

TEST_F(XferUpload, StartAndReadBytesAsOnTheWire) {
  sim_.Files().Put(209, "LOG.TXT", {9, 8, 7});
  Bytes buf(16, 0xEE);
  uint32_t len = 0;
  ASSERT_EQ(UpMem(210, buf, "LOG.TXT", &len), 0);
  EXPECT_EQ(len, 3u);
  // Only the three file bytes are written; the byte after them keeps its 0xEE fill.
  EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 4), (Bytes{9, 8, 7, 0xEE}));
  auto sent = Sent(210);
  ASSERT_EQ(sent.size(), 2u);
  Bytes start = sent[0].bytes, read = sent[1].bytes;
  // Bytes 4 and 5 are cleared in both copies, so the comparisons below ignore them.
  start[4] = start[5] = read[4] = read[5] = 0;
  // The start packet has a length of 16 (8 header bytes plus "LOG.TXT" and its terminating zero),
  // code 210, chunk number 0 at bytes 6–7, then the name.
  EXPECT_EQ(start, (Bytes{16, 0, 210, 0, 0, 0, 0, 0, 'L', 'O', 'G', '.', 'T', 'X', 'T', 0}));
  // The first read is a bare 8-byte packet asking for chunk 1.
  EXPECT_EQ(read, (Bytes{8, 0, 210, 0, 0, 0, 1, 0}));
}

TEST_F(XferUpload, BufferSizesAgainstTheControllersData) {
  const Bytes file = Pattern(2500);
  sim_.Files().Put(209, "F", file);
  struct Case {
    size_t buffer;
    int32_t rc;
    uint32_t length;
  } cases[] = {{1000, err::kBufferTooSmall, 1000}, {2499, err::kBufferTooSmall, 2499}, {2500, 0, 2500}, {4000, 0, 2500}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.buffer);
    sim_.ClearLog();
    Bytes buf(c.buffer);
    uint32_t len = 0;
    EXPECT_EQ(UpMem(210, buf, "F", &len), c.rc);
    EXPECT_EQ(len, c.length);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + len, file.begin()));
    auto sent = Sent(210);
    // A failed upload ends with a packet whose chunk number is 0xFFFF, which tells the controller
    // to stop. A successful one does not.
    const bool stopped = ChunkNumber(sent.back().bytes) == 0xFFFF;
    EXPECT_EQ(stopped, c.rc != 0);
    EXPECT_EQ(Progress(), 0.0f);
  }
}

TEST_F(XferUpload, FullBufferThenAnEmptyLastPieceIsSuccess) {
  // Pieces of 1000 from a 2000-byte file whose second piece lacks the flag.
  int reads = 0;
  // The start request (chunk 0) answers 0 and a size of 2000. Reads 1 and 2 each bring 1000 bytes,
  // filled with the read number, and no last flag. Read 3 brings no data but carries 0xFFFF.
  sim_.SetHandler(210, [&](const qmcsim::CommandRequest &req) {
    qmcsim::CommandReply r;
    const uint16_t n = static_cast<uint16_t>(req.args[0] | (req.args[1] << 8));
    if (n == 0) {
      qmcsim::PutLe32(r.data, 0);
      qmcsim::PutLe32(r.data, 2000);
      return r;
    }
    ++reads;
    // The buffer is already full after two reads, and the empty third piece with the flag still
    // counts as success.
    const bool empty = reads == 3;
    qmcsim::PutLe16(r.data, empty ? 0xFFFF : 0);
    qmcsim::PutLe16(r.data, empty ? 0 : 1000);
    if (!empty) r.data.resize(4 + 1000, static_cast<uint8_t>(reads));
    return r;
  });
  Bytes buf(2000);
  uint32_t len = 0;
  EXPECT_EQ(UpMem(210, buf, "F", &len), 0);
  EXPECT_EQ(len, 2000u);
  EXPECT_EQ(reads, 3);
}

TEST_F(XferUpload, CountPastTheDataIsAReplyLengthFault) {
  sim_.Files().Put(209, "F", Pattern(10));
  qmcsim::TransferFaults f;
  f.upload_count_past_data = true;
  sim_.Files().SetFaults(f);
  Bytes buf(100);
  uint32_t len = 0;
  EXPECT_EQ(UpMem(210, buf, "F", &len), err::kReplyLength);
}

TEST_F(XferUpload, EndlessEmptyPiecesEndWithTheLinksTimeOut) {
  // Every read answered with no data and no last flag.
  sim_.SetHandler(210, [](const qmcsim::CommandRequest &req) {
    qmcsim::CommandReply r;
    // Every read reply is a zero flag and a zero count. Only the start reply adds a size of 100,
    // so the upload never advances.
    const bool start = req.args[0] == 0 && req.args[1] == 0;
    qmcsim::PutLe32(r.data, 0);
    if (start) qmcsim::PutLe32(r.data, 100);
    return r;
  });
  On([](ConnRecord &r) {
    r.reply_timeout_ms.store(200);  // the bound this test is about
    return 0;
  });
  Bytes buf(100);
  uint32_t len = 0;
  EXPECT_EQ(UpMem(210, buf, "F", &len), err::kModbusTimeout);
  const std::string path = TempPath("xfer_endless");
  EXPECT_EQ(On([&](ConnRecord &r) { return quelvo::Xfer_UpFile(r, 210, path.c_str(), "F"); }), err::kModbusTimeout);
  // A failed upload to a file leaves no file behind.
  EXPECT_NE(::access(path.c_str(), F_OK), 0);  // no file for a failed upload
  auto sent = Sent(210);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(ChunkNumber(sent.back().bytes), 0xFFFF);  // the controller was told to stop
  EXPECT_EQ(Progress(), 0.0f);
}

TEST_F(XferUpload, ReportedSizeDisagreesWithTheData) {
  const Bytes file = Pattern(2500);
  sim_.Files().Put(209, "F", file);
  const std::string path = TempPath("xfer_size");
  struct Case {
    int32_t delta;
    int32_t rc;
  } cases[] = {{-1, err::kBufferTooSmall}, {-2000, err::kBufferTooSmall}, {0, 0}, {1, 0}, {5000, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.delta);
    // Removing the file first keeps one case's output from satisfying the next case's checks.
    std::remove(path.c_str());
    qmcsim::TransferFaults f;
    f.upload_size_delta = c.delta;
    sim_.Files().SetFaults(f);
    EXPECT_EQ(On([&](ConnRecord &r) { return quelvo::Xfer_UpFile(r, 210, path.c_str(), "F"); }), c.rc);
    std::ifstream in(path, std::ios::binary);
    if (c.rc == 0) {
      EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), file);  // what came, not what was reported
    } else {
      EXPECT_FALSE(in.is_open());
    }
    EXPECT_EQ(Progress(), 0.0f);
  }
  // Clearing the faults keeps later uploads in this fixture unaffected.
  sim_.Files().SetFaults({});
  std::remove(path.c_str());
}

TEST_F(XferUpload, FilesToThePc) {
  sim_.Files().Put(209, "EMPTY", {});
  sim_.Files().Put(209, "BIG", Pattern(3333));
  const std::string empty = TempPath("xfer_empty"), big = TempPath("xfer_big");
  ASSERT_EQ(On([&](ConnRecord &r) { return quelvo::Xfer_UpFile(r, 210, empty.c_str(), "EMPTY"); }), 0);
  ASSERT_EQ(On([&](ConnRecord &r) { return quelvo::Xfer_UpFile(r, 210, big.c_str(), "BIG"); }), 0);
  std::ifstream a(empty, std::ios::binary), b(big, std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(a), {}).size(), 0u);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(b), {}), Pattern(3333));
  // A PC path that cannot be created gives kFileNotExist.
  EXPECT_EQ(On([&](ConnRecord &r) { return quelvo::Xfer_UpFile(r, 210, "/nonexistent/dir/x", "BIG"); }),
            err::kFileNotExist);
  // A file missing on the controller returns the simulator's own status code as the result.
  EXPECT_EQ(On([&](ConnRecord &r) { return quelvo::Xfer_UpFile(r, 210, big.c_str(), "ABSENT"); }),
            static_cast<int32_t>(qmcsim::kStatusNoSuchFile));
  std::remove(empty.c_str());
  std::remove(big.c_str());
}

TEST_F(XferUpload, EnumerationToItsEnd) {
  sim_.Files().Put(209, "A.BAS", Pattern(5));
  sim_.Files().Put(209, "B.BAS", Pattern(70000));
  char text[QMC_TEXT_OUT_MAX];
  uint32_t value = 0;
  std::vector<std::pair<std::string, uint32_t>> seen;
  uint16_t arg = quelvo::kXferEnumFirst;
  // The first call uses kXferEnumFirst and every later one kXferEnumNext. An empty name ends the
  // listing, and five calls bound the loop.
  for (int i = 0; i < 5; ++i, arg = quelvo::kXferEnumNext) {
    ASSERT_EQ(On([&](ConnRecord &r) { return quelvo::Xfer_Enum(r, 208, arg, text, &value); }), 0);
    if (!text[0]) break;
    seen.emplace_back(text, value);
  }
  // 70000 only fits in the 32-bit value, so the size is not truncated to 16 bits.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, uint32_t>>{{"A.BAS", 5}, {"B.BAS", 70000}}));
  auto sent = Sent(208);
  // Three requests were sent: the first, a next for B.BAS, and a final next whose answer was
  // empty.
  ASSERT_EQ(sent.size(), 3u);
  Bytes first = sent[0].bytes, next = sent[1].bytes;
  first[4] = first[5] = next[4] = next[5] = 0;
  EXPECT_EQ(first, (Bytes{8, 0, 208, 0, 0, 0, 0, 0}));
  // The "next" request carries 0xFFFF where the first carries 0, at bytes 6–7.
  EXPECT_EQ(next, (Bytes{8, 0, 208, 0, 0, 0, 0xFF, 0xFF}));
}

}  // namespace
}  // namespace xfertest
