// Firmware packages and boot maintenance against the simulated controller.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "base/errors.h"
#include "pack/qsecure.h"
#include "quelvo.h"
#include "xfer_link.h"

namespace xfertest {
namespace {

namespace err = quelvo::err;

// The simulator accepts this id as its own, and adding 1 to it makes a package foreign.
constexpr uint32_t kSimId = 0x5EC0AB17;

// The header is six little-endian words, padded with zeros to 32 bytes: the id, a zero, the type,
// the body length, the block count and the header area's length.
Bytes Header(uint32_t id, uint32_t type, uint32_t body, uint32_t count = 0, uint32_t area = 0) {
  Bytes h;
  Le32(h, id);
  Le32(h, 0);
  Le32(h, type);
  Le32(h, body);
  Le32(h, count);
  Le32(h, area);
  h.resize(32, 0);
  return h;
}

// For each block, the test keeps its data, the word its start request carries, and the name it is
// stored under.
struct Block {
  Bytes data;
  uint32_t word;
  std::string name;
};

// The clear multi-block body: headers (each `step` long, or as long as it
// needs), then the data in order.
Bytes BlockBody(const std::vector<Block> &blocks, uint32_t *area) {
  Bytes heads, datas;
  for (const Block &b : blocks) {
    uint32_t sum = 0;
    // The checksum is the plain 32-bit sum of the block's data bytes.
    for (uint8_t x : b.data) sum += x;
    Le32(heads, static_cast<uint32_t>(b.data.size()));
    // Each header's length is 16 fixed bytes plus the name and its terminator. For example, "boot"
    // gives 21.
    Le32(heads, static_cast<uint32_t>(16 + b.name.size() + 1));
    Le32(heads, b.word);
    Le32(heads, sum);
    heads.insert(heads.end(), b.name.begin(), b.name.end());
    heads.push_back(0);
    datas.insert(datas.end(), b.data.begin(), b.data.end());
  }
  *area = static_cast<uint32_t>(heads.size());
  heads.insert(heads.end(), datas.begin(), datas.end());
  return heads;
}

// Masked XORs every byte with one fixed mask, so masking twice gives back the original bytes.
Bytes Masked(Bytes b) {
  for (auto &x : b) x ^= 0xD6;
  return b;
}

class Firmware : public XferLinkTest {
 protected:
  // A counter and the process id make every path unique. Each path is recorded so TearDown can
  // delete it.
  std::string Write(const Bytes &bytes) {
    const std::string path = std::string(::testing::TempDir()) + "fw_" + std::to_string(::getpid()) + "_" +
                             std::to_string(files_++);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    paths_.push_back(path);
    return path;
  }
  void TearDown() override {
    // The files are removed before the base TearDown runs.
    for (auto &p : paths_) std::remove(p.c_str());
    XferLinkTest::TearDown();
  }
  Bytes Package(uint32_t type, const Bytes &body, uint32_t count = 0, uint32_t area = 0, uint32_t id = kSimId) {
    Bytes p = Header(id, type, static_cast<uint32_t>(body.size()), count, area);
    p.insert(p.end(), body.begin(), body.end());
    return p;
  }
  size_t DataRequests() const {
    // DataRequests counts the logged requests under each code that a package's data can be sent
    // with, so 0 means no data went out.
    return sim_.CountLog(72, 198) + sim_.CountLog(72, 200) + sim_.CountLog(72, 201) + sim_.CountLog(72, 421);
  }
  int files_ = 0;
  std::vector<std::string> paths_;
};

TEST_F(Firmware, PackageTypesChooseCodeArgumentAndBody) {
  // The two 32-byte blocks are enciphered in place, and the last 6 bytes stay clear.
  const Bytes clear = Pattern(70);  // two cipher blocks and a partial one
  Bytes ciphered = clear;
  quelvo::Qsecure_EncryptBlock(ciphered.data());
  quelvo::Qsecure_EncryptBlock(ciphered.data() + 32);
  Bytes reflected_clear = clear;
  for (auto &x : reflected_clear) x = static_cast<uint8_t>(0x6D - x);
  struct Case {
    uint32_t type;
    const Bytes *body;
    uint16_t code, argument;
  } cases[] = {
      {0, &clear, 200, 0},        {1234, &ciphered, 200, 0},  {1235, &clear, 201, 0},
      {3234, &ciphered, 421, 0},  {3300, &ciphered, 421, 66}, {68769, &ciphered, 421, 65535},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    // The store is cleared so that Get sees only this case's package.
    sim_.Files().ClearStore(c.code);
    ASSERT_EQ(QMC_DownFirmWare(h_, Write(Package(c.type, *c.body)).c_str()), 0);
    auto got = sim_.Files().Get(c.code, "");
    ASSERT_TRUE(got);
    // Deciphered bodies arrive reflected: reflecting again gives the clear
    // text (the partial last block was never enciphered).
    const Bytes &expect = c.body == &ciphered ? reflected_clear : clear;
    EXPECT_EQ(*got, expect);
    // The simulator records the start argument for each code, and the package's type chooses that
    // argument.
    EXPECT_EQ(sim_.Files().MaintenanceState().start_arguments[c.code], c.argument);
    // Progress returns to 0 once each download is over.
    EXPECT_EQ(Progress(), 0.0f);
  }
}

TEST_F(Firmware, UnknownTypesAndForeignPackagesAfterTheIdCheck) {
  struct Case {
    uint32_t type, id;
    int32_t rc;
  } cases[] = {{68770, kSimId, err::kFirmwareShort}, {2, kSimId, err::kFirmwareShort},
               {0, kSimId + 1, err::kFirmwareMismatch}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    sim_.ClearLog();
    EXPECT_EQ(QMC_DownFirmWare(h_, Write(Package(c.type, Pattern(40), 0, 0, c.id)).c_str()), c.rc);
    // Each bad package is still preceded by exactly one request with code 114, and the refusal
    // follows it.
    EXPECT_EQ(sim_.CountLog(72, 114), 1u);
    EXPECT_EQ(DataRequests(), 0u);
  }
}

TEST_F(Firmware, MultiBlockPackageGoesBlockByBlock) {
  uint32_t area = 0;
  // The blocks total 3000 + 10 + 500 = 3510 bytes of data.
  const std::vector<Block> blocks = {{Pattern(3000, 1), 0x11, "boot"}, {Pattern(10, 2), 0x22, "fpga"},
                                     {Pattern(500, 3), 0x33, "app"}};
  const Bytes body = BlockBody(blocks, &area);
  // Progress as the controller sees it with each packet: rising over the
  // whole package, then 0.
  std::vector<float> progress;
  // The observer samples progress at each 198 request, as the controller would see it.
  sim_.SetObserver([&](const qmcsim::CommandRequest &req) {
    if (req.code == 198) progress.push_back(Progress());
  });
  ASSERT_EQ(QMC_DownFirmWare(h_, Write(Package(2234, Masked(body), 3, area)).c_str()), 0);
  // The observer is cleared here because its lambda refers to the local progress vector, which
  // stops existing when the test ends.
  sim_.SetObserver({});
  ASSERT_GE(progress.size(), 8u);  // 3 starts, 4 + 1 + 1 chunks of at most 1024 bytes
  EXPECT_EQ(progress.front(), 0.0f);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // During the last block's only chunk, progress counts the 3010 bytes of the blocks before it.
  EXPECT_FLOAT_EQ(progress.back(), 3010.0f / 3510.0f);  // the last block's only chunk
  EXPECT_GE(std::set<float>(progress.begin(), progress.end()).size(), 5u);
  EXPECT_EQ(Progress(), 0.0f);
  auto m = sim_.Files().MaintenanceState();
  ASSERT_EQ(m.blocks.size(), 3u);
  // The last block's index is sent as -1, in place of the 2 that its position would give.
  const int32_t indexes[3] = {0, 1, -1};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(m.blocks[i].index, indexes[i]);
    EXPECT_EQ(m.blocks[i].word, blocks[i].word);
    EXPECT_EQ(m.blocks[i].name, blocks[i].name);
    EXPECT_EQ(sim_.Files().Get(198, blocks[i].name), blocks[i].data);
  }
  // The block start as on the wire: head, argument 0, index 0, word, length, name.
  Bytes start = Sent(198).front().bytes;
  start[4] = start[5] = 0;
  // The length of 31 is 26 fixed bytes plus "boot" and its zero byte. 0x11 is the block's word,
  // and B8 0B is 3000.
  Bytes expect{31, 0, 198, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0, 0, 0, 0xB8, 0x0B, 0, 0};
  for (char ch : std::string("boot")) expect.push_back(static_cast<uint8_t>(ch));
  expect.push_back(0);
  EXPECT_EQ(start, expect);
  EXPECT_EQ(Progress(), 0.0f);
}

TEST_F(Firmware, DamagedPackagesSendNothing) {
  uint32_t area = 0;
  const std::vector<Block> blocks = {{Pattern(64, 1), 1, "a"}, {Pattern(32, 2), 2, "b"}};
  const Bytes good = BlockBody(blocks, &area);
  struct Case {
    const char *what;
    std::function<void(Bytes &, uint32_t &, uint32_t &)> damage;
    int32_t rc;
  } cases[] = {
      {"sum", [&](Bytes &b, uint32_t &, uint32_t &) { b[area + 64 + 3] ^= 1; }, err::kFile},
      {"zero step", [](Bytes &b, uint32_t &, uint32_t &) { b[4] = 0; }, err::kFileLength},
      {"step outside", [](Bytes &b, uint32_t &, uint32_t &) { b[18 + 4] = 200; }, err::kFileLength},
      {"name unterminated", [](Bytes &b, uint32_t &, uint32_t &) { b[17] = 'x'; }, err::kFileNameTooLong},
      {"no blocks", [](Bytes &, uint32_t &count, uint32_t &) { count = 0; }, err::kFirmwareShort},
      {"data outside", [](Bytes &b, uint32_t &, uint32_t &) { b[1] = 0x10; }, err::kFileLength},
      {"lengths off", [](Bytes &b, uint32_t &, uint32_t &) { b.push_back(0); }, err::kFileLength},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    sim_.ClearLog();
    Bytes body = good;
    // The count and area are copied, so a damage function can change them for its own case only.
    uint32_t count = 2, a = area;
    c.damage(body, count, a);
    EXPECT_EQ(QMC_DownFirmWare(h_, Write(Package(2234, Masked(body), count, a)).c_str()), c.rc);
    EXPECT_EQ(DataRequests(), 0u);
  }
}

TEST_F(Firmware, CheckAsksTheControllerThenFallsBackToTheId) {
  const Bytes pkg = Package(0, Pattern(40));
  struct Case {
    uint32_t status, id;
    int32_t rc;
  } cases[] = {{0, kSimId, 0}, {3205, kSimId, 0}, {3205, kSimId + 1, err::kFirmwareMismatch}, {2044, kSimId, 2044}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.status);
    {
      // The simulator's lock is held while its maintenance state is set.
      std::lock_guard<std::mutex> lock(sim_.Files().Mutex());
      sim_.Files().MaintenanceLocked().check_status = c.status;
      sim_.Files().MaintenanceLocked().hard_id = c.id;
    }
    EXPECT_EQ(QMC_CheckFirmWare(h_, Write(pkg).c_str()), c.rc);
    // The controller receives exactly the package's 32-byte header.
    EXPECT_EQ(sim_.Files().MaintenanceState().checked_header, Bytes(pkg.begin(), pkg.begin() + 32));
  }
  Bytes truncated = pkg;
  truncated.pop_back();
  // A package one byte shorter than its header's body length gives kFirmwareShort, and so does one
  // shorter than a header.
  EXPECT_EQ(QMC_CheckFirmWare(h_, Write(truncated).c_str()), err::kFirmwareShort);
  EXPECT_EQ(QMC_CheckFirmWare(h_, Write(Bytes(31)).c_str()), err::kFirmwareShort);
  EXPECT_EQ(QMC_CheckFirmWare(h_, "/nonexistent/fw.bin"), err::kFileNotExist);
}

TEST_F(Firmware, MaintenanceRequests) {
  EXPECT_EQ(QMC_StartHardwareTest(h_), 0);
  EXPECT_EQ(QMC_JumpQbios(h_), 0);
  EXPECT_EQ(QMC_JumpApp(h_), 0);
  EXPECT_EQ(QMC_TempModBaud(h_, 115200), err::kArgument);  // not a serial link
  // TempModBaud adds no request to the record, so only the other three remain, in the order they
  // were called.
  EXPECT_EQ(sim_.Files().MaintenanceState().requests, (std::vector<uint16_t>{221, 224, 225}));
}

}  // namespace
}  // namespace xfertest
