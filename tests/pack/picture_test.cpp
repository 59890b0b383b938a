// Picture conversion: records from BMP (hand-made), PNG, JPEG and GIF files
// (made by the system libraries' writers), run-length packing, and colours
// checked against an independent decoder (stb_image).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <random>

#include "base/errors.h"
#include "pack/bitmap.h"
#include "pack/picture.h"
#include "pack_fixtures.h"
#include "picture_fixtures.h"

#ifdef HAVE_STB_ORACLE
#include <stb_image.h>
#endif

namespace {

using namespace packtest;
namespace err = quelvo::err;

struct Record {
  quelvo::ByteVec bytes;
  uint32_t Length() const { return At32(&bytes[4]); }
  uint16_t RowBytes() const { return At16(&bytes[8]); }
  uint16_t Width() const { return At16(&bytes[10]); }
  uint16_t Height() const { return At16(&bytes[12]); }
  uint16_t Bits() const { return At16(&bytes[14]); }
  uint16_t XRes() const { return At16(&bytes[16]); }
  uint16_t YRes() const { return At16(&bytes[18]); }
  uint32_t Palette() const { return At32(&bytes[20]); }
  uint32_t PixelBytes() const { return At32(&bytes[24]); }
  uint32_t Flags() const { return At32(&bytes[28]); }
  const uint8_t *Pixels() const { return &bytes[32 + 4 * Palette()]; }

  // Red, green, blue of pixel (x, y), y counted from the top (unpacked records).
  std::array<uint8_t, 3> Rgb(int x, int y) const {
    const uint8_t *row = Pixels() + size_t(Height() - 1 - y) * RowBytes();
    uint32_t index;
    switch (Bits()) {
      case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
      case 8: index = row[x]; break;
      case 24: return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
      default: return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
    }
    const uint8_t *e = &bytes[32 + 4 * index];
    return {e[0], e[1], e[2]};
  }
  uint16_t Rgb555(int x, int y) const {
    auto c = Rgb(x, y);
    return uint16_t((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | c[2] >> 3);
  }
  // The runs of a packed record, row by row (stored order: bottom row first).
  std::vector<std::vector<std::pair<uint16_t, int>>> Runs() const {
    std::vector<std::vector<std::pair<uint16_t, int>>> rows;
    size_t at = 32;
    for (int y = 0; y < Height(); ++y) {
      rows.emplace_back();
      for (int x = 0; x < Width();) {
        EXPECT_LE(at + 3, Length());
        if (at + 3 > Length()) return rows;
        int count = bytes[at + 2];
        EXPECT_LE(count, 254);
        rows.back().push_back({At16(&bytes[at]), count});
        x += count + 1;
        EXPECT_LE(x, Width()) << "a run crosses the row end";
        at += 3;
      }
    }
    EXPECT_EQ(at, Length());
    return rows;
  }
};

Record Convert(const char *ext, const Bytes &file, int pack = 0, int32_t want = 0) {
  Record r;
  uint32_t length = 0;
  EXPECT_EQ(quelvo::Pic_FromImageBytes(ext, file.data(), file.size(), pack, &r.bytes, &length), want) << ext;
  if (want) return r;
  EXPECT_EQ(r.bytes.size(), size_t(length) + 1);
  EXPECT_EQ(r.bytes.back(), 0) << "a record is followed by a zero byte";
  EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.begin() + 4), std::string("PIC", 4));
  EXPECT_EQ(r.Length(), length);
  return r;
}

Bytes Rgb24Bmp(int w, int h, const Bytes &rgb) {
  BmpSpec s;
  s.width = w, s.height = h, s.bits = 24, s.rows = Bgr24Rows(w, h, rgb);
  return MakeBmp(s);
}

// A picture with flat areas and detail: worth packing, and every colour path used.
Bytes Pattern(int w, int h, int channels, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes p(size_t(w) * h * channels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c)
        p[(size_t(y) * w + x) * channels + c] =
            (x / 7 + y / 5) % 3 == 0 ? uint8_t(rng()) : uint8_t(40 * c + 8 * (x / 16) + y);
  return p;
}

TEST(Picture, RecordsOfThePartsCases) {
  // One colour over 300 pixels: runs of 255 and 45 pixels.
  Record wide = Convert("bmp", Rgb24Bmp(300, 1, Bytes(900, 0x80)), 1);
  auto runs = wide.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], (std::vector<std::pair<uint16_t, int>>{{0x4210, 254}, {0x4210, 44}}));

  // 3 x 2 at 24 bits keeps the row padding.
  Record small = Convert("BMP", Rgb24Bmp(3, 2, Pattern(3, 2, 3, 1)));
  EXPECT_EQ(small.RowBytes(), 12);
  EXPECT_EQ(small.PixelBytes(), 24u);
  EXPECT_EQ(small.Length(), 56u);
  EXPECT_EQ(small.Bits(), 24);
  EXPECT_EQ(small.Palette(), 0u);
  EXPECT_EQ(small.XRes(), 2835);
  EXPECT_EQ(small.Flags(), 0u);

  // PNG: premultiplied by alpha, alpha 255 kept, alpha 0 all zero.
  const uint8_t rgba[] = {200, 10, 20, 128, 1, 2, 3, 255, 9, 9, 9, 0};
  Record png = Convert("png", MakePng(3, 1, PNG_FORMAT_RGBA, rgba));
  EXPECT_EQ(png.Bits(), 32);
  EXPECT_EQ(png.RowBytes(), 12);
  EXPECT_EQ(png.XRes(), 1);
  EXPECT_EQ(png.YRes(), 1);
  EXPECT_EQ(Bytes(png.Pixels(), png.Pixels() + 12), (Bytes{10, 5, 100, 128, 3, 2, 1, 255, 0, 0, 0, 0}));

  // 1 bit, black and white alternating: every run is one pixel.
  BmpSpec mono;
  mono.width = 16, mono.bits = 1, mono.palette = {0x000000, 0xFFFFFF}, mono.rows = {0x55, 0x55, 0, 0};
  Record alternating = Convert("bmp", MakeBmp(mono), 1);
  ASSERT_EQ(alternating.Runs().size(), 1u);
  for (size_t x = 0; x < 16; ++x) {
    const auto run = alternating.Runs()[0][x];
    EXPECT_EQ(run.second, 0);
    EXPECT_EQ(run.first, x % 2 ? 0x7FFF : 0x0000);
  }

  // Packed 10 x 10, whatever the source depth.
  Record packed = Convert("gif", MakeGif(10, 10, 0, 0, 10, 10, {0x102030, 0xFFFFFF}, Bytes(100, 1)), 1);
  EXPECT_EQ(packed.PixelBytes(), 200u);
  EXPECT_EQ(packed.Bits(), 16);
  EXPECT_EQ(packed.RowBytes(), 20);
  EXPECT_EQ(packed.Palette(), 0u);
  EXPECT_EQ(packed.XRes(), 1);
  EXPECT_EQ(packed.Flags(), quelvo::PIC_FLAG_RLE);
}

TEST(Picture, FileHeaderOfTheDecodedBitmap) {
  for (const auto &[bits, palette, offset] : {std::tuple<int, int, uint32_t>{8, 256, 1078}, {24, 0, 54}}) {
    quelvo::Bitmap bmp;
    ASSERT_EQ(quelvo::Bitmap_Init(&bmp, 3, 2, uint16_t(bits), uint32_t(palette), 0, 0), 0);
    uint8_t h[14];
    quelvo::Pic_MakeFileHeader(bmp, h);
    EXPECT_EQ(h[0], 'B');
    EXPECT_EQ(h[1], 'M');
    EXPECT_EQ(At32(h + 2), offset + (bits == 8 ? 4u : 12u) * 2);  // rows padded to 4 bytes
    EXPECT_EQ(At32(h + 6), 0u);
    EXPECT_EQ(At32(h + 10), offset);
  }
}

// Every source kind, unpacked and packed: the runs rebuild every pixel's
// 15-bit colour and cover each row exactly.
TEST(Picture, RunsRebuildEveryPixel) {
  const int w = 61, h = 23;
  BmpSpec indexed;
  indexed.width = w, indexed.height = h, indexed.bits = 8;
  for (uint32_t i = 0; i < 256; ++i) indexed.palette.push_back(i * 0x010305u);
  const int stride8 = (w + 3) & ~3;
  indexed.rows = Pattern(stride8, h, 1, 3);
  BmpSpec bgra;
  bgra.width = w, bgra.height = h, bgra.bits = 32, bgra.rows = Pattern(w, h, 4, 4);
  const std::pair<const char *, Bytes> files[] = {
      {"bmp", Rgb24Bmp(w, h, Pattern(w, h, 3, 2))},
      {"bmp", MakeBmp(indexed)},
      {"bmp", MakeBmp(bgra)},
      {"png", MakePng(w, h, PNG_FORMAT_RGBA, Pattern(w, h, 4, 5).data())},
      {"png", MakePng(w, h, PNG_FORMAT_RGB, Pattern(w, h, 3, 6).data())},
      {"jpg", MakeJpeg(w, h, 3, Pattern(w, h, 3, 7))},
      {"gif", MakeGif(w, h, 0, 0, w, h, indexed.palette, Pattern(w, h, 1, 8))},
  };
  for (const auto &[ext, file] : files) {
    SCOPED_TRACE(ext);
    Record plain = Convert(ext, file), packed = Convert(ext, file, 1);
    ASSERT_EQ(packed.Width(), w);
    ASSERT_EQ(packed.Height(), h);
    auto rows = packed.Runs();
    ASSERT_EQ(rows.size(), size_t(h));
    size_t runs = 0;
    for (int r = 0; r < h; ++r) {
      int x = 0;
      for (const auto &[colour, count] : rows[size_t(r)]) {
        for (int k = 0; k <= count; ++k, ++x) ASSERT_EQ(colour, plain.Rgb555(x, h - 1 - r)) << x << "," << r;
        ++runs;
      }
      EXPECT_EQ(x, w);
    }
    EXPECT_LT(runs, size_t(w) * h) << "flat areas pack into longer runs";
  }
}

#ifdef HAVE_STB_ORACLE
TEST(Picture, ColoursAgreeWithAnIndependentDecoder) {
  const int w = 37, h = 19;
  BmpSpec indexed;
  indexed.width = w, indexed.height = h, indexed.bits = 8;
  for (uint32_t i = 0; i < 256; ++i) indexed.palette.push_back((i * 0x9E3779B9u) & 0xFFFFFF);
  indexed.rows = Pattern((w + 3) & ~3, h, 1, 9);
  BmpSpec mono;
  mono.width = w, mono.height = h, mono.bits = 1, mono.palette = {0x203040, 0xF0E0D0};
  mono.rows = Pattern(8, h, 1, 10);
  const std::tuple<const char *, Bytes, int> files[] = {
      {"bmp", Rgb24Bmp(w, h, Pattern(w, h, 3, 11)), 0},
      {"bmp", MakeBmp(indexed), 0},
      {"bmp", MakeBmp(mono), 0},
      {"png", MakePng(w, h, PNG_FORMAT_RGB, Pattern(w, h, 3, 12).data()), 0},
      {"png", MakePng(w, h, PNG_FORMAT_RGBA, Pattern(w, h, 4, 13).data()), 0},
      {"gif", MakeGif(w, h, 0, 0, w, h, indexed.palette, Pattern(w, h, 1, 14)), 0},
      {"jpg", MakeJpeg(w, h, 3, Pattern(w, h, 3, 15)), 12},
      {"jpeg", MakeJpeg(w, h, 1, Pattern(w, h, 1, 16)), 12},
  };
  for (const auto &[ext, file, tolerance] : files) {
    SCOPED_TRACE(ext);
    int ow = 0, oh = 0, n = 0;
    stbi_uc *ref = stbi_load_from_memory(file.data(), int(file.size()), &ow, &oh, &n, 4);
    ASSERT_NE(ref, nullptr);
    Record r = Convert(ext, file);
    ASSERT_EQ(r.Width(), ow);
    ASSERT_EQ(r.Height(), oh);
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const stbi_uc *p = ref + (size_t(y) * w + x) * 4;
        auto got = r.Rgb(x, y);
        for (int c = 0; c < 3; ++c) {
          int want = p[3] == 255 ? p[c] : p[3] == 0 ? 0 : p[c] * p[3] / 256;  // premultiplied PNG
          worst = std::max(worst, std::abs(int(got[size_t(c)]) - want));
        }
      }
    stbi_image_free(ref);
    EXPECT_LE(worst, tolerance);
  }
}
#endif

TEST(Picture, BmpStorageVariantsGiveOneRecord) {
  BmpSpec plain;
  plain.width = 5, plain.height = 3, plain.bits = 8;
  plain.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  plain.rows = {1, 1, 1, 2, 3, 0, 0, 0,   // bottom row
                0, 2, 2, 2, 2, 0, 0, 0,   //
                3, 3, 3, 3, 3, 0, 0, 0};  // top row
  BmpSpec top_down = plain;
  top_down.height = -3;
  top_down.rows = {3, 3, 3, 3, 3, 0, 0, 0, 0, 2, 2, 2, 2, 0, 0, 0, 1, 1, 1, 2, 3, 0, 0, 0};
  BmpSpec rle = plain;
  rle.compression = 1;
  rle.rows = {3, 1, 1, 2, 1, 3, 0, 0,  // runs 3 x 1, 1 x 2, 1 x 3, end of line
              0, 3, 0, 2, 2, 0,     // absolute 0 2 2 (padded to a word),
              2, 2, 0, 0,           // run 2 x 2, end of line
              5, 3, 0, 1};          // 5 x 3, end of picture
  const Record want = Convert("bmp", MakeBmp(plain));
  EXPECT_EQ(want.Palette(), 4u);
  EXPECT_EQ(Bytes(&want.bytes[32], &want.bytes[48]), (Bytes{0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0}))
      << "palette entries become red, green, blue, 0";
  EXPECT_EQ(Convert("bmp", MakeBmp(top_down)).bytes, want.bytes);
  EXPECT_EQ(Convert("bmp", MakeBmp(rle)).bytes, want.bytes);
}

TEST(Picture, JpegGreyAndDensity) {
  Record grey = Convert("JPG", MakeJpeg(4, 4, 1, Bytes(16, 77), 100, 72));
  EXPECT_EQ(grey.Bits(), 8);
  EXPECT_EQ(grey.Palette(), 256u);
  EXPECT_EQ(Bytes(&grey.bytes[32 + 4 * 77], &grey.bytes[32 + 4 * 78]), (Bytes{77, 77, 77, 0}));
  EXPECT_EQ(grey.XRes(), 2834);  // 72 per inch
  Record colour = Convert("jpe", MakeJpeg(4, 4, 3, Bytes(48, 77)));
  EXPECT_EQ(colour.Bits(), 24);
  EXPECT_EQ(colour.RowBytes(), 12);
}

TEST(Picture, PngWithoutEightBitAlphaTakesTheBitmapPath) {
  uint16_t grey_alpha16[] = {0x1234, 0xFFFF, 0xABCD, 0x8000};
  const uint8_t grey8[] = {10, 20, 30, 40};
  const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
  const std::tuple<Bytes, int> cases[] = {
      {MakePng(2, 1, PNG_FORMAT_GA | PNG_FORMAT_FLAG_LINEAR, grey_alpha16), 2},  // 32 bits deep, not RGBA
      {MakePng(2, 2, PNG_FORMAT_GRAY, grey8), 2},
      {MakePng(2, 1, PNG_FORMAT_RGB, rgb), 2},
  };
  for (const auto &[file, width] : cases) {
    ASSERT_FALSE(file.empty());
    Record r = Convert("png", file);
    EXPECT_EQ(r.Bits(), 24);
    EXPECT_EQ(r.Width(), width);
  }
  Record r = Convert("png", MakePng(2, 1, PNG_FORMAT_RGB, rgb));
  EXPECT_EQ(r.Rgb(1, 0), (std::array<uint8_t, 3>{4, 5, 6}));
}

TEST(Picture, GifFirstImageOnItsScreen) {
  const std::vector<uint32_t> palette = {0x000000, 0x111111, 0x222222, 0x333333};
  Record r = Convert("gif", MakeGif(4, 3, 1, 1, 2, 1, palette, {1, 3}, 2));
  EXPECT_EQ(r.Bits(), 8);
  EXPECT_EQ(r.Palette(), 256u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      int want = y == 1 && x == 1 ? 0x11 : y == 1 && x == 2 ? 0x33 : 0x22;
      EXPECT_EQ(r.Rgb(x, y)[0], want) << x << "," << y;
    }
  // Interlaced rows land where they belong.
  const Bytes indices = Pattern(5, 11, 1, 20);
  Bytes masked = indices;
  for (auto &i : masked) i &= 3;
  EXPECT_EQ(Convert("gif", MakeGif(5, 11, 0, 0, 5, 11, palette, masked, 0, true)).bytes,
            Convert("gif", MakeGif(5, 11, 0, 0, 5, 11, palette, masked)).bytes);
}

TEST(Picture, Refusals) {
  BmpSpec four;
  four.width = 2, four.bits = 4, four.palette = std::vector<uint32_t>(16), four.rows = Bytes(4);
  BmpSpec sixteen;
  sixteen.width = 2, sixteen.bits = 16, sixteen.rows = Bytes(4);
  BmpSpec huge_side;
  huge_side.width = 70000, huge_side.rows = Bytes(4);
  BmpSpec no_height;
  no_height.height = 0, no_height.rows = Bytes(4);
  BmpSpec too_big;  // 5000 x 5000 x 4 bytes: past the decoded size limit
  too_big.width = 5000, too_big.height = 5000, too_big.bits = 32, too_big.rows = Bytes(4);
  BmpSpec truncated;
  truncated.width = 10, truncated.height = 10, truncated.rows = Bytes(50);
  BmpSpec masked;  // channel masks in an info header of 44 bytes, which holds only the first
  masked.bits = 32, masked.compression = 3;
  Bytes short_masks = MakeBmp(masked);
  short_masks[14] = 44;
  Le32(short_masks, 0xFF0000);
  const uint8_t rgba[] = {1, 2, 3, 4};
  Bytes png = MakePng(1, 1, PNG_FORMAT_RGBA, rgba);
  Bytes cut_png(png.begin(), png.begin() + long(png.size() / 2));
  Bytes jpeg = MakeJpeg(8, 8, 3, Bytes(192, 9));
  Bytes cut_jpeg(jpeg.begin(), jpeg.begin() + 20);
  Bytes gif = MakeGif(2, 2, 0, 0, 2, 2, {0, 0xFFFFFF}, {0, 1, 1, 0});
  Bytes cut_gif(gif.begin(), gif.begin() + 15);
  const std::pair<const char *, Bytes> cases[] = {
      {"bmp", MakeBmp(four)},     {"bmp", MakeBmp(sixteen)}, {"bmp", MakeBmp(huge_side)},
      {"bmp", MakeBmp(no_height)}, {"bmp", MakeBmp(too_big)}, {"bmp", MakeBmp(truncated)},
      {"bmp", short_masks},
      {"bmp", png},               {"png", cut_png},          {"png", jpeg},
      {"jpg", cut_jpeg},          {"gif", cut_gif},          {"tif", png},
      {"", png},
      // Empty files, which come without a buffer.
      {"bmp", {}},                {"png", {}},               {"jpg", {}},
      {"gif", {}},
  };
  for (const auto &[ext, file] : cases) Convert(ext, file, 0, err::kFile);

  TempDir dir;
  WriteBytes(dir.Path("noext"), png);
  WriteBytes(dir.Path("a.png"), png);
  quelvo::ByteVec out;
  uint32_t length = 0;
  EXPECT_EQ(quelvo::Pic_FromImageFile(dir.Path("noext").c_str(), 0, &out, &length), err::kFile);
  EXPECT_EQ(quelvo::Pic_FromImageFile(dir.Path("a.png").c_str(), 1, &out, &length), 0);
  EXPECT_EQ(quelvo::Pic_FromImageFile(dir.Path("missing.png").c_str(), 0, &out, &length), err::kFile);
}

// An 8-bit RLE picture of w x h whose rows hold runs and absolute stretches,
// each row closed by its end-of-line code and the picture by end-of-picture.
BmpSpec Rle8(int w, int h) {
  BmpSpec s;
  s.width = w, s.height = h, s.bits = 8, s.compression = 1;
  for (uint32_t i = 0; i < 16; ++i) s.palette.push_back(i * 0x0F0F0Fu);
  for (int y = 0; y < h; ++y) {
    const uint8_t run = uint8_t(w / 2), rest = uint8_t(w - run);
    s.rows.insert(s.rows.end(), {run, uint8_t(y % 16), 0, rest});
    for (int x = 0; x < rest; ++x) s.rows.push_back(uint8_t((x + y) % 16));
    if (rest & 1) s.rows.push_back(0);
    s.rows.insert(s.rows.end(), {0, 0});
  }
  s.rows.insert(s.rows.end(), {0, 1});
  return s;
}

// Pictures read from files that end before their pixels do: refused whole
// (20011), never converted with made-up pixels.
// A small progressive file whose frame header declares a picture past the
// decoded size limit: libjpeg would buffer every coefficient of the declared
// size before the first row, so the size is refused before it starts, and
// the process's peak memory stays where it was.
TEST(Picture, JpegDeclaringAHugePictureIsRefusedBeforeLibjpegAllocatesForIt) {
  Bytes file = MakeJpeg(16, 16, 3, Pattern(16, 16, 3, 5), 90, 72, true);
  const uint8_t sof2[] = {0xFF, 0xC2};
  auto sof = std::search(file.begin(), file.end(), std::begin(sof2), std::end(sof2));
  ASSERT_NE(sof, file.end());
  const uint16_t side = 16000;  // its coefficients alone: about 750 MB
  for (int at : {5, 7}) sof[at] = uint8_t(side >> 8), sof[at + 1] = uint8_t(side & 0xFF);
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  Convert("jpg", file, 0, err::kFile);
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes more at the peak";
}

TEST(Picture, FilesThatEndEarlyAreRefused) {
  const int w = 64, h = 48;
  const Bytes jpeg = MakeJpeg(w, h, 3, Pattern(w, h, 3, 30));
  // The same picture in several scans: a cut one still has its early scans whole.
  const Bytes progressive = MakeJpeg(w, h, 3, Pattern(w, h, 3, 31), 95, 72, true);
  const Bytes rle = MakeBmp(Rle8(w, h));
  BmpSpec open_end = Rle8(w, h);
  open_end.rows.resize(open_end.rows.size() - 4);  // the last row's end of line and end of picture
  const Bytes png = MakePng(w, h, PNG_FORMAT_RGBA, Pattern(w, h, 4, 32).data());
  Bytes indices = Pattern(w, h, 1, 33);
  for (auto &i : indices) i &= 1;
  const Bytes gif = MakeGif(w, h, 0, 0, w, h, {0, 0xFFFFFF}, indices);
  auto cut = [](const Bytes &b, size_t keep) { return Bytes(b.begin(), b.begin() + long(keep)); };
  const std::tuple<const char *, Bytes, int32_t> cases[] = {
      {"whole.jpg", jpeg, 0},
      {"cut.jpg", cut(jpeg, jpeg.size() * 6 / 10), err::kFile},
      {"no_end_marker.jpg", cut(jpeg, jpeg.size() - 2), err::kFile},
      {"progressive.jpg", progressive, 0},
      {"cut_progressive.jpg", cut(progressive, progressive.size() * 6 / 10), err::kFile},
      {"whole_rle.bmp", rle, 0},
      {"cut_rle.bmp", cut(rle, rle.size() - 40), err::kFile},  // the last row and the end code
      {"cut_in_absolute_pixels.bmp", cut(rle, rle.size() - 5), err::kFile},
      {"last_row_without_end_codes.bmp", MakeBmp(open_end), 0},
      {"whole.png", png, 0},
      {"no_end_chunk.png", cut(png, png.size() - 12), err::kFile},
      {"whole.gif", gif, 0},
      {"cut.gif", cut(gif, gif.size() * 6 / 10), err::kFile},
  };
  TempDir dir;
  for (const auto &[name, bytes, rc] : cases) {
    WriteBytes(dir.Path(name), bytes);
    for (int pack : {0, 1}) {
      quelvo::ByteVec record = {7};
      uint32_t length = 0;
      EXPECT_EQ(quelvo::Pic_FromImageFile(dir.Path(name).c_str(), pack, &record, &length), rc) << name;
      if (rc) {
        EXPECT_EQ(record, quelvo::ByteVec{7}) << name;
      }
    }
  }
  // The RLE picture ending without its last end codes has every pixel.
  EXPECT_EQ(Convert("bmp", MakeBmp(open_end)).bytes, Convert("bmp", rle).bytes);
}

// The decoded-size limit holds for transparent PNG pictures too: one over it
// is refused rather than read as 24 bits without its transparency.
TEST(Picture, TransparentPngOverTheSizeLimitIsRefused) {
  TempDir dir;
  for (const auto &[side, rc] : {std::pair<int, int32_t>{4000, 0}, {4200, err::kFile}}) {
    SCOPED_TRACE(side);
    Bytes rgba(size_t(side) * side * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 200, rgba[i + 1] = 100, rgba[i + 2] = 50, rgba[i + 3] = 128;
    const std::string path = dir.Path("big.png");
    WriteBytes(path, MakePng(side, side, PNG_FORMAT_RGBA, rgba.data()));
    Record r;
    uint32_t length = 0;
    ASSERT_EQ(quelvo::Pic_FromImageFile(path.c_str(), 0, &r.bytes, &length), rc);
    if (rc) continue;
    EXPECT_EQ(r.Bits(), 32);
    EXPECT_EQ(r.PixelBytes(), uint32_t(side) * side * 4);
    EXPECT_EQ(Bytes(r.Pixels(), r.Pixels() + 4), (Bytes{25, 50, 100, 128})) << "premultiplied, alpha kept";
  }
}

TEST(Picture, RunLengthChecksTheRecordItIsGiven) {
  Record r = Convert("bmp", Rgb24Bmp(3, 2, Pattern(3, 2, 3, 1)));
  quelvo::ByteVec packed;
  EXPECT_EQ(quelvo::Pic_RunLength(r.bytes.data(), r.Length(), &packed), 0);
  EXPECT_EQ(quelvo::Pic_RunLength(r.bytes.data(), r.Length() - 1, &packed), err::kFile);
  quelvo::ByteVec bad = r.bytes;
  bad[8] = 2;  // rows too short for their pixels
  EXPECT_EQ(quelvo::Pic_RunLength(bad.data(), r.Length(), &packed), err::kFile);
  bad = r.bytes;
  bad[14] = 7;  // a depth that does not pack: header only
  ASSERT_EQ(quelvo::Pic_RunLength(bad.data(), r.Length(), &packed), 0);
  EXPECT_EQ(At32(&packed[4]), 32u);
}

}  // namespace
