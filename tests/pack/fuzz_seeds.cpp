// Writes the seed inputs of the packaging fuzz harnesses with the tests'
// fixture writers: pack_fuzz_seeds <fuzz/corpus folder>. The seeds are kept
// in the tree; run this again only when a format's fixtures change.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "pack/archive.h"
#include "pack/qsecure.h"
#include "pack_fixtures.h"
#include "picture_fixtures.h"

namespace {

using namespace packtest;

// Root folder from the command line; main sets it before the first Seed call, and every seed path
// starts with it.
std::string g_root;

// Writes one seed as <root>/<harness>/<name>. The mkdir result is ignored, so a folder made by an
// earlier call is reused. If the file cannot be opened, for instance because the root itself is
// missing, the seed is skipped without any message.
void Seed(const std::string &harness, const std::string &name, const Bytes &bytes) {
  const std::string dir = g_root + "/" + harness;
  mkdir(dir.c_str(), 0755);
  FILE *f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

Bytes Text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Lays out a library file like HandLibrary in library_files_test: magic and a zero byte, body
// length, two zero words, the body, zeros to a multiple of 32, then every 32-byte block
// enciphered. A 37-byte body gives 16 + 37 = 53 bytes, padded by 11 to 64.
Bytes Library(const char *magic, const Bytes &body) {
  Bytes b;
  Append(b, magic);
  b.push_back(0);
  Le32(b, uint32_t(body.size()));
  Le32(b, 0);
  Le32(b, 0);
  b.insert(b.end(), body.begin(), body.end());
  // The outer modulo gives a size that is already a multiple of 32 no padding instead of 32 bytes.
  // EncipherAll skips a partial tail block, so padding must come first.
  Zeros(b, (32 - b.size() % 32) % 32);
  EncipherAll(b);
  return b;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <fuzz/corpus folder>\n", argv[0]);
    return 2;
  }
  g_root = argv[1];
  // Sizes follow the formats: 2x2 RGBA is 16 bytes and 2x2 RGB is 12. Linear grey-alpha has two
  // 16-bit values a pixel, so 2x1 takes four.
  const uint8_t rgba[] = {200, 10, 20, 128, 1, 2, 3, 255, 9, 9, 9, 0, 50, 60, 70, 255};
  const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const uint16_t grey_alpha16[] = {0x1234, 0xFFFF, 0xABCD, 0x8000};
  Seed("pack_png", "rgba", MakePng(2, 2, PNG_FORMAT_RGBA, rgba));
  Seed("pack_png", "rgb", MakePng(2, 2, PNG_FORMAT_RGB, rgb));
  Seed("pack_png", "ga16", MakePng(2, 1, PNG_FORMAT_GA | PNG_FORMAT_FLAG_LINEAR, grey_alpha16));
  const Bytes colour = MakeJpeg(8, 8, 3, Bytes(192, 90), 50);
  Seed("pack_jpeg", "colour", colour);
  // Keeps the first 60 percent of the colour file, rounded down, so the harness sees a stream that
  // stops partway through its data.
  Seed("pack_jpeg", "cut", Bytes(colour.begin(), colour.begin() + long(colour.size() * 6 / 10)));
  Seed("pack_jpeg", "grey", MakeJpeg(8, 4, 1, Bytes(32, 30), 50));
  Seed("pack_gif", "screen", MakeGif(4, 3, 1, 1, 2, 1, {0, 0x111111, 0x222222, 0x333333}, {1, 3}, 2));
  // Interlaced rows go out in four passes starting at rows 0, 4, 2 and 1 with steps 8, 8, 4 and 2,
  // so each of the 9 rows is written once.
  Seed("pack_gif", "interlaced", MakeGif(3, 9, 0, 0, 3, 9, {0, 0xFFFFFF}, Bytes(27, 1), 0, true));
  BmpSpec bgr;
  // Each 3-pixel row is 9 bytes padded to 12, so two rows take 24.
  bgr.width = 3, bgr.height = 2, bgr.rows = Bytes(24, 0x40);
  BmpSpec rle;
  rle.width = 5, rle.height = 2, rle.bits = 8, rle.compression = 1, rle.palette = {0, 0xFF0000};
  rle.rows = {3, 1, 0, 3, 0, 1, 1, 0, 0, 0, 5, 0, 0, 1};
  BmpSpec mono;
  // A negative height gives top-down rows; 9 one-bit pixels need 2 bytes, padded to 4, so two rows
  // take 8.
  mono.width = 9, mono.height = -2, mono.bits = 1, mono.palette = {0, 0xFFFFFF}, mono.rows = Bytes(8, 0x55);
  Seed("pack_bmp", "bgr24", MakeBmp(bgr));
  Seed("pack_bmp", "rle8", MakeBmp(rle));
  BmpSpec rle_cut = rle;
  // Copying rle keeps its header fields; dropping the last 6 code bytes leaves 8.
  rle_cut.rows.resize(rle_cut.rows.size() - 6);  // the codes end with the first row
  Seed("pack_bmp", "rle8_cut", MakeBmp(rle_cut));
  Seed("pack_bmp", "mono_top_down", MakeBmp(mono));
  for (const char *picture : {"pack_png", "pack_jpeg", "pack_gif", "pack_bmp"}) Seed(picture, "empty", {});

  // A 32-byte header whose word after the tag is the total length 32 + 8 + 8 = 48, followed by two
  // 32-bit values and 8 data bytes.
  Bytes record = {'P', 'I', 'C', 0};
  Le32(record, 32 + 8 + 8);
  Le16(record, 4), Le16(record, 3), Le16(record, 2), Le16(record, 8), Le16(record, 1), Le16(record, 1);
  Le32(record, 2), Le32(record, 8), Le32(record, 0);
  Le32(record, 0x000000FF), Le32(record, 0x00FF0000);
  record.insert(record.end(), {0, 1, 1, 0, 1, 1, 0, 0});
  Seed("pack_run_length", "indexed", record);

  Seed("pack_qpc", "program", MakeQpc({"ab", "", "c"}, "LD X0"));
  Seed("pack_qpc", "no_sections", MakeQpc({}, "P"));
  Bytes qlb = Library("QLB", Text("  GLOBAL A = 1\nglobal\nGLOBAL SUB s()\n"));
  // Puts one byte of value 40 ahead of the enciphered library, so the library itself starts at
  // offset 1; the PLB seed gets the same prefix.
  qlb.insert(qlb.begin(), 40);
  Seed("pack_qlib", "qlb", qlb);
  Bytes plb = Library("PLB", {17, 28, 16, 0, 0, 0, 0, 0, 0, 11, 0, 0, 7, 0, 0, 0,
                              17, 28, 18, 0, 0, 0, 0, 0, 0, 50, 0, 0, 'h', 'o', 'm', 'e', 0, 0});
  plb.insert(plb.begin(), 40);
  Seed("pack_qlib", "plb", plb);
  Seed("pack_text_normalise", "program", Text("  A = 1   'c\r\nPRINT \"a  'b\"  x\r\n\tB\t\tC\n"));

  // Two entries with the type codes the file type test gives .bas (1) and .bmp (21).
  Bytes project = ProjectHeader(2);
  AddEntry(project, "main.bas", 1);
  AddEntry(project, "pic.bmp", 21, 0xFF);
  Seed("pack_project", "binary", project);
  Seed("pack_project", "ini", Text("[Controller]\r\nFiles=2\r\nPicPack=1\r\n[FileList]\r\nFile1=\"main.bas\"\r\n"
                                   "AutoRun1=0\r\n;File2=x\r\nFile2 = pic.bmp \r\n"));
  Seed("pack_project", "ini_bom", Text("\xEF\xBB\xBF[Controller]\nFiles=1\n[FileList]\nFile1=sub\\..\\x.bas\n"));
  Bytes climbing = ProjectHeader(2);
  AddEntry(climbing, "sub/a.bas", 1);
  AddEntry(climbing, "..\\b.bas", 1);
  Seed("pack_project", "binary_climbing", climbing);

  // Two small archives, one of each form, made by the builder from a project
  // it reads from a scratch folder.
  TempDir dir;
  WriteText(dir.Path("main.bas"), "PRINT 1\n");
  WriteBytes(dir.Path("pic.bmp"), MakeBmp(bgr));
  // Flag 0 builds without a password and flag 1 with "pw". A failed build ends the run with 1,
  // keeping the seeds already written.
  for (uint8_t flag : {0, 1}) {
    quelvo::ByteVec archive;
    if (quelvo::Qar_BuildEx(project.data(), dir.Path().c_str(), &archive, flag ? "pw" : nullptr, flag, 7) != 0)
      return 1;
    Seed("pack_archive", flag ? "enciphered" : "transformed", Bytes(archive.begin(), archive.end()));
  }
  return 0;
}
