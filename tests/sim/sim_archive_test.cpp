// The simulator's program store: archives checked on arrival, files kept
// under sanitised names, programs run by name or by their auto-run setting.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "archive_store.h"
#include "bytes.h"
#include "pack/byte_transforms.h"
#include "pack/hashes.h"
#include "pack/qsecure.h"

namespace {

using testsupport::Bytes;
using testsupport::Le16;
using testsupport::Le32;

// One file of a hand-made archive: its name fills a 26-byte entry field, type and autorun are
// single bytes, and data is the body.
struct HandFile {
  std::string name;
  uint8_t type, autorun;
  std::string data;
};

// An archive laid out by hand from the format: header, project header,
// entries, bodies (data, zero, padding to (L + 4) rounded down to 4).
Bytes HandArchive(const std::vector<HandFile> &files, bool encipher) {
  Bytes bodies, entries;
  for (const HandFile &f : files) {
    // Rounds size + 4 down to a multiple of 4, so at least one zero always follows the data: 8
    // bytes give 12, 3 give 4, and 4 give 8.
    const uint32_t stored = uint32_t((f.data.size() + 4) & ~size_t(3));
    // Each entry is 36 bytes: 26 name bytes, type, autorun, stored size and hash.
    Bytes e(26, 0);
    std::memcpy(e.data(), f.name.data(), f.name.size());
    e.push_back(f.type);
    e.push_back(f.autorun);
    Le32(e, stored);
    // The hash covers the data only, not the zero and padding after it.
    Le32(e, quelvo::Str_Hash5(f.data.data(), f.data.size()));
    entries.insert(entries.end(), e.begin(), e.end());
    bodies.insert(bodies.end(), f.data.begin(), f.data.end());
    bodies.resize(bodies.size() + (stored - f.data.size()), 0);
  }
  // For kFiles the size is 96 + 3 * 36 + (12 + 4 + 8) = 228. Enciphered, it is rounded up to 256,
  // the whole 32-byte blocks that the loop below works on.
  uint32_t size = uint32_t(96 + entries.size() + bodies.size());
  if (encipher) size = (size + 31) & ~31u;
  Bytes a = {'Q', 'A', 'R', 0};
  Le32(a, size);
  a.push_back(encipher ? 1 : 0);
  a.push_back(0);
  Le16(a, 1);
  Le32(a, 0);
  a.resize(32, 0);
  const uint8_t project[] = {'Q', 'P', 'J', 0, '1', '.', '0', 0};
  a.insert(a.end(), project, project + 8);
  a.resize(44, 0);
  // The file count sits as a 16-bit value at offset 44, inside the project header that begins at
  // 32.
  Le16(a, uint16_t(files.size()));
  a.resize(96, 0);
  a.insert(a.end(), entries.begin(), entries.end());
  a.insert(a.end(), bodies.begin(), bodies.end());
  a.resize(size, 0);
  // The whole image, headers included, is either enciphered in 32-byte blocks or run through
  // Bytes_ReflectEncode. The byte after the size marks which was done.
  if (encipher)
    for (size_t i = 0; i < a.size(); i += 32) quelvo::Qsecure_EncryptBlock(a.data() + i);
  else
    quelvo::Bytes_ReflectEncode(a.data(), a.size());
  return a;
}

// The second name carries separators and a parent reference so that sanitising is tested; its type
// and autorun are both 0xFF.
const std::vector<HandFile> kFiles = {
    {"main.bas", 1, 0, "PRINT 1\n"}, {"..\\up/evil", 0xFF, 0xFF, "xyz"}, {"task.bas", 1, 0xFF, "A=1\n"}};

TEST(SimArchive, AcceptsWhatEachCodeCarries) {
  const Bytes enciphered = HandArchive(kFiles, true), transformed = HandArchive(kFiles, false);
  // Code 110 takes both forms, while 100 and 102 take only the transformed one. An enciphered
  // archive cut by one block is refused, and so are 64 zero bytes.
  const std::tuple<uint16_t, Bytes, uint32_t> cases[] = {
      {110, enciphered, 0}, {110, transformed, 0}, {100, transformed, 0}, {102, transformed, 0},
      {102, enciphered, qmcsim::kStatusBadArchive}, {100, enciphered, qmcsim::kStatusBadArchive},
      {110, Bytes(enciphered.begin(), enciphered.end() - 32), qmcsim::kStatusBadArchive},
      {110, Bytes(64, 0), qmcsim::kStatusBadArchive},
  };
  for (const auto &[code, archive, status] : cases) {
    qmcsim::ArchiveStore store;
    EXPECT_EQ(store.Accept(code, archive), status) << code;
    // A refused archive keeps no files; an accepted one keeps all three.
    EXPECT_EQ(store.Files().size(), status ? 0u : 3u);
  }
  Bytes damaged = transformed;
  // Bodies start at offset 204, so this flips the third byte of main.bas.
  damaged[96 + 3 * 36 + 2] ^= 0x10;  // a body byte: the entry's hash no longer fits
  qmcsim::ArchiveStore store;
  EXPECT_EQ(store.Accept(102, damaged), qmcsim::kStatusBadArchive);
}

TEST(SimArchive, FilesUnderSanitisedNames) {
  char tmpl[] = "/tmp/qsim_store_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  {
    qmcsim::ArchiveStore store(dir);
    ASSERT_EQ(store.Accept(110, HandArchive(kFiles, true)), 0u);
    auto files = store.Files();
    ASSERT_EQ(files.size(), 3u);
    // Separators become '_' and a leading dot gets a '_' prefix, and the next check finds nothing
    // named up beside dir.
    EXPECT_EQ(files[1].name, "_.._up_evil");
    EXPECT_EQ(access((dir + "/_.._up_evil").c_str(), F_OK), 0);
    EXPECT_NE(access((dir + "/../up").c_str(), F_OK), 0);
    FILE *f = std::fopen((dir + "/main.bas").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    // The file on disk holds the whole stored body, which is 12 bytes.
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 12u);  // 8 bytes, a zero, padding to 12
    std::fclose(f);
    EXPECT_STREQ(buf, "PRINT 1\n");
    // Equals the 64 bytes from offset 32 to 96 plus three 36-byte entries.
    EXPECT_EQ(store.ProjectImage().size(), 64u + 3 * 36);
  }
  // The store's scope has closed before the directory is removed.
  std::system(("rm -rf '" + dir + "'").c_str());
  const std::pair<std::string, std::string> names[] = {
      {"a.bas", "a.bas"}, {"", "_"}, {"..", "_.."}, {"a:b*?|", "a_b___"}, {"\xb3\xcc.bas", "\xb3\xcc.bas"}};
  for (const auto &[in, out] : names) EXPECT_EQ(qmcsim::SanitiseName(in), out);
}

TEST(SimArchive, RunsByNameOrAutoRun) {
  qmcsim::ArchiveStore store;
  EXPECT_EQ(store.Run(""), qmcsim::kStatusNoProgram) << "nothing stored yet";
  // Code 102 starts main.bas on acceptance. Run with a name switches to that file, an unknown name
  // gets kStatusNoProgram, and an empty name starts main.bas again.
  ASSERT_EQ(store.Accept(102, HandArchive(kFiles, false)), 0u);
  EXPECT_EQ(store.Running(), std::vector<std::string>{"main.bas"}) << "a RAM run starts at once";
  EXPECT_EQ(store.Run("task.bas"), 0u);
  EXPECT_EQ(store.Running(), std::vector<std::string>{"task.bas"});
  EXPECT_EQ(store.Run("nothing.bas"), qmcsim::kStatusNoProgram);
  EXPECT_EQ(store.Run(""), 0u);
  EXPECT_EQ(store.Running(), std::vector<std::string>{"main.bas"});
}

}  // namespace
