// The file store and general file exports against the simulated controller.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "base/errors.h"
#include "quelvo.h"
#include "xfer_link.h"

namespace xfertest {
namespace {

namespace err = quelvo::err;

using FileStore = XferLinkTest;

TEST_F(FileStore, CheckDeleteAndRemoveAll) {
  sim_.Files().Put(134, "MAIN.BAS", Pattern(77));
  // Both outputs start at values no answer gives, so the test can tell which ones a call wrote: a
  // check of an absent file sets exists to 0 and leaves value as it was.
  uint8_t exists = 9;
  int32_t value = -5;
  ASSERT_EQ(QMC_Check3File(h_, "ABSENT", &exists, &value), 0);
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(value, -5);  // left alone
  ASSERT_EQ(QMC_Check3File(h_, "MAIN.BAS", &exists, &value), 0);
  EXPECT_EQ(exists, 1);
  // A present file reports 77 in value, which is the length of the Pattern(77) it was seeded with.
  EXPECT_EQ(value, 77);
  // The exists pointer is required, so passing null returns kArgument.
  EXPECT_EQ(QMC_Check3File(h_, "MAIN.BAS", nullptr, &value), err::kArgument);
  // The name goes without its zero byte.
  auto checks = Sent(130);
  ASSERT_FALSE(checks.empty());
  // Bytes 4 and 5 hold the request's sequence number, which differs from run to run, so they are
  // zeroed before the request is compared with fixed bytes.
  Bytes c = checks[0].bytes;
  c[4] = c[5] = 0;
  // The length of 12 is the 6 header bytes plus the 6 bytes of "ABSENT", with no terminator after
  // the name.
  EXPECT_EQ(c, (Bytes{12, 0, 130, 0, 0, 0, 'A', 'B', 'S', 'E', 'N', 'T'}));
  ASSERT_EQ(QMC_Delete3File(h_, "MAIN.BAS"), 0);
  EXPECT_FALSE(sim_.Files().Get(134, "MAIN.BAS"));
  // A file put in the store after the delete shows that RemoveAll empties the whole store, not
  // just one named file.
  sim_.Files().Put(134, "X", {1});
  ASSERT_EQ(QMC_RemoveAll3Files(h_), 0);
  EXPECT_TRUE(sim_.Files().List(134).empty());
}

// The names of a check or a delete travel as the request's whole data: at
// least one byte, at most 2044, and no more than one request of the link
// carries (992 data bytes on Ethernet). A refused name is not sent.
TEST_F(FileStore, CheckAndDeleteNamesWithinTheirBounds) {
  // Each entry pairs the request code that its export puts on the wire with a call taking only the
  // name. The check passes a null value pointer, and the cases below show that this is accepted.
  const std::pair<uint16_t, std::function<int32_t(const char *)>> exports[] = {
      {133, [&](const char *n) { return QMC_Delete3File(h_, n); }},
      {211, [&](const char *n) { return QMC_DeleteFile(h_, n); }},
      {130, [&](const char *n) {
         uint8_t exists = 0;
         return QMC_Check3File(h_, n, &exists, nullptr);
       }},
  };
  // Each case is a name length and the result it must give. Lengths from 1 to 992 fit a request,
  // and 992 goes out as 998 bytes. Lengths from 993 to 2044 are valid names but too long for the
  // link, giving kPacketTooLong. Length 0 and lengths past 2044 give kArgument.
  const std::pair<size_t, int32_t> cases[] = {
      {0, err::kArgument}, {1, 0}, {992, 0}, {993, err::kPacketTooLong}, {2036, err::kPacketTooLong},
      {2042, err::kPacketTooLong}, {2044, err::kPacketTooLong}, {2045, err::kArgument}, {100000, err::kArgument},
  };
  for (const auto &[code, call] : exports) {
    for (const auto &[length, rc] : cases) {
      SCOPED_TRACE("code " + std::to_string(code) + ", " + std::to_string(length) + " bytes");
      // The count taken before the call lets each case check only what its own call sent.
      const size_t before = Sent(code).size();
      EXPECT_EQ(call(std::string(length, 'n').c_str()), rc);
      Sync();
      const auto sent = Sent(code);
      // A success sends exactly one request, and a refusal sends none.
      ASSERT_EQ(sent.size(), before + (rc == 0 ? 1 : 0));
      if (rc == 0) {
        // The request is 6 header bytes plus the name, again with no zero byte.
        EXPECT_EQ(sent.back().bytes.size(), 6 + length);
      }
    }
    // A null name is refused in the same way as an empty one.
    EXPECT_EQ(call(nullptr), err::kArgument);
  }
}

// A transfer of a store's file without a name (null or empty) is refused
// before its start request goes out.
TEST_F(FileStore, TransfersOfUnnamedFilesAreNotSent) {
  sim_.Files().Put(134, "F", Pattern(10));  // what the uploads of "F" read
  sim_.Files().Put(209, "F", Pattern(10));
  const Bytes data = Pattern(10);
  // The process id in the temporary file's name keeps parallel test runs from sharing one file.
  const std::string pc_path = std::string(::testing::TempDir()) + "unnamed" + std::to_string(::getpid());
  // The 10 bytes written here are what the downloads from a PC file send.
  std::ofstream(pc_path, std::ios::binary).write(reinterpret_cast<const char *>(data.data()), 10);
  Bytes buf(100);
  uint32_t len = 0;
  // Codes repeat in this table because the file form and the memory form of each transfer go out
  // under the same request code.
  const std::pair<uint16_t, std::function<int32_t(const char *)>> exports[] = {
      {134, [&](const char *n) { return QMC_Down3File(h_, pc_path.c_str(), n); }},
      {134, [&](const char *n) { return QMC_DownMem3File(h_, data.data(), 10, n); }},
      {136, [&](const char *n) { return QMC_Down3FileRam(h_, pc_path.c_str(), n, 1); }},
      {136, [&](const char *n) { return QMC_DownMem3FileRam(h_, data.data(), 10, n, 1); }},
      {135, [&](const char *n) { return QMC_Up3File(h_, pc_path.c_str(), n); }},
      {135, [&](const char *n) { return QMC_Up3FileToMem(h_, buf.data(), 100, n, &len); }},
      {209, [&](const char *n) { return QMC_DownFile(h_, pc_path.c_str(), n); }},
      {209, [&](const char *n) { return QMC_DownMemFile(h_, data.data(), 10, n); }},
      {210, [&](const char *n) { return QMC_UpFile(h_, pc_path.c_str(), n); }},
      {210, [&](const char *n) { return QMC_UpFileToMem(h_, buf.data(), 100, n, &len); }},
  };
  for (const auto &[code, call] : exports) {
    SCOPED_TRACE("code " + std::to_string(code));
    const size_t before = Sent(code).size();
    // The empty name and the null name must both be turned away before any request is sent. The
    // size check below confirms that nothing went out.
    EXPECT_EQ(call(""), err::kArgument);
    EXPECT_EQ(call(nullptr), err::kArgument);
    Sync();
    EXPECT_EQ(Sent(code).size(), before);
    // This call uses the same arguments with a real name, so its success shows that the earlier
    // refusals came from the name alone.
    EXPECT_EQ(call("F"), 0);  // a name is all it lacked
  }
  std::remove(pc_path.c_str());
}

TEST_F(FileStore, RamFileNameCarriesTheRunNumber) {
  const Bytes data = Pattern(40);
  ASSERT_EQ(QMC_DownMem3FileRam(h_, data.data(), 40, "A", 2), 0);
  // The literal is split after \x13 because a hex escape would otherwise also swallow the
  // following '2'. The stored name is the name, that byte, then the run number as text.
  EXPECT_EQ(sim_.Files().Get(136, std::string("A\x13" "2")), data);
  auto start = Sent(136).front().bytes;
  // The name starts at offset 14 of the start request, after the header, the chunk number, the
  // start argument and the total. It goes out with its zero byte.
  EXPECT_EQ(Bytes(start.begin() + 14, start.end()), (Bytes{'A', 0x13, '2', 0}));
  const std::string long_name(128, 'r');
  // A 128-byte name is refused with kFileNameTooLong before anything is downloaded.
  EXPECT_EQ(QMC_DownMem3FileRam(h_, data.data(), 40, long_name.c_str(), 1), err::kFileNameTooLong);
  ASSERT_EQ(QMC_Run3FileRam(h_, 3, 0x1234), 0);
  auto m = sim_.Files().MaintenanceState();
  // The run request carries both of its values through to the controller, and the simulator
  // records them in order.
  EXPECT_EQ(m.run_values, (std::vector<uint32_t>{3, 0x1234}));
  int32_t space = 0;
  ASSERT_EQ(QMC_3FileRamGetRemainSpace(h_, 0, &space), 0);
  // The remaining space is 65536 less the 40 bytes downloaded above.
  EXPECT_EQ(space, 65536 - 40);
}

TEST_F(FileStore, FlashBlocksOfFloats) {
  const float six[6] = {1.5f, -2.0f, 3.25f, 0.0f, 1e10f, -7.0f};
  ASSERT_EQ(QMC_FlashWritef(h_, 300, 6, six), 0);
  auto block = sim_.Files().Get(140, "300");
  ASSERT_TRUE(block);
  // Six floats take 24 bytes, at 4 bytes each.
  EXPECT_EQ(block->size(), 24u);
  // The buffer holds 10 floats, but read reports only the 6 that the block holds.
  float got[10] = {};
  int32_t read = 0;
  ASSERT_EQ(QMC_FlashReadf(h_, 300, 10, got, &read), 0);
  EXPECT_EQ(read, 6);
  // The floats are compared bit for bit, so 0.0f and 1e10f must arrive unchanged.
  EXPECT_EQ(std::memcmp(got, six, sizeof six), 0);
  struct Bad {
    int32_t block, count;
  } bad[] = {{-1, 1}, {65536, 1}, {0, 0}, {0, -3}};
  for (const Bad &b : bad) EXPECT_EQ(QMC_FlashWritef(h_, b.block, b.count, six), err::kArgument) << b.block;
  EXPECT_EQ(QMC_FlashReadf(h_, 0, 0, got, &read), err::kArgument);
}

TEST_F(FileStore, GeneralFilesRoundTripAndEnumerate) {
  const Bytes a = Pattern(3000, 3);
  // At 3000 bytes, this file spans more than one chunk of the link.
  ASSERT_EQ(QMC_DownMemFile(h_, a.data(), static_cast<uint32_t>(a.size()), "DATA.BIN"), 0);
  sim_.Files().Put(209, "Z.TXT", {'z'});
  // The buffer is larger than the file, and len reports how much of it was filled, so the buffer
  // is resized to that length.
  Bytes back(5000);
  uint32_t len = 0;
  ASSERT_EQ(QMC_UpFileToMem(h_, back.data(), static_cast<uint32_t>(back.size()), "DATA.BIN", &len), 0);
  back.resize(len);
  EXPECT_EQ(back, a);
  char name[QMC_TEXT_OUT_MAX];
  int32_t value = 0;
  std::vector<std::string> names;
  ASSERT_EQ(QMC_FindFirstFile(h_, name, &value), 0);
  // An empty name ends the enumeration. The cap of 5 names makes an enumeration that never ends
  // fail the test instead of hanging it.
  while (name[0] && names.size() < 5) {
    names.push_back(name);
    ASSERT_EQ(QMC_FindNextFile(h_, name, &value), 0);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"DATA.BIN", "Z.TXT"}));
  ASSERT_EQ(QMC_DeleteFile(h_, "Z.TXT"), 0);
  EXPECT_FALSE(sim_.Files().Get(209, "Z.TXT"));
}

TEST_F(FileStore, ProgramStoreEnumerationWithCurrentEntry) {
  sim_.Files().Put(134, "ONE.BAS", Pattern(4));
  sim_.Files().Put(134, "TWO.BAS", Pattern(9));
  char name[QMC_TEXT_OUT_MAX];
  int32_t value = 0;
  ASSERT_EQ(QMC_FindFirst3File(h_, name, &value), 0);
  EXPECT_STREQ(name, "ONE.BAS");
  ASSERT_EQ(QMC_FindNext3File(h_, name, &value), 0);
  EXPECT_STREQ(name, "TWO.BAS");
  // The value reported with each entry is that file's length, here the 9 bytes of TWO.BAS.
  EXPECT_EQ(value, 9);
  // GetCur returns the entry that the last FindNext gave, without moving on.
  ASSERT_EQ(QMC_GetCur3File(h_, name, &value), 0);
  EXPECT_STREQ(name, "TWO.BAS");
  ASSERT_EQ(QMC_FindNext3File(h_, name, &value), 0);
  // Stepping past the last entry gives an empty name.
  EXPECT_STREQ(name, "");
}

TEST_F(FileStore, RamDownloadBeginPartsEnd) {
  Propose(100, 3);
  const std::string text(500, 'q');
  int32_t value = 0;
  ASSERT_EQ(QMC_3FileRamDownBegin(h_, 7, -2, "PRG", &value), 0);
  // The begin request reports 65536 in value.
  EXPECT_EQ(value, 65536);
  ASSERT_EQ(QMC_3FileRamDownPart(h_, 7, text.c_str(), 500, &value), 0);
  ASSERT_EQ(QMC_3FileRamDownEnd(h_, 7), 0);
  EXPECT_EQ(sim_.Files().Get(138, "PRG"), Bytes(text.begin(), text.end()));
  auto sent = Sent(138);
  ASSERT_GE(sent.size(), 3u);
  Bytes begin = sent.front().bytes, part = sent[1].bytes, end = sent.back().bytes;
  begin[4] = begin[5] = part[4] = part[5] = end[4] = end[5] = 0;
  // The begin request is 20 bytes. The program number 7 is a 16-bit field, and -2 is a
  // little-endian 32-bit field, written FE FF FF FF. These are followed by "PRG" and its zero
  // byte.
  EXPECT_EQ(begin, (Bytes{20, 0, 138, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0xFE, 0xFF, 0xFF, 0xFF, 'P', 'R', 'G', 0}));
  // The part's length is 0x0200, which is 512: 12 header bytes plus 500 text bytes. The part is
  // numbered 1, carries a count of 500 (F4 01), and gives the program number 7.
  EXPECT_EQ(Bytes(part.begin(), part.begin() + 12), (Bytes{0x00, 0x02, 138, 0, 0, 0, 1, 0, 0xF4, 0x01, 7, 0}));
  // The end request carries chunk number 0xFFFF and program number 7, with no data.
  EXPECT_EQ(end, (Bytes{12, 0, 138, 0, 0, 0, 0xFF, 0xFF, 0, 0, 7, 0}));
  // First part the link's 992 bytes would hold it all: 500 in one part.
  EXPECT_EQ(sent.size(), 3u);
}

TEST_F(FileStore, RamDownloadResumesAndCutsBinaryAtSegments) {
  Propose(64, 1);
  qmcsim::TransferFaults f;
  // Losing chunk 3 forces exactly one resume through the state request, code 148.
  f.lose_chunks = {3};
  sim_.Files().SetFaults(f);
  const Bytes data = Pattern(1200);
  // The value pointer is optional, and null is accepted.
  ASSERT_EQ(QMC_3FileRamDownBegin(h_, 5, 0, "BIN", nullptr), 0);
  // Segments of 40 bytes; parts after the first carry one (64 / 40).
  std::vector<uint32_t> offsets;
  // The offsets run 0, 40, and so on up to 1200, which is 31 bounds for 30 segments; the count
  // passed below is therefore size() - 1.
  for (uint32_t at = 0; at <= 1200; at += 40) offsets.push_back(at);
  ASSERT_EQ(QMC_3FileRamDownPart_Bin(h_, 5, static_cast<uint32_t>(offsets.size() - 1), offsets.data(), data.data(),
                                     nullptr),
            0);
  ASSERT_EQ(QMC_3FileRamDownEnd(h_, 5), 0);
  EXPECT_EQ(sim_.Files().Get(138, "BIN"), data);
  EXPECT_EQ(Sent(148).size(), 1u);
  const uint32_t decreasing[3] = {0, 50, 40};
  // Offsets that go down are refused with kArgument.
  EXPECT_EQ(QMC_3FileRamDownPart_Bin(h_, 5, 2, decreasing, data.data(), nullptr), err::kArgument);
  const uint32_t huge[2] = {0, 1100};
  // A single segment of 1100 bytes gives kUnknown.
  EXPECT_EQ(QMC_3FileRamDownPart_Bin(h_, 5, 1, huge, data.data(), nullptr), err::kUnknown);
}

TEST_F(FileStore, CommandPrefixIsBoundByTheReply) {
  uint8_t out[QMC_TEXT_OUT_MAX];
  uint32_t n = 0;
  ASSERT_EQ(QMC_ReadCmdBinPrefix(h_, "MOVE(100)", out, &n), 0);
  // The count is 9, the length of "MOVE(100)".
  EXPECT_EQ(n, 9u);
  EXPECT_STREQ(reinterpret_cast<char *>(out), "MOVE(100)");
  qmcsim::TransferFaults f;
  // With this fault, the reply states a count larger than the data it carries, and the call must
  // reject it with kReplyLength.
  f.prefix_count_past_data = true;
  sim_.Files().SetFaults(f);
  EXPECT_EQ(QMC_ReadCmdBinPrefix(h_, "BASE 1", out, &n), err::kReplyLength);
}

TEST_F(FileStore, LogUpload) {
  // The log lives in store 222 under an empty name.
  sim_.Files().Put(222, "", Pattern(1500, 9));
  Bytes buf(2000);
  uint32_t len = 0;
  ASSERT_EQ(QMC_UpLogToMem(h_, buf.data(), 2000, &len), 0);
  buf.resize(len);
  EXPECT_EQ(buf, Pattern(1500, 9));
  auto start = Sent(222).front().bytes;
  EXPECT_EQ(start.size(), 9u);  // no name: one zero byte
  Bytes small(100);
  // A 100-byte buffer cannot hold the 1500-byte log, so the upload returns kBufferTooSmall.
  EXPECT_EQ(QMC_UpLogToMem(h_, small.data(), 100, &len), err::kBufferTooSmall);
}

}  // namespace
}  // namespace xfertest
