// Project files: the INI reader, project images from INI projects and single
// programs, path rules, file-name lookup and the binary project reader.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/errors.h"
#include "base/mono_clock.h"
#include "pack/pack_files.h"
#include "pack/project.h"
#include "pack/project_ini.h"
#include "pack_fixtures.h"

namespace {

using namespace packtest;
namespace err = quelvo::err;

// A plain PLB library file: its type code (3) shows that the lookup found it.
Bytes PlbFile() {
  // The library file is 32 bytes before EncipherAll: the three letters, a zero and 28 zeros; the
  // lookup tests only see its type code, never these bytes.
  Bytes b;
  Append(b, "PLB");
  b.push_back(0);
  Zeros(b, 28);
  EncipherAll(b);
  return b;
}

// The buffer is kQpjMaxImage plus 16 bytes of 0xAA, so any byte the builder leaves alone still
// reads 0xAA. Count reads a 16-bit value at offset 12, and entries are 36 bytes each from offset
// 64. Name reads from an entry's first byte up to the first zero, so it depends on the builder
// ending each name inside its entry.
struct Image {
  Bytes bytes = Bytes(quelvo::kQpjMaxImage + 16, 0xAA);
  uint8_t *data() { return bytes.data(); }
  uint32_t Count() const { return At16(&bytes[12]); }
  const uint8_t *Entry(uint32_t i) const { return &bytes[64 + 36 * i]; }
  std::string Name(uint32_t i) const { return reinterpret_cast<const char *>(Entry(i)); }
};

// Sections and keys match whatever their case. Only the first key of a name and the first section
// of a name count, and lines starting with ';' are skipped. Spaces around keys and values are
// trimmed, and both CRLF and LF end a line.
TEST(ProjectIni, PrivateProfileRules) {
  const std::string text =
      "; a comment\r\n"
      "[Controller]\r\n"
      "  Files =  3  \r\n"
      "PicPack=1\r\n"
      "files=9\r\n"  // only the first of a key counts
      "[FILELIST]\n"
      "File1 = \"quoted name.bas\"\n"
      "File2='single'\n"
      "File3=\"unbalanced\n"
      ";File4=commented\n"
      "Empty=\n"
      "[controller]\n"
      "Other=1\n";  // only the first section of a name counts
  quelvo::ProjectIni ini;
  ini.SetText(text.data(), text.size());
  // Each case gives section, key, default and expected value. A quote is stripped only when it is
  // closed: File3 keeps its lone leading quote. A null default reads back as an empty string, and
  // a null section or key yields the default.
  const std::tuple<const char *, const char *, const char *, std::string> cases[] = {
      {"Controller", "Files", "0", "3"},
      {"CONTROLLER", "FILES", "0", "3"},
      {"Controller", "PicPack", "0", "1"},
      {"FileList", "file1", "", "quoted name.bas"},
      {"FileList", "File2", "", "single"},
      {"FileList", "File3", "", "\"unbalanced"},
      {"FileList", "File4", "none", "none"},
      {"FileList", "Empty", "x", ""},
      {"Controller", "Other", "d", "d"},
      {"Missing", "Files", "7", "7"},
      {"Controller", "Missing", nullptr, ""},
      {nullptr, "Files", "def", "def"},
      {"Controller", nullptr, nullptr, ""},
  };
  // GetText hands back memory released with std::free, and it is never null, even when the default
  // is null.
  for (const auto &[section, key, def, want] : cases) {
    EXPECT_EQ(ini.GetString(section, key, def), want) << (section ? section : "-") << "/" << (key ? key : "-");
    char *t = ini.GetText(section, key, def);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t), want);
    std::free(t);
  }
}

// A 600-character value read through SetPath comes back whole; afterwards SetPath(nullptr) leaves
// nothing to read, so the default is returned.
TEST(ProjectIni, LongValuesComeBackWhole) {
  TempDir dir;
  const std::string value(600, 'v');
  WriteText(dir.Path("p.qpj"), "[FileList]\r\nFile1=" + value + "\r\n");
  quelvo::ProjectIni ini;
  ini.SetPath(dir.Path("p.qpj").c_str());
  char *t = ini.GetText("FileList", "File1", "");
  EXPECT_EQ(std::string(t), value);
  std::free(t);
  ini.SetPath(nullptr);
  EXPECT_EQ(ini.GetString("FileList", "File1", "gone"), "gone");
}

// The folder part keeps its trailing separator, split at the last '/' or '\\' whichever it is:
// "a\\b/c.qpj" gives "a\\b/". With no separator the folder is empty and the whole path is the
// name.
TEST(ProjectPaths, SplitOnEitherSeparator) {
  const std::tuple<const char *, std::string, std::string> cases[] = {
      {"C:\\proj\\main.qpj", "C:\\proj\\", "main.qpj"},
      {"/home/u/p/main.qpj", "/home/u/p/", "main.qpj"},
      {"a\\b/c.qpj", "a\\b/", "c.qpj"},
      {"main.qpj", "", "main.qpj"},
      {"dir/", "dir/", ""},
  };
  for (const auto &[path, folder, name] : cases) {
    std::string f, n;
    quelvo::Path_Split(path, &f);
    EXPECT_EQ(f, folder) << path;
    EXPECT_EQ(quelvo::Path_FileName(path, &n), 0);
    EXPECT_EQ(n, name) << path;
  }
  std::string n;
  EXPECT_EQ(quelvo::Path_FileName("", &n), err::kArgument);
  EXPECT_EQ(quelvo::Path_FileName(nullptr, &n), err::kArgument);
  // A missing separator is added as '/', an existing trailing backslash is kept, and an empty
  // folder stays empty.
  EXPECT_EQ(quelvo::Path_FolderWithSeparator("/p"), "/p/");
  EXPECT_EQ(quelvo::Path_FolderWithSeparator("c:\\p\\"), "c:\\p\\");
  EXPECT_EQ(quelvo::Path_FolderWithSeparator(""), "");
}

// The name bytes here are above 0x7F, so the check must walk multi-byte characters rather than
// single bytes.
TEST(ProjectPaths, NamesThatLeaveTheProjectFolder) {
  const std::string gb = "\xb3\xcc\xd0\xf2";  // a two-character name as GB18030 stores it
  const std::pair<std::string, bool> cases[] = {
      {"main.bas", true},
      {"sub/inner.bas", true},
      {"sub\\inner.bas", true},
      {gb + "\\inner.bas", true},
      {"..a/b..c/...", true},
      {"./a.bas", true},
      // 0x955C is one GB18030 character: its second byte is no separator.
      {"\x95\x5c..\\a.bas", true},
      {"..", false},
      {"../secret.txt", false},
      {"..\\secret.txt", false},
      {"sub/../../x", false},
      {"sub\\..\\..\\x", false},
      {"sub/..\\..", false},
      {"sub/..", false},
      {gb + "\\..\\..\\x", false},
      {"/etc/passwd", false},
      {"\\x.bas", false},
  };
  // A ".." counts only as a whole component, so "..a/b..c/..." stays inside. A name is refused as
  // soon as it reaches the folder's own level or above ("sub/.." included), and so is one starting
  // with either separator.
  for (const auto &[name, stays] : cases) EXPECT_EQ(quelvo::Pack_NameStaysInFolder(name.c_str()), stays) << name;
}

// Builds the image of an INI project written into a fresh folder.
int32_t MakeFromIni(TempDir &dir, const std::string &ini, Image *image, const char *name = "p.qpj") {
  WriteText(dir.Path(name), ini);
  return quelvo::Qpj_MakeMultiFile(image->data(), nullptr, dir.Path(name).c_str());
}

// Files is capped at 1000, a negative value gives 0, and "2abc" reads as 2. A missing [Controller]
// section gives 0. Each counted entry starts zeroed, and the byte after the last entry stays 0xAA.
TEST(ProjectImage, FileCountsAndEntries) {
  const std::pair<std::string, uint32_t> counts[] = {
      {"[Controller]\nFiles=0\n", 0}, {"[Other]\nX=1\n", 0}, {"[Controller]\nFiles=5000\n", 1000},
      {"[Controller]\nFiles=-3\n", 0}, {"[Controller]\nFiles=2abc\n", 2},
  };
  for (const auto &[ini, count] : counts) {
    TempDir dir;
    Image image;
    ASSERT_EQ(MakeFromIni(dir, ini, &image), 0) << ini;
    EXPECT_EQ(image.Count(), count) << ini;
    for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(Bytes(image.Entry(i), image.Entry(i) + 36), Bytes(36, 0));
    EXPECT_EQ(image.bytes[64 + 36 * count], 0xAA) << "nothing written past the image";
  }

  // File3 is absent, so its entry stays all zero, while the count is still 5.
  TempDir dir;
  Image image;
  ASSERT_EQ(MakeFromIni(dir,
                        "[Controller]\nFiles=5\nPicPack=1\n[FileList]\n"
                        "File1=main.bas\nFileType1=7\nAutoRun1=-1\n"
                        "File2=pic.JPEG\nAutoRun2=2\n"
                        "File4=x.unknown\nAutoRun4=258\n"
                        "File5=sub\\b.plc\n",
                        &image),
            0);
  EXPECT_EQ(image.Count(), 5u);
  // PicPack is stored as a 32-bit value at offset 28.
  EXPECT_EQ(At32(&image.bytes[28]), 1u);
  // The type comes from the extension, whatever its case, so FileType1=7 is ignored. An AutoRun of
  // -1 and a missing AutoRun both give 0xFF. 258 is 0x102 and keeps only its low byte, 2.
  const std::tuple<std::string, uint8_t, uint8_t> want[] = {
      {"main.bas", 1, 0xFF}, {"pic.JPEG", 22, 2}, {"", 0, 0}, {"x.unknown", 0xFF, 2}, {"sub\\b.plc", 4, 0xFF}};
  for (uint32_t i = 0; i < 5; ++i) {
    const auto &[name, type, autorun] = want[i];
    EXPECT_EQ(image.Name(i), name);
    EXPECT_EQ(image.Entry(i)[26], type) << name;
    EXPECT_EQ(image.Entry(i)[27], autorun) << name;
    EXPECT_EQ(At32(image.Entry(i) + 28), 0u);
    EXPECT_EQ(At32(image.Entry(i) + 32), 0u);
  }
}

// A UTF-8 byte order mark ahead of the first section does not hide that section.
TEST(ProjectImage, ByteOrderMarkBeforeTheFirstSection) {
  TempDir dir;
  Image image;
  ASSERT_EQ(MakeFromIni(dir, "\xEF\xBB\xBF[Controller]\r\nFiles=1\r\n[FileList]\r\nFile1=main.bas\r\n", &image), 0);
  EXPECT_EQ(image.Count(), 1u);
  EXPECT_EQ(image.Name(0), "main.bas");
  EXPECT_EQ(image.Entry(0)[26], 1);
}

// Both images are built with the clock pinned to fixed values 60 seconds apart. In the 64-byte
// header, PicPack=7 is stored as 7, not clamped to 1.
TEST(ProjectImage, HeaderAndStamp) {
  TempDir dir;
  const std::string ini = "[Controller]\nFiles=1\nPicPack=7\n[FileList]\nFile1=a.bas\n";
  Image first, second;
  quelvo::SetWallClock([] { return int64_t(1797205170); });  // 2026-12-13 23:39:30 UTC
  ASSERT_EQ(MakeFromIni(dir, ini, &first), 0);
  quelvo::SetWallClock([] { return int64_t(1797205170 + 60); });
  ASSERT_EQ(MakeFromIni(dir, ini, &second), 0);
  quelvo::SetWallClock(nullptr);

  Bytes h(first.bytes.begin(), first.bytes.begin() + 64);
  Bytes want = {'Q', 'P', 'J', 0, '1', '.', '0', 0, 0, 0, 0, 0, 1, 0, 0, 23, 39, 23, 12, 13};
  Le16(want, 2026);
  Zeros(want, 6);
  Le32(want, 7);
  Zeros(want, 32);
  EXPECT_EQ(h, want);
  // Across the first 100 bytes, only byte 16 differs between the two images; it moves from 39 to
  // 40 when the clock advances one minute.
  for (size_t i = 0; i < 100; ++i) {
    if (i == 16) continue;  // the minute
    EXPECT_EQ(first.bytes[i], second.bytes[i]) << "byte " << i;
  }
  EXPECT_EQ(second.bytes[16], 40);
}

TEST(ProjectImage, Refusals) {
  TempDir dir;
  Image image;
  // The names are 21 and 22 letters, so with a four-character extension they make 25 and 26
  // characters. Names of up to 25 characters are accepted.
  const std::string n25(21, 'n'), n26(22, 'n');
  // The project extension is matched whatever its case, and any other extension is refused with
  // kFile.
  EXPECT_EQ(MakeFromIni(dir, "[Controller]\nFiles=1\n", &image, "P.QPJ"), 0);
  EXPECT_EQ(MakeFromIni(dir, "[Controller]\nFiles=1\n", &image, "p.ini"), err::kFile);
  EXPECT_EQ(MakeFromIni(dir, "", &image, (n25 + ".qpj").c_str()), 0);
  EXPECT_EQ(MakeFromIni(dir, "", &image, (n26 + ".qpj").c_str()), err::kFileNameTooLong);
  EXPECT_EQ(MakeFromIni(dir, "[Controller]\nFiles=2\n[FileList]\nFile1=" + n25 + ".bas\n", &image), 0);
  EXPECT_EQ(image.Name(0), n25 + ".bas");
  // Entries are written one by one, so a failure on File2 leaves File1 already in the image.
  EXPECT_EQ(MakeFromIni(dir, "[Controller]\nFiles=2\n[FileList]\nFile1=a.bas\nFile2=" + n26 + ".bas\n", &image),
            err::kFileNameTooLong);
  EXPECT_EQ(image.Name(0), "a.bas") << "entries before the failing one stay written";
  EXPECT_EQ(quelvo::Qpj_MakeMultiFile(image.data(), nullptr, dir.Path("none.qpj").c_str()), err::kFileNotExist);
  EXPECT_EQ(quelvo::Qpj_MakeMultiFile(nullptr, nullptr, dir.Path("p.qpj").c_str()), err::kArgument);
  EXPECT_EQ(quelvo::Qpj_MakeMultiFile(image.data(), nullptr, ""), err::kArgument);
  // The deep path's folder is 260 characters, one leading slash and 258 letters plus a trailing
  // slash, which leaves no room for the terminator in this buffer.
  char folder[260];
  const std::string deep = "/" + std::string(258, 'd') + "/p.qpj";
  EXPECT_EQ(quelvo::Qpj_MakeMultiFile(image.data(), folder, deep.c_str()), err::kFileNameTooLong);
  WriteText(dir.Path("p.qpj"), "");
  ASSERT_EQ(quelvo::Qpj_MakeMultiFile(image.data(), folder, dir.Path("p.qpj").c_str()), 0);
  EXPECT_EQ(std::string(folder), dir.Path());
}

// A single program becomes a one-entry image: .bas is type 1 and .PLC is type 4 whatever its case,
// and other extensions are refused. Its autorun byte and the PicPack word are 0. Byte 100, just
// past the one entry, stays 0xAA.
TEST(ProjectImage, OneProgram) {
  const std::tuple<const char *, int32_t, uint8_t> cases[] = {
      {"/x/main.bas", 0, 1}, {"C:\\x\\Main.PLC", 0, 4}, {"/x/main.txt", err::kFile, 0},
      {"/x/" "abcdefghijklmnopqrstu.bas", 0, 1}, {"/x/abcdefghijklmnopqrstuv.bas", err::kFileNameTooLong, 0},
  };
  for (const auto &[path, rc, type] : cases) {
    Image image;
    char folder[260];
    ASSERT_EQ(quelvo::Qpj_MakeOneFile(image.data(), folder, path), rc) << path;
    if (rc) continue;
    EXPECT_EQ(image.Count(), 1u);
    std::string name;
    quelvo::Path_FileName(path, &name);
    EXPECT_EQ(image.Name(0), name);
    EXPECT_EQ(image.Entry(0)[26], type);
    EXPECT_EQ(image.Entry(0)[27], 0);
    EXPECT_EQ(At32(&image.bytes[28]), 0u);
    EXPECT_EQ(image.bytes[100], 0xAA);
  }
  EXPECT_EQ(quelvo::Qpj_MakeOneFile(nullptr, nullptr, "/x/a.bas"), err::kArgument);
}

TEST(ProjectImage, NamesFoundWhateverTheirCaseOrEncoding) {
  TempDir dir;
  // The path is wrapped in single quotes so the shell takes it as one word.
  ASSERT_EQ(system(("mkdir -p '" + dir.Path("Sub") + "'").c_str()), 0);
  WriteBytes(dir.Path("程序.qlb"), PlbFile());
  WriteBytes(dir.Path("Sub/Lib.qlb"), PlbFile());
  const std::string gb18030 = "\xb3\xcc\xd0\xf2.qlb";  // the same name as another system stores it
  Image image;
  ASSERT_EQ(MakeFromIni(dir, "[Controller]\nFiles=3\n[FileList]\nFile1=" + gb18030 +
                                 "\nFile2=SUB\\LIB.QLB\nFile3=nowhere.qlb\n",
                        &image),
            0);
  // Type 3 on the first two entries shows the files were found despite the different encoding and
  // case. The entry still stores the name as the project wrote it.
  EXPECT_EQ(image.Name(0), gb18030) << "the entry keeps the project's bytes";
  EXPECT_EQ(image.Entry(0)[26], 3);
  EXPECT_EQ(image.Entry(1)[26], 3);
  EXPECT_EQ(image.Entry(2)[26], 2) << "a library that cannot be read counts as type 2";
  // Pack_ResolvePath returns the spelling found on disk, not the one asked for.
  EXPECT_EQ(quelvo::Pack_ResolvePath(dir.Path(), "sub/lib.QLB"), dir.Path("Sub/Lib.qlb"));
}

// A file one byte short, or shorter than the 64-byte header, is refused for its length. So are
// 1001 entries, one past the same 1000 cap as the INI count. A changed magic byte, or a name
// filling bytes 64 to 89 with no zero, is refused as kFile.
TEST(BinaryProject, ReaderRefusals) {
  Bytes good = ProjectHeader(1);
  AddEntry(good, "a.dat", 0xFF);
  Bytes magic = good;
  magic[2] = 'X';
  Bytes long_name = good;
  for (size_t i = 64; i < 90; ++i) long_name[i] = 'n';
  Bytes many = ProjectHeader(1001);
  for (int i = 0; i < 1001; ++i) AddEntry(many, "a", 0);
  const std::pair<Bytes, int32_t> cases[] = {
      {good, 0},
      {Bytes(good.begin(), good.end() - 1), err::kFileLength},
      {Bytes(good.begin(), good.begin() + 63), err::kFileLength},
      {magic, err::kFile},
      {long_name, err::kFile},
      {many, err::kFileLength},
  };
  for (const auto &[bytes, rc] : cases) EXPECT_EQ(quelvo::Qpj_CheckFileBytes(bytes.data(), bytes.size()), rc);
  quelvo::ByteVec out;
  EXPECT_EQ(quelvo::Qpj_BuildImage("/nonexistent/p.qpj", &out), err::kFileNotExist);
}

}  // namespace
