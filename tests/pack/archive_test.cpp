// Program archives: layout and sizes checked byte by byte against the
// format, both cipher flags, passwords, the reader, the preparation for RAM
// runs and the failures that must leave nothing behind.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "pack/archive.h"
#include "pack/hashes.h"
#include "pack/picture.h"
#include "pack/project.h"
#include "pack/qlib.h"
#include "pack_fixtures.h"
#include "picture_fixtures.h"

namespace {

using namespace packtest;
namespace err = quelvo::err;

// The archive as the builder made it, deciphered or transformed back by hand.
Bytes Plain(const quelvo::ByteVec &archive) {
  // The enciphered form comes in whole 32-byte blocks, but a reflected archive can be a multiple
  // of 32 too (the empty project gives 96 bytes with either flag). So the deciphered copy is kept
  // only when the QAR magic and its zero byte appear.
  Bytes b(archive.begin(), archive.end());
  if (b.size() % 32 == 0) {
    Bytes d = b;
    DecipherAll(d);
    if (d[0] == 'Q' && d[1] == 'A' && d[2] == 'R' && d[3] == 0) return d;
  }
  quelvo::Bytes_ReflectDecode(b.data(), b.size());
  return b;
}

// Builds from the files in dir and checks the builder's return code. The vector is returned even
// when that code is a failure.
quelvo::ByteVec Build(const Bytes &image, const TempDir &dir, uint8_t flag, const char *password = nullptr,
                      uint32_t value = 0, int32_t want = 0) {
  quelvo::ByteVec out;
  EXPECT_EQ(quelvo::Qar_BuildEx(image.data(), dir.Path().c_str(), &out, password, flag, value), want);
  return out;
}

TEST(Archive, EmptyProjectIsHeaderAndImage) {
  TempDir dir;
  Bytes image = ProjectHeader(0);
  image[24] = 0x77;  // cleared in the archive's copy
  for (uint8_t flag : {0, 1}) {
    quelvo::ByteVec archive = Build(image, dir, flag, nullptr, 0xA1B2C3D4);
    // 32 header bytes plus the 64-byte image, with nothing after it, for either flag. 96 is
    // already a whole number of blocks, so enciphering adds no padding.
    ASSERT_EQ(archive.size(), 96u);
    Bytes p = Plain(archive);
    // Header layout: magic at 0, total size at 4, cipher flag at 8, password flag at 9, a 16-bit 1
    // at 10, the caller's value at 12, and 16 bytes at 16 that stay zero without a password.
    Bytes want = {'Q', 'A', 'R', 0};
    Le32(want, 96);
    want.push_back(flag);
    want.push_back(0);
    Le16(want, 1);
    Le32(want, 0xA1B2C3D4);
    Zeros(want, 16);
    Bytes copy = image;
    copy[24] = 0;
    want.insert(want.end(), copy.begin(), copy.end());
    EXPECT_EQ(p, want) << "flag " << int(flag);
  }
}

TEST(Archive, StoredLengthsAndBodyOffsets) {
  TempDir dir;
  // Bodies of 5, 8, 12 (before a type 15 entry), 16 (before a type 15 entry), 3.
  const std::pair<std::string, size_t> files[] = {
      {"a.dat", 5}, {"b.dat", 8}, {"c.dat", 12}, {"d.dll", 3}, {"e.dat", 16}, {"f.dll", 3}};
  Bytes image = ProjectHeader(6);
  for (const auto &[name, size] : files) {
    Bytes body(size);
    for (size_t i = 0; i < size; ++i) body[i] = uint8_t(0x41 + i + name[0]);
    WriteBytes(dir.Path(name), body);
    AddEntry(image, name, name.back() == 'l' ? 15 : 0xFF);
  }
  // Each body plus its ending zero, rounded up to 4 bytes, or to 16 before a type 15 entry. For
  // example, a.dat gives 5+1=6, stored as 8; b.dat gives 9, stored as 12; e.dat gives 17, stored
  // as 32 rather than 20.
  const uint32_t stored[] = {8, 12, 16, 4, 32, 4};
  for (uint8_t flag : {0, 1}) {
    quelvo::ByteVec archive = Build(image, dir, flag);
    Bytes p = Plain(archive);
    // Bodies follow the 32-byte header, the 64-byte image header and six 36-byte entries: 96 + 216
    // = 312.
    size_t at = 96 + 36 * 6;
    for (size_t i = 0; i < 6; ++i) {
      const uint8_t *entry = &p[96 + 36 * i];
      EXPECT_EQ(At32(entry + 28), stored[i]) << files[i].first;
      const Bytes body = ReadBytes(dir.Path(files[i].first));
      EXPECT_EQ(Bytes(&p[at], &p[at] + body.size()), body);
      EXPECT_EQ(p[at + body.size()], 0) << "a zero byte ends every body";
      // Byte 32 of each entry holds Str_Hash5 of the raw body for these untransformed types.
      EXPECT_EQ(At32(entry + 32), quelvo::Str_Hash5(body.data(), body.size()));
      at += stored[i];
    }
    // Only the enciphered form is padded to whole blocks. The stored lengths add up to 76, so 312
    // + 76 = 388 bytes plain and 416 enciphered.
    const size_t total = flag ? (at + 31) / 32 * 32 : at;
    EXPECT_EQ(archive.size(), total);
    EXPECT_EQ(At32(&p[4]), total);
  }
}

TEST(Archive, Passwords) {
  TempDir dir;
  const Bytes image = ProjectHeader(0);
  uint8_t digest[16];
  // The expected digest is taken over the upper-case text, and all three spellings must produce
  // it, so letter case in a password makes no difference.
  ASSERT_EQ(quelvo::Md5_OfString("OPEN SESAME 1", digest), 0);
  for (const char *pw : {"open sesame 1", "Open Sesame 1", "OPEN SESAME 1"}) {
    Bytes p = Plain(Build(image, dir, 1, pw));
    // Byte 9 is the password flag, and bytes 16 to 31 hold the digest.
    EXPECT_EQ(p[9], 1);
    EXPECT_EQ(Bytes(&p[16], &p[32]), Bytes(digest, digest + 16)) << pw;
  }
  // An empty password counts as none: flag 0 and a zero digest field.
  for (const char *pw : {"", static_cast<const char *>(nullptr)}) {
    Bytes p = Plain(Build(image, dir, 0, pw));
    EXPECT_EQ(p[9], 0);
    EXPECT_EQ(Bytes(&p[16], &p[32]), Bytes(16, 0));
  }
}

TEST(Archive, BothFormsOnTheWire) {
  TempDir dir;
  WriteBytes(dir.Path("a.dat"), Bytes(50, 0x33));
  Bytes image = ProjectHeader(1);
  AddEntry(image, "a.dat", 0xFF);
  quelvo::ByteVec enciphered = Build(image, dir, 1);
  EXPECT_EQ(enciphered.size() % 32, 0u);
  Bytes first(enciphered.begin(), enciphered.begin() + 32);
  // The first block alone deciphers to the magic and the full size, so the header can be read
  // without the rest.
  quelvo::Qsecure_DecryptBlock(first.data());
  EXPECT_EQ(std::string(first.begin(), first.begin() + 4), std::string("QAR", 4));
  EXPECT_EQ(At32(&first[4]), enciphered.size());
  EXPECT_TRUE(quelvo::Qar_CheckHeader(enciphered.data(), enciphered.size()));
  // Fewer than 32 bytes is not a whole block and is refused.
  EXPECT_FALSE(quelvo::Qar_CheckHeader(enciphered.data(), 31));

  quelvo::ByteVec reflected = Build(image, dir, 0);
  EXPECT_FALSE(quelvo::Qar_CheckHeader(reflected.data(), reflected.size()));
  Bytes again(reflected.begin(), reflected.end());
  quelvo::Bytes_ReflectEncode(again.data(), again.size());
  EXPECT_EQ(std::string(again.begin(), again.begin() + 4), std::string("QAR", 4));
  EXPECT_EQ(again[8], 0);

  // Prepared for a RAM run: the transformed form of the enciphered archive.
  quelvo::ByteVec prepared = enciphered;
  // Converts in place from the given size, with the buffer's capacity as the third argument. The
  // result is the reflected form of the plain archive.
  ASSERT_EQ(quelvo::Qar_PrepareDown(prepared.data(), prepared.size(), prepared.size()), 0);
  Bytes back(prepared.begin(), prepared.end());
  quelvo::Bytes_ReflectDecode(back.data(), back.size());
  EXPECT_EQ(back, Plain(enciphered));
  EXPECT_EQ(back[8], 1) << "the header keeps its cipher flag";

  quelvo::ByteVec odd(64, 0);
  // Sixty-four zero bytes are not an archive at either length, and 31 is also below one block.
  EXPECT_EQ(quelvo::Qar_PrepareDown(odd.data(), 33, 64), err::kFile) << "not an archive";
  EXPECT_EQ(quelvo::Qar_PrepareDown(odd.data(), 31, 64), err::kFile);
  // size - 1 would round up to size, one byte more than the buffer allows.
  EXPECT_EQ(quelvo::Qar_PrepareDown(enciphered.data(), enciphered.size() - 1, enciphered.size() - 1),
            err::kArgument)
      << "the rounded size must fit the buffer";
}

// A project of every processing kind, built and read back.
TEST(Archive, ReaderRoundTrip) {
  TempDir dir;
  // Leading blanks, a trailing comment and CRLF endings, so normalising changes the stored body.
  const std::string text = "  PRINT \"x\"   ' show\r\nEND\r\n";
  WriteText(dir.Path("Main.bas"), text);
  WriteText(dir.Path("lib.bas"), "GLOBAL SUB s()\nEND SUB\n");
  ASSERT_EQ(quelvo::Qlib_Build(dir.Path("lib.bas").c_str(), dir.Path("lib.qlb").c_str()), 0);
  WriteBytes(dir.Path("prog.plc"), MakeQpc({"hdr"}, "LD X0\nOUT Y0"));
  ASSERT_EQ(quelvo::Qlib_BuildPlc(dir.Path("prog.plc").c_str(), dir.Path("plc.qlb").c_str()), 0);
  Bytes hmi = {1, 2, 3, 0x6D, 0xFF};
  WriteBytes(dir.Path("screen.hmi"), hmi);
  const uint8_t rgba[] = {200, 10, 20, 128, 1, 2, 3, 255};
  WriteBytes(dir.Path("icon.png"), MakePng(2, 1, PNG_FORMAT_RGBA, rgba));
  WriteBytes(dir.Path("raw.so"), Bytes(21, 0x5A));
  Bytes image = ProjectHeader(7, 1);
  // Only Main.bas gets autorun 1 in the fourth argument; every other entry gets 0xFF.
  for (const auto &[name, type] : std::vector<std::pair<std::string, uint8_t>>{
           {"Main.bas", 1}, {"lib.qlb", 2}, {"plc.qlb", 3}, {"prog.plc", 4}, {"screen.hmi", 5},
           {"icon.png", 20}, {"raw.so", 14}})
    AddEntry(image, name, type, uint8_t(type == 1 ? 1 : 0xFF));

  quelvo::ByteVec body;
  uint32_t length = 0, hash = 0;
  std::vector<Bytes> want(7);
  std::string norm = text;
  norm.resize(quelvo::Text_Normalise(&norm[0], norm.size()));
  want[0] = Bytes(norm.begin(), norm.end());
  // Library entries are expected to hold the body Qlib_Read returns, cut to the length it reports.
  for (int i : {1, 2}) {
    ASSERT_EQ(quelvo::Qlib_Read(dir.Path(i == 1 ? "lib.qlb" : "plc.qlb").c_str(), &body, &length, &hash), 0);
    want[size_t(i)] = Bytes(body.begin(), body.begin() + length);
  }
  // The PLC entry keeps only the program text, without the header lines given to MakeQpc.
  want[3] = Bytes{'L', 'D', ' ', 'X', '0', '\n', 'O', 'U', 'T', ' ', 'Y', '0'};
  // Each HMI byte b becomes 0x6D - b modulo 256: 1 gives 0x6C, 0x6D gives 0, and 0xFF gives 0x6E.
  want[4] = Bytes{0x6C, 0x6B, 0x6A, 0x00, 0x6E};
  ASSERT_EQ(quelvo::Pic_FromImageFile(dir.Path("icon.png").c_str(), 1, &body, &length), 0);
  want[5] = Bytes(body.begin(), body.begin() + length);
  want[6] = Bytes(21, 0x5A);

  for (uint8_t flag : {0, 1}) {
    SCOPED_TRACE(int(flag));
    quelvo::ByteVec archive = Build(image, dir, flag, "pw", 42);
    quelvo::QarContents c;
    ASSERT_EQ(quelvo::Qar_Read(archive.data(), archive.size(), &c), 0);
    EXPECT_EQ(c.cipherFlag, flag);
    EXPECT_EQ(c.passwordFlag, 1);
    EXPECT_EQ(c.value, 42u);
    EXPECT_EQ(c.version, 1);
    ASSERT_EQ(c.files.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
      const auto &f = c.files[i];
      EXPECT_EQ(Bytes(c.Body(f), c.Body(f) + want[i].size()), want[i]) << f.name;
      EXPECT_EQ(c.Body(f)[want[i].size()], 0) << f.name;
    }
    // The type 1 hash is taken over the text as written, before normalising. The PLC entry is
    // hashed over its stored text.
    EXPECT_EQ(c.files[0].hash, quelvo::Program_TextHash(text.data(), text.size()));
    EXPECT_EQ(c.files[0].autorun, 1);
    EXPECT_EQ(c.files[3].hash, quelvo::Str_Hash5(want[3].data(), want[3].size()));
    EXPECT_EQ(c.files[5].stored % 16, 0u) << "the body before a type 14 entry ends on a 16-byte step";

    // A changed body byte, a cut archive and a wrong size field are all caught.
    Bytes p = Plain(archive);
    // Flipping one bit of raw.so's body and putting the plain copy back into reflected form must
    // make the reader refuse it.
    p[c.files[6].offset + 3] ^= 1;
    quelvo::QarContents bad;
    quelvo::Bytes_ReflectEncode(p.data(), p.size());
    EXPECT_EQ(quelvo::Qar_Read(p.data(), p.size(), &bad), err::kFile);
    // Dropping the last 32 bytes leaves a size field that the data no longer matches.
    EXPECT_EQ(quelvo::Qar_Read(archive.data(), archive.size() - 32, &bad), err::kFile);
  }

  // A file count whose entries run past the end is refused before any name is read.
  Bytes small = Plain(Build(ProjectHeader(0), dir, 0));
  for (uint16_t count : {1, 1000, 1001}) {
    Bytes claims = small;
    // Byte 44 is byte 12 of the image after the 32-byte header, which is the file count. The
    // zero-file archive has no room for even one 36-byte entry.
    claims[44] = uint8_t(count), claims[45] = uint8_t(count >> 8);
    quelvo::Bytes_ReflectEncode(claims.data(), claims.size());
    quelvo::QarContents bad;
    // Counts over 1000 get a length error. Up to 1000, the entries simply run past the end and get
    // the file error.
    EXPECT_EQ(quelvo::Qar_Read(claims.data(), claims.size(), &bad), count > 1000 ? err::kFileLength : err::kFile);
  }

  // The image filled without an archive carries the same lengths and hashes.
  Bytes filled = image;
  // Fills lengths and hashes into the image from the folder's files without building an archive.
  ASSERT_EQ(quelvo::Qpj_BuildImageMem(dir.Path().c_str(), filled.data()), 0);
  quelvo::QarContents c;
  quelvo::ByteVec archive = Build(image, dir, 0);
  ASSERT_EQ(quelvo::Qar_Read(archive.data(), archive.size(), &c), 0);
  // Byte 24 is cleared, as in the archive's copy, before comparing.
  filled[24] = 0;
  EXPECT_EQ(Bytes(c.Image(), c.Image() + filled.size()), filled);
}

TEST(Archive, FailuresLeaveNothing) {
  TempDir dir;
  WriteText(dir.Path("a.txt"), "x");
  WriteBytes(dir.Path("short.qlb"), Bytes(16, 0));
  WriteBytes(dir.Path("bad.plc"), MakeQpc({}, "P", 0));
  WriteText(dir.Path("p.png"), "not a picture");
  // Each case pairs a name and type with the expected code: content wrong for the type, a short
  // library, a missing or empty name, and a PLC file with a bad header.
  const std::tuple<std::string, uint8_t, int32_t> cases[] = {
      {"a.txt", 1, err::kFile},          {"short.qlb", 2, err::kQlbFile}, {"missing.dat", 0xFF, err::kFileNotExist},
      {"", 0xFF, err::kFileNotExist},    {"bad.plc", 4, err::kProgramHeader}, {"a.txt", 21, err::kFile},
      {"p.png", 21, err::kFile},
  };
  for (const auto &[name, type, rc] : cases) {
    SCOPED_TRACE(name);
    Bytes image = ProjectHeader(1);
    AddEntry(image, name, type);
    // Starts with one byte, so an unchanged vector shows the failure wrote nothing to it.
    quelvo::ByteVec out = {9};
    EXPECT_EQ(quelvo::Qar_BuildEx(image.data(), dir.Path().c_str(), &out, nullptr, 1, 0), rc);
    EXPECT_EQ(out, quelvo::ByteVec{9});
    EXPECT_EQ(quelvo::Qar_WriteFileEx(image.data(), dir.Path().c_str(), dir.Path("out.qar").c_str(), nullptr, 0),
              rc);
    EXPECT_FALSE(Exists(dir.Path("out.qar")));
  }
  Bytes not_project = ProjectHeader(0);
  // Breaking the magic is enough for the image to be refused as a project; a null image is an
  // argument error.
  not_project[1] = 'X';
  quelvo::ByteVec out;
  EXPECT_EQ(quelvo::Qar_BuildEx(not_project.data(), "", &out, nullptr, 0, 0), err::kFile);
  EXPECT_EQ(quelvo::Qar_BuildEx(nullptr, "", &out, nullptr, 0, 0), err::kArgument);
}

TEST(Archive, FromABinaryProjectFileToAnArchiveFile) {
  TempDir dir;
  WriteText(dir.Path("m.bas"), "A=1\n");
  Bytes image = ProjectHeader(1);
  // The entry names M.BAS while the file on disk is m.bas. The build still succeeds, and the
  // archive keeps the name as written.
  AddEntry(image, "M.BAS", 1);
  WriteBytes(dir.Path("p.qpj"), image);
  ASSERT_EQ(quelvo::Qar_WriteFile(dir.Path("p.qpj").c_str(), dir.Path("p.qar").c_str(), "x", 5), 0);
  Bytes file = ReadBytes(dir.Path("p.qar"));
  quelvo::QarContents c;
  ASSERT_EQ(quelvo::Qar_Read(file.data(), file.size(), &c), 0);
  EXPECT_EQ(c.cipherFlag, 1);
  EXPECT_EQ(c.files.at(0).name, "M.BAS");
  // A missing output folder and a missing project both give the not-exist code, and the second
  // call leaves no archive behind.
  EXPECT_EQ(quelvo::Qar_WriteFile(dir.Path("p.qpj").c_str(), dir.Path("no/dir/p.qar").c_str(), "", 0),
            err::kFileNotExist);
  EXPECT_EQ(quelvo::Qar_WriteFile(dir.Path("none.qpj").c_str(), dir.Path("q.qar").c_str(), "", 0),
            err::kFileNotExist);
  EXPECT_FALSE(Exists(dir.Path("q.qar")));
}

}  // namespace
