// Type codes, program text normalisation, QPC program files and controller
// library files (QLB/PLB) with their global definitions.
#include <gtest/gtest.h>

#include <random>

#include "base/errors.h"
#include "pack/file_types.h"
#include "pack/hashes.h"
#include "pack/qlib.h"
#include "pack_fixtures.h"

namespace {

using namespace packtest;
namespace err = quelvo::err;

// A library file laid out by hand: header, body, zeros to a multiple of 32,
// every block enciphered.
Bytes HandLibrary(const char *magic, const Bytes &body, uint32_t hash = 0) {
  // The header is 16 bytes: magic plus a zero, body length, hash, and a zero word. A 10-byte body
  // gives 26 bytes, padded by 6 to one 32-byte block.
  Bytes b;
  Append(b, magic);
  b.push_back(0);
  Le32(b, uint32_t(body.size()));
  Le32(b, hash);
  Le32(b, 0);
  b.insert(b.end(), body.begin(), body.end());
  Zeros(b, (32 - b.size() % 32) % 32);
  EncipherAll(b);
  return b;
}

// The code comes from the last extension of the name, in any case. A dot in a folder name does not
// count, and .png gets -1 even though Pic_IsPictureFile accepts it.
TEST(FileTypes, CodeByExtension) {
  const std::pair<const char *, int> cases[] = {
      {"a.bas", 1},      {"dir/MAIN.BAS", 1}, {"p.plc", 4},    {"h.Hmi", 5},   {"q.q3p", 6},
      {"n.nc", 7},       {"n.cnc", 7},        {"n.G", 7},      {"c.qfg", 13},  {"s.so", 14},
      {"d.DLL", 15},     {"o.o", 16},         {"m.qml", 19},   {"b.bmp", 21},  {"j.jpg", 22},
      {"j.jpe", 22},     {"x.JPEG", 22},      {"g.gif", 23},   {"f.qft", 40},  {"t.ttf", 41},
      {"p.png", -1},     {"noext", -1},       {"dir.d/file", -1}, {"a.basx", -1}, {"", -1},
  };
  for (const auto &[path, code] : cases) EXPECT_EQ(quelvo::QprojFileType(path), code) << path;
  EXPECT_EQ(quelvo::QprojFileType(nullptr), -1);
}

// For .qlb the type comes from the file header: PLB gives 3 and QLB gives 2. A file that cannot be
// read as a library, or does not exist, still gives 2.
TEST(FileTypes, LibraryTypeFromItsHeader) {
  TempDir dir;
  WriteBytes(dir.Path("plb.qlb"), HandLibrary("PLB", Bytes(40, 17)));
  WriteBytes(dir.Path("qlb.qlb"), HandLibrary("QLB", Bytes(10, 'a')));
  WriteBytes(dir.Path("bad.qlb"), Bytes(64, 0x55));
  EXPECT_EQ(quelvo::QprojFileType(dir.Path("plb.qlb").c_str()), 3);
  EXPECT_EQ(quelvo::QprojFileType(dir.Path("qlb.qlb").c_str()), 2);
  EXPECT_EQ(quelvo::QprojFileType(dir.Path("bad.qlb").c_str()), 2);
  EXPECT_EQ(quelvo::QprojFileType(dir.Path("missing.qlb").c_str()), 2);
}

TEST(FileTypes, ExtensionTests) {
  EXPECT_TRUE(quelvo::Path_HasExt("x.BAS", ".bas"));
  EXPECT_FALSE(quelvo::Path_HasExt(".bas", ".bas"));  // the extension must be shorter than the path
  EXPECT_FALSE(quelvo::Path_HasExt("x.bas.txt", ".bas"));
  for (const char *p : {"a.jpg", "a.BMP", "a.gif", "a.jpe", "a.png", "a.Jpeg"})
    EXPECT_TRUE(quelvo::Pic_IsPictureFile(p)) << p;
  for (const char *p : {"a.tif", "png", "a.pngx"}) EXPECT_FALSE(quelvo::Pic_IsPictureFile(p)) << p;
}

// Normalising works in place and returns the new length; when the text shrank, the byte at that
// length must be zero.
TEST(TextNormalise, Cases) {
  const std::pair<std::string, std::string> cases[] = {
      {"  A = 1   'comment\r\n", "A = 1 \n"},
      {"PRINT \"a  'b\"  x", "PRINT \"a  'b\"x"},  // quoted text kept whole; blanks after it go
      {"\t\tA\t\t B", "A\tB"},
      {"A\r\rB", "AB"},
      {"'only a comment\nB", "\nB"},
      {"\"open  \nA  B", "\"open  \nA B"},  // a line end closes an open quote
      {"", ""},
  };
  for (const auto &[in, want] : cases) {
    std::string text = in;
    size_t n = quelvo::Text_Normalise(&text[0], text.size());
    EXPECT_EQ(text.substr(0, n), want) << in;
    if (n < text.size()) {
      EXPECT_EQ(text[n], '\0');
    }
  }
  // A zero byte ends the text even when the given length is larger.
  char stop[] = "AB\0CD";
  EXPECT_EQ(quelvo::Text_Normalise(stop, 5), 2u);
}

// Random texts of up to 79 characters, with the blank weighted twice, come from a fixed seed so a
// failure repeats. Hashing the normalised text must give the raw text's hash, so normalising again
// changes nothing the hash can see.
TEST(TextNormalise, HashIsBlindToWhatNormalisingRemoves) {
  std::mt19937 rng(17);
  const char alphabet[] = {'A', 'b', '1', ' ', ' ', '"', '\'', '\n', '\r', '='};
  for (int round = 0; round < 500; ++round) {
    std::string text(rng() % 80, ' ');
    for (char &c : text) c = alphabet[rng() % sizeof alphabet];
    std::string norm = text;
    norm.resize(quelvo::Text_Normalise(&norm[0], norm.size()));
    ASSERT_EQ(quelvo::Program_TextHash(text.data(), text.size()),
              quelvo::Program_TextHash(norm.data(), norm.size()))
        << text;
  }
}

// Writes v into a reflected header field of a QPC file.
void PatchReflected32(Bytes &qpc, size_t offset, uint32_t v) {
  // Stores each little-endian byte b as 0x6D - b, the reflection MakeQpc applies from offset 32,
  // so the reader sees v.
  for (int i = 0; i < 4; ++i) qpc[offset + i] = uint8_t(0x6D - uint8_t(v >> (8 * i)));
}

// Four sections of 3, 0, 2 and 1 bytes are skipped. The program length is 7, the body holds 8
// bytes with a trailing zero, and the hash covers only the 7 program bytes.
TEST(Qpc, ReadsTheProgramSection) {
  TempDir dir;
  WriteBytes(dir.Path("a.plc"), MakeQpc({"abc", "", "xy", "z"}, "PROGRAM"));
  quelvo::ByteVec body;
  uint32_t length = 0, hash = 0;
  ASSERT_EQ(quelvo::Qpc_Read(dir.Path("a.plc").c_str(), &body, &length, &hash), 0);
  EXPECT_EQ(length, 7u);
  EXPECT_EQ(std::string(body.begin(), body.end()), std::string("PROGRAM", 8));
  EXPECT_EQ(hash, quelvo::Str_Hash5("PROGRAM", 7));
}

// The cases are: a file one byte short of the 68-byte header, a wrong magic, a zero in the 16-bit
// field at offset 26, and a program length of 2 where one byte follows. The last has section
// lengths whose 32-bit sum wraps, so 68 + 0xFFFFFFFF + 1 + 4 equals the 72-byte file size.
TEST(Qpc, Refusals) {
  Bytes good = MakeQpc({"abc"}, "P");
  Bytes short67 = MakeQpc({}, "");
  short67.resize(67);
  Bytes wrapped = MakeQpc({}, "WXYZ");  // 32-bit sum 68 + 0xFFFFFFFF + 1 wraps back to 68
  PatchReflected32(wrapped, 36, 0xFFFFFFFFu);
  PatchReflected32(wrapped, 40, 1);
  Bytes overrun = good;
  PatchReflected32(overrun, 52, 2);
  const std::pair<Bytes, int32_t> cases[] = {
      {short67, err::kFileLength},
      {MakeQpc({}, "P", 1, "QPX"), err::kFile},
      {MakeQpc({}, "P", 0), err::kProgramHeader},
      {overrun, err::kFile},
      {wrapped, err::kFile},
  };
  for (const auto &[bytes, code] : cases) {
    quelvo::ByteVec out;
    EXPECT_EQ(quelvo::Qpc_ReadBytes(bytes.data(), bytes.size(), &out, nullptr), code);
  }
  quelvo::ByteVec out;
  EXPECT_EQ(quelvo::Qpc_Read("/nonexistent/a.plc", &out, nullptr, nullptr), err::kFileNotExist);
}

// The source normalises to 31 bytes, so the file is 16 + 31 padded to 64. The header holds the
// normalised length but the hash of the raw source, which equals the normalised hash. The type
// query and the reader both report 48, the padded body.
TEST(Qlib, BasLibraryRoundTrip) {
  TempDir dir;
  const std::string src = "  GLOBAL SUB go()\r\n  x = 1   ' set\r\nEND SUB\r\n";
  const std::string norm = "GLOBAL SUB go()\nx = 1 \nEND SUB\n";
  WriteText(dir.Path("a.bas"), src);
  ASSERT_EQ(quelvo::Qlib_Build(dir.Path("a.bas").c_str(), dir.Path("a.qlb").c_str()), 0);

  Bytes file = ReadBytes(dir.Path("a.qlb"));
  ASSERT_EQ(file.size(), 64u);  // 16 + 31 rounded up to 32
  DecipherAll(file);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), std::string("QLB", 4));
  EXPECT_EQ(At32(&file[4]), norm.size());
  EXPECT_EQ(At32(&file[8]), quelvo::Program_TextHash(src.data(), src.size()));
  EXPECT_EQ(At32(&file[12]), 0u);
  EXPECT_EQ(std::string(file.begin() + 16, file.begin() + 16 + norm.size()), norm);

  uint32_t body_length = 0, hash = 0;
  int32_t type = 0;
  ASSERT_EQ(quelvo::Qlib_FileType(dir.Path("a.qlb").c_str(), &body_length, &hash, &type), 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(body_length, 48u);
  quelvo::ByteVec body;
  uint32_t length = 0, hash2 = 0;
  ASSERT_EQ(quelvo::Qlib_Read(dir.Path("a.qlb").c_str(), &body, &length, &hash2), 0);
  EXPECT_EQ(length, 48u);
  EXPECT_EQ(hash2, hash);
  ASSERT_EQ(body.size(), 49u);  // the terminating zero is not counted
  EXPECT_EQ(std::string(body.begin(), body.begin() + norm.size()), norm);
}

// Three blanks are removed, leaving 16 bytes that fill one block exactly with the 16-byte header,
// so no padding and no zero follow the text.
TEST(Qlib, SixteenBytesOfTextFillOneBlockWithoutAZero) {
  TempDir dir;
  WriteText(dir.Path("a.bas"), "   ABCDEFGHIJKLMNOP");
  ASSERT_EQ(quelvo::Qlib_Build(dir.Path("a.bas").c_str(), dir.Path("a.qlb").c_str()), 0);
  Bytes file = ReadBytes(dir.Path("a.qlb"));
  ASSERT_EQ(file.size(), 32u);
  DecipherAll(file);
  EXPECT_EQ(std::string(file.begin() + 16, file.end()), "ABCDEFGHIJKLMNOP");
}

// The PLC builder takes the program section of the QPC file. The stored length 6 counts "LD X0"
// and its zero, the hash covers the 5 text bytes, and 16 + 6 is padded to 32.
TEST(Qlib, PlcLibraryRoundTrip) {
  TempDir dir;
  WriteBytes(dir.Path("a.plc"), MakeQpc({"ab", "c"}, "LD X0"));
  ASSERT_EQ(quelvo::Qlib_Build(dir.Path("a.plc").c_str(), dir.Path("x.qlb").c_str()), 0)
      << "a .plc source is read as text by the .bas builder";
  ASSERT_EQ(quelvo::Qlib_BuildPlc(dir.Path("a.plc").c_str(), dir.Path("a.qlb").c_str()), 0);
  Bytes file = ReadBytes(dir.Path("a.qlb"));
  ASSERT_EQ(file.size(), 32u);
  DecipherAll(file);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), std::string("PLB", 4));
  EXPECT_EQ(At32(&file[4]), 6u);
  EXPECT_EQ(At32(&file[8]), quelvo::Str_Hash5("LD X0", 5));
  EXPECT_EQ(std::string(file.begin() + 16, file.begin() + 22), std::string("LD X0", 6));
  int32_t type = 0;
  ASSERT_EQ(quelvo::Qlib_FileType(dir.Path("a.qlb").c_str(), nullptr, nullptr, &type), 0);
  EXPECT_EQ(type, 3);
}

// The 48-byte file is a one-block library grown by 16 zero bytes. The 20-byte file is shorter than
// one block, and the type query answers kOs for it. An output in a missing folder also gives
// kFileNotExist.
TEST(Qlib, Refusals) {
  TempDir dir;
  Bytes lib48 = HandLibrary("QLB", Bytes(10, 'a'));
  lib48.resize(48);
  WriteBytes(dir.Path("48.qlb"), lib48);
  WriteBytes(dir.Path("magic.qlb"), HandLibrary("QLX", Bytes(10, 'a')));
  WriteBytes(dir.Path("tiny.qlb"), Bytes(20, 0));
  quelvo::ByteVec body;
  int32_t type;
  EXPECT_EQ(quelvo::Qlib_Read(dir.Path("48.qlb").c_str(), &body, nullptr, nullptr), err::kQlbFile);
  EXPECT_EQ(quelvo::Qlib_Read(dir.Path("magic.qlb").c_str(), &body, nullptr, nullptr), err::kQlbFile);
  EXPECT_EQ(quelvo::Qlib_Read(dir.Path("none.qlb").c_str(), &body, nullptr, nullptr), err::kFileNotExist);
  EXPECT_EQ(quelvo::Qlib_FileType(dir.Path("48.qlb").c_str(), nullptr, nullptr, &type), err::kQlbFile);
  EXPECT_EQ(quelvo::Qlib_FileType(dir.Path("tiny.qlb").c_str(), nullptr, nullptr, &type), err::kOs);
  EXPECT_EQ(quelvo::Qlib_Build(dir.Path("none.bas").c_str(), dir.Path("o.qlb").c_str()), err::kFileNotExist);
  WriteText(dir.Path("a.bas"), "A");
  EXPECT_EQ(quelvo::Qlib_Build(dir.Path("a.bas").c_str(), dir.Path("no/such/o.qlb").c_str()),
            err::kFileNotExist);
}

// Fills one byte beyond out_size with '#' to catch writes past the limit. Returns the text up to
// the first zero, or the error code as text.
std::string Globals(const Bytes &lib, size_t out_size = 256) {
  std::vector<char> out(out_size + 1, '#');
  int32_t rc = quelvo::Qlib_GlobalDefineBytes(lib.data(), lib.size(), out.data(), out_size);
  if (rc) return "error " + std::to_string(rc);
  EXPECT_EQ(out[out_size], '#') << "written past outSize";
  return out.data();
}

// Kept lines start, after blanks or tabs, with GLOBAL in any case followed by a blank or tab. The
// leading blanks go, and lines are joined by newlines with none at the end. The output stops at
// out_size - 1 bytes plus a zero.
TEST(GlobalDefine, QlbLinesStartingWithGlobal) {
  const std::string text =
      "   GLOBAL CONST A = 1\nglobal\nDIM b\n\tGlobal\tX\nglobalx y\nGLOBAL SUB z()";
  const Bytes lib = HandLibrary("QLB", Bytes(text.begin(), text.end()));
  EXPECT_EQ(Globals(lib), "GLOBAL CONST A = 1\nGlobal\tX\nGLOBAL SUB z()");
  EXPECT_EQ(Globals(lib, 10), "GLOBAL CO");
  EXPECT_EQ(Globals(lib, 1), "");
}

// A 12-byte record head: 17, the kind, a 16-bit length that defaults to 12 plus the payload, five
// zeros, the label and two zeros, then the payload.
Bytes PlbRecord(uint8_t kind, uint8_t label, const Bytes &payload, uint16_t length = 0) {
  Bytes r = {17, kind};
  Le16(r, length ? length : uint16_t(12 + payload.size()));
  Zeros(r, 5);
  r.push_back(label);
  Zeros(r, 2);
  r.insert(r.end(), payload.begin(), payload.end());
  return r;
}

// Kind 28 with label 11 prints its signed number as "LBL L<n>", and label 50 prints its zero-ended
// name as "LBL @<name>". The kind-5 and label-12 records print nothing, and each line ends in CR
// LF. The record after the short one is never reached.
TEST(GlobalDefine, PlbLabelRecords) {
  Bytes n7, neg, home = {'h', 'o', 'm', 'e', 0};
  Le32(n7, 7);
  Le32(neg, uint32_t(-3));
  Bytes body;
  for (const Bytes &r : {PlbRecord(28, 11, n7), PlbRecord(5, 11, n7), PlbRecord(28, 50, home),
                         PlbRecord(28, 12, n7), PlbRecord(28, 11, neg),
                         PlbRecord(28, 11, n7, 8),  // too short for its number: the walk ends
                         PlbRecord(28, 11, n7)})
    body.insert(body.end(), r.begin(), r.end());
  const Bytes lib = HandLibrary("PLB", body);
  EXPECT_EQ(Globals(lib), "LBL L7\r\nLBL @home\r\nLBL L-3\r\n");
  EXPECT_EQ(Globals(lib, 10), "LBL L7\r\nL");

  // A name without its zero, or a length past the body, produces no lines rather than an error.
  Bytes unterminated = PlbRecord(28, 50, {'a', 'b'});
  EXPECT_EQ(Globals(HandLibrary("PLB", unterminated)), "");
  Bytes past_body = PlbRecord(28, 11, n7, 200);  // claims more than the body holds
  EXPECT_EQ(Globals(HandLibrary("PLB", past_body)), "");
}

// A null output buffer is an argument error; a zero length or a foreign magic gives kQlbFile.
TEST(GlobalDefine, Refusals) {
  char out[8];
  Bytes lib = HandLibrary("QLB", Bytes(4, 'a'));
  EXPECT_EQ(quelvo::Qlib_GlobalDefineBytes(lib.data(), lib.size(), nullptr, 8), err::kArgument);
  EXPECT_EQ(quelvo::Qlib_GlobalDefineBytes(lib.data(), 48, out, 8), err::kQlbFile);
  EXPECT_EQ(quelvo::Qlib_GlobalDefineBytes(lib.data(), 0, out, 8), err::kQlbFile);
  Bytes other = HandLibrary("XYZ", Bytes(4, 'a'));
  EXPECT_EQ(quelvo::Qlib_GlobalDefineBytes(other.data(), other.size(), out, 8), err::kQlbFile);
  EXPECT_EQ(quelvo::Qlib_GlobalDefine("/nonexistent.qlb", out, 8), err::kFileNotExist);
}

}  // namespace
