#include "pack/picture.h"

#include <strings.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <new>

#include "base/errors.h"
#include "base/trace.h"

namespace quelvo {
namespace {

constexpr char kPicMagic[4] = {'P', 'I', 'C', 0};

void PutHeader(uint8_t *h, uint32_t length, uint32_t row_bytes, uint32_t width, uint32_t height,
               uint16_t bits, uint32_t xres, uint32_t yres, uint32_t palette, uint32_t pixel_bytes,
               uint32_t flags) {
  std::memcpy(h, kPicMagic, 4);
  PutLe32(h + 4, length);
  PutLe16(h + 8, uint16_t(row_bytes));
  PutLe16(h + 10, uint16_t(width));
  PutLe16(h + 12, uint16_t(height));
  PutLe16(h + 14, bits);
  PutLe16(h + 16, uint16_t(xres));
  PutLe16(h + 18, uint16_t(yres));
  PutLe32(h + 20, palette);
  PutLe32(h + 24, pixel_bytes);
  PutLe32(h + 28, flags);
}

// 20011, traced with what is wrong (printf-style).
int32_t BadRecord(const char *format, ...) __attribute__((format(printf, 1, 2)));
int32_t BadRecord(const char *format, ...) {
  va_list args;
  va_start(args, format);
  Trace_FailV(err::kFile, "picture", nullptr, format, args);
  va_end(args);
  return err::kFile;
}

// The 16-bit fields must hold what they describe.
bool FitsRecord(uint64_t width, uint64_t height, uint64_t row_bytes) {
  return width && height && width <= kPicMaxSide && height <= kPicMaxSide && row_bytes <= 0xFFFF;
}

// A pixel's key (its palette index or its colour) and what its pictures are
// like: indexed pictures hold few colours in long runs, direct-colour ones
// are mostly photographs whose colour changes every few pixels.
template <bool kIndexed, typename Fn>
struct PixelKey {
  Fn fn;
  static constexpr bool indexed = kIndexed;
  uint32_t operator()(const uint8_t *row, uint32_t x) const { return fn(row, x); }
};
template <typename Fn>
PixelKey<true, Fn> IndexKey(Fn fn) { return {fn}; }
template <typename Fn>
PixelKey<false, Fn> ColourKey(Fn fn) { return {fn}; }

// Walks every row's runs: each pixel's key is taken once, and a run ends
// where the key changes, at 255 pixels, or at the row's end; step(key, more,
// ends) then keeps the run (ends is 1). Long runs end rarely: a branch
// predicts them well and step runs once a run. Photographs end a run every
// few pixels, which a branch mispredicts half the time (half the speed), so
// there nothing branches on a run's end: step runs for every pixel with the
// run pending before it, ends 0 or 1, and the caller keeps the run only when
// it ends there. (Written as a condition, the compiler makes that a branch
// again: the end stays a number used in arithmetic.)
template <typename Key, typename Step>
void WalkRuns(const uint8_t *pixels, uint32_t row_bytes, uint32_t width, uint32_t height, Key key, Step step) {
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t *row = pixels + size_t(y) * row_bytes;
    uint32_t current = key(row, 0), more = 0;
    for (uint32_t x = 1; x < width; ++x) {
      const uint32_t k = key(row, x);
      if constexpr (Key::indexed) {
        if (k != current || more == uint32_t(kPicRunMax)) {
          step(current, more, 1u);
          more = 0;
        } else {
          ++more;
        }
      } else {
        const uint32_t ends = uint32_t(k != current) | uint32_t(more == uint32_t(kPicRunMax));
        step(current, more, ends);
        more = (more + 1) & (ends - 1);  // 0 after an end
      }
      current = k;
    }
    step(current, more, 1u);
  }
}

template <typename Key, typename Colour>
uint8_t *PackRows(const uint8_t *pixels, uint32_t row_bytes, uint32_t width, uint32_t height, Key key,
                  Colour colour, uint8_t *out) {
  WalkRuns(pixels, row_bytes, width, height, key, [&](uint32_t k, uint32_t more, uint32_t ends) {
    PutLe16(out, colour(k));
    out[2] = uint8_t(more);
    out += 3 * ends;
  });
  return out;
}

// The number of runs PackRows makes, so that the packed record is allocated
// at its size rather than at the worst case (fresh memory costs page faults).
template <typename Key>
uint64_t CountRuns(const uint8_t *pixels, uint32_t row_bytes, uint32_t width, uint32_t height, Key key) {
  uint64_t runs = 0;
  WalkRuns(pixels, row_bytes, width, height, key, [&](uint32_t, uint32_t, uint32_t ends) { runs += ends; });
  return runs;
}

// Calls fn(key, colour) with the key and colour functions of the depth.
template <typename Fn>
auto WithDepth(const uint8_t *record, uint16_t bits, uint32_t palette_count, Fn fn) {
  const uint8_t *palette = record + kPicHeader;
  // Indices past the palette have no colour of their own: 0.
  uint16_t colours[256] = {};
  for (uint32_t i = 0; i < palette_count && i < 256; ++i) colours[i] = Pic_Rgb555(GetLe32(palette + 4 * size_t(i)));
  auto from_palette = [&](uint32_t index) { return colours[index]; };
  auto same = [](uint32_t k) { return uint16_t(k); };
  switch (bits) {
    case 1:
      return fn(
          IndexKey([](const uint8_t *row, uint32_t x) -> uint32_t { return (row[x >> 3] >> (7 - (x & 7))) & 1; }),
          from_palette);
    case 4:
      return fn(
          IndexKey([](const uint8_t *row, uint32_t x) -> uint32_t { return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15; }),
          from_palette);
    case 8: return fn(IndexKey([](const uint8_t *row, uint32_t x) -> uint32_t { return row[x]; }), from_palette);
    case 16:
      return fn(ColourKey([](const uint8_t *row, uint32_t x) -> uint32_t { return GetLe16(row + 2 * size_t(x)); }),
                same);
    case 24:
      return fn(ColourKey([](const uint8_t *row, uint32_t x) -> uint32_t { return Pic_Rgb555(row + 3 * size_t(x)); }),
                same);
    default:
      return fn(ColourKey([](const uint8_t *row, uint32_t x) -> uint32_t { return Pic_Rgb555(row + 4 * size_t(x)); }),
                same);
  }
}

}  // namespace

int32_t Pic_FromBitmap(Bitmap &&bmp, ByteVec *outRecord) {
  uint8_t file_header[kBmpFileHeader];
  Pic_MakeFileHeader(bmp, file_header);
  const uint16_t bits = bmp.BitCount();
  if (bits != 1 && bits != 8 && bits != 24 && bits != 32) return BadRecord("a depth of %u bits", bits);
  const uint32_t offset = GetLe32(file_header + 10), file_size = GetLe32(file_header + 2);
  const uint32_t palette = offset > 54 ? (offset - 54) / 4 : 0;
  const uint32_t pixel_bytes = file_size - offset;
  const uint32_t height = bmp.Height();
  const uint32_t row_bytes = pixel_bytes / height;
  if (!FitsRecord(bmp.Width(), height, row_bytes)) return BadRecord("%u x %u pixels do not fit", bmp.Width(), height);
  const uint32_t length = uint32_t(kPicHeader + 4 * palette + pixel_bytes);
  // The bitmap keeps its pixels where the record wants them.
  if (bmp.pixel_at != kPicHeader + 4 * size_t(palette) || bmp.store.size() != size_t(length) + 1)
    return BadRecord("the pixels are not where the record wants them");
  uint8_t *r = bmp.store.data();
  PutHeader(r, length, row_bytes, bmp.Width(), height, bits, GetLe32(bmp.info + 24), GetLe32(bmp.info + 28),
            palette, pixel_bytes, 0);
  for (uint32_t k = 0; k < palette; ++k) {
    const uint8_t *e = &bmp.palette[4 * size_t(k)];
    uint8_t *d = r + kPicHeader + 4 * size_t(k);
    d[0] = e[2], d[1] = e[1], d[2] = e[0], d[3] = 0;
  }
  r[length] = 0;
  *outRecord = std::move(bmp.store);
  return err::kOk;
}

int32_t Pic_FromRgba(PngPixels &&png, ByteVec *outRecord) {
  const uint64_t row_bytes = uint64_t(png.width) * 4;
  if (!FitsRecord(png.width, png.height, row_bytes))
    return BadRecord("%u x %u pixels do not fit", png.width, png.height);
  const uint64_t pixel_bytes = row_bytes * png.height;
  if (pixel_bytes > Pic_MaxPixelBytes() || png.store.size() != kPicHeader + pixel_bytes + 1)
    return BadRecord("%llu bytes of pixels", static_cast<unsigned long long>(pixel_bytes));
  uint8_t *r = png.store.data();
  PutHeader(r, uint32_t(kPicHeader + pixel_bytes), uint32_t(row_bytes), png.width, png.height, 32, 1, 1, 0,
            uint32_t(pixel_bytes), 0);
  uint8_t *p = r + kPicHeader;
  for (uint64_t i = 0; i < pixel_bytes; i += 4, p += 4) {
    const uint32_t red = p[0], green = p[1], blue = p[2], a = p[3];
    if (a == 255) {
      p[0] = uint8_t(blue), p[2] = uint8_t(red);
    } else if (a == 0) {
      p[0] = p[1] = p[2] = 0;
    } else {
      p[0] = uint8_t(blue * a / 256), p[1] = uint8_t(green * a / 256), p[2] = uint8_t(red * a / 256);
    }
  }
  r[kPicHeader + pixel_bytes] = 0;
  *outRecord = std::move(png.store);
  return err::kOk;
}

namespace {

// What a record's header says of its pixels, checked against its size.
struct PackSource {
  uint32_t row_bytes, width, height, palette, flags;
  uint16_t bits;
  uint64_t pixels_at;
  bool packs;  // a depth that packs, with pixels to pack
};

int32_t ReadPackSource(const uint8_t *record, size_t size, PackSource *s) {
  if (!record || size < kPicHeader || !HasMagic(record, kPicMagic)) return BadRecord("no PIC header");
  s->row_bytes = GetLe16(record + 8), s->width = GetLe16(record + 10), s->height = GetLe16(record + 12);
  s->bits = GetLe16(record + 14);
  s->palette = GetLe32(record + 20);
  s->flags = GetLe32(record + 28);
  s->pixels_at = kPicHeader + uint64_t(s->palette) * 4;
  const uint16_t b = s->bits;
  const bool depth = b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32;
  if (s->width * 2 > 0xFFFF) return BadRecord("%u pixels a row", s->width);  // the packed row length is a u16
  if (depth && (uint64_t(s->row_bytes) * 8 < uint64_t(s->width) * b || s->pixels_at > size ||
                uint64_t(s->row_bytes) * s->height > size - s->pixels_at))
    return BadRecord("rows and pixels beyond the record");
  s->packs = depth && s->width && s->height;
  return err::kOk;
}

// Packs the source's rows to out (which may be the record itself when its
// pixels take at least 3 bytes each: the runs then never overtake the pixels
// still to be read) and writes the packed header; returns the length.
size_t PackRecord(const uint8_t *record, const PackSource &s, uint8_t *outRecord) {
  uint8_t *out = outRecord + kPicHeader;
  if (s.packs) {
    out = WithDepth(record, s.bits, s.palette, [&](auto key, auto colour) {
      return PackRows(record + s.pixels_at, s.row_bytes, s.width, s.height, key, colour, out);
    });
  }
  const size_t length = size_t(out - outRecord);
  PutHeader(outRecord, uint32_t(length), s.width * 2, s.width, s.height, 16, 1, 1, 0, s.width * s.height * 2,
            s.flags | PIC_FLAG_RLE);
  outRecord[length] = 0;
  return length;
}

}  // namespace

int32_t Pic_RunLength(const uint8_t *record, size_t size, ByteVec *outRecord) {
  PackSource s;
  int32_t rc = ReadPackSource(record, size, &s);
  if (rc) return rc;
  const uint64_t runs = !s.packs ? 0 : WithDepth(record, s.bits, s.palette, [&](auto key, auto) {
    return CountRuns(record + s.pixels_at, s.row_bytes, s.width, s.height, key);
  });
  try {
    outRecord->assign(kPicHeader + size_t(runs) * 3 + 1, 0);
  } catch (const std::bad_alloc &) {
    return Trace_Errno(err::kOs, "new", nullptr, ENOMEM);
  }
  outRecord->resize(PackRecord(record, s, outRecord->data()) + 1);
  return err::kOk;
}

// Packs a converted record of 24 or 32 bits in place (no second picture's
// worth of fresh memory); other depths through Pic_RunLength.
static int32_t Pic_RunLengthOver(ByteVec *record) {
  PackSource s;
  int32_t rc = ReadPackSource(record->data(), record->size() - 1, &s);
  if (rc) return rc;
  if (s.packs && (s.bits == 24 || s.bits == 32) && s.palette == 0) {
    record->resize(PackRecord(record->data(), s, record->data()) + 1);
    return err::kOk;
  }
  ByteVec packed;
  rc = Pic_RunLength(record->data(), record->size() - 1, &packed);
  if (rc == err::kOk) record->swap(packed);
  return rc;
}

int32_t Pic_FromImageBytes(const char *extension, const uint8_t *data, size_t size, int packFlag,
                           ByteVec *outRecord, uint32_t *outLength) {
  if (!extension || !*extension || !outRecord) return BadRecord("no picture type");
  ByteVec record;
  int32_t rc = kPngNotRgba;
  PngPixels rgba;
  const bool png = ::strcasecmp(extension, "png") == 0;
  if (png) rc = Png_LoadRgba(data, size, &rgba);
  if (png && rc != kPngNotRgba) {
    if (rc == err::kOk) rc = Pic_FromRgba(std::move(rgba), &record);
  } else {
    Bitmap bmp;
    if (png)
      rc = Png_DecodeBitmap(data, size, &bmp);
    else if (::strcasecmp(extension, "bmp") == 0)
      rc = Bmp_Decode(data, size, &bmp);
    else if (::strcasecmp(extension, "jpg") == 0 || ::strcasecmp(extension, "jpe") == 0 ||
             ::strcasecmp(extension, "jpeg") == 0)
      rc = Jpeg_Decode(data, size, &bmp);
    else if (::strcasecmp(extension, "gif") == 0)
      rc = Gif_Decode(data, size, &bmp);
    else
      rc = BadRecord("no picture of type %s", extension);
    if (rc == err::kOk) rc = Pic_FromBitmap(std::move(bmp), &record);
  }
  if (rc) return rc;
  if (packFlag) {
    // A packed record that cannot be had leaves the unpacked one.
    Pic_RunLengthOver(&record);
  }
  if (outLength) *outLength = uint32_t(record.size() - 1);
  *outRecord = std::move(record);
  return err::kOk;
}

int32_t Pic_FromImageFile(const char *path, int packFlag, ByteVec *outRecord, uint32_t *outLength) {
  if (!path) return err::kFile;
  const TraceScope about(path);
  const char *dot = std::strrchr(path, '.');
  if (!dot || !dot[1] || std::strchr(dot, '/')) return BadRecord("a name without a picture type");
  ByteVec data;
  int32_t rc = File_ReadAll(path, &data);
  if (rc == err::kFileNotExist) return BadRecord("cannot be read");  // the line before says why
  if (rc) return rc;
  return Pic_FromImageBytes(dot + 1, data.data(), data.size(), packFlag, outRecord, outLength);
}

}  // namespace quelvo
