// Our own BMP reader: the Windows bitmap with a 40-byte or longer info header.
#include <cstring>

#include "base/errors.h"
#include "base/trace.h"
#include "pack/bitmap.h"
#include "pack/pack_files.h"

namespace quelvo {
namespace {

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiBitfields = 3;

// Expands 8-bit RLE into the bottom-up rows of out (already sized); codes
// that would write outside the picture are clipped, and pixels the codes
// skip (a delta, an early end of picture) stay index 0. False when the data
// end before the picture does: before an end-of-picture code, the end of the
// last row, or in the middle of a code.
bool DecodeRle8(const uint8_t *p, size_t n, Bitmap *out) {
  const uint32_t w = out->Width(), h = out->Height();
  uint32_t x = 0, y = 0;
  size_t i = 0;
  auto put = [&](uint8_t v) {
    if (x < w && y < h) out->Row(y)[x] = v;
    ++x;
  };
  while (y < h) {
    if (i + 1 >= n) return y == h - 1 && x >= w;  // only the last row's end code may be missing
    uint8_t count = p[i], value = p[i + 1];
    i += 2;
    if (count) {
      for (int k = 0; k < count; ++k) put(value);
    } else if (value == 0) {
      x = 0, ++y;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (i + 1 >= n) return false;
      x += p[i], y += p[i + 1];
      i += 2;
    } else {
      if (n - i < value) return false;
      for (int k = 0; k < value; ++k) put(p[i++]);
      if (value & 1) ++i;
    }
  }
  return true;
}

int32_t Bad(const char *why) { return Trace_Fail(err::kFile, "bmp", nullptr, "%s", why); }

}  // namespace

int32_t Bmp_Decode(const uint8_t *data, size_t size, Bitmap *out) {
  if (size < kBmpFileHeader + kBmpInfoHeader || data[0] != 'B' || data[1] != 'M') return Bad("no BM header");
  const uint8_t *info = data + kBmpFileHeader;
  const uint32_t info_size = GetLe32(info);
  const uint64_t pixel_offset = GetLe32(data + 10);
  if (info_size < kBmpInfoHeader || info_size > size - kBmpFileHeader) return Bad("an info header of a wrong size");
  const int32_t width = int32_t(GetLe32(info + 4));
  const int32_t raw_height = int32_t(GetLe32(info + 8));
  const uint16_t bits = GetLe16(info + 14);
  const uint32_t compression = GetLe32(info + 16);
  const bool top_down = raw_height < 0;
  const uint32_t height = top_down ? uint32_t(0) - uint32_t(raw_height) : uint32_t(raw_height);
  if (width <= 0 || height == 0) return Bad("no pixels");
  if (bits != 1 && bits != 8 && bits != 24 && bits != 32) return Bad("a depth other than 1, 8, 24 or 32 bits");

  size_t palette_at = kBmpFileHeader + info_size;
  if (compression == kBiBitfields) {
    // Only the masks of plain blue-green-red-alpha words are kept as they are.
    if (bits != 32) return Bad("bit fields below 32 bits");
    const uint8_t *masks = info + kBmpInfoHeader;
    if (info_size == kBmpInfoHeader) {
      if (size - palette_at < 12) return Bad("the bit masks are cut off");
      masks = data + palette_at;
      palette_at += 12;
    } else if (info_size < kBmpInfoHeader + 12) {
      return Bad("an info header longer than the plain one but too short for its channel masks");
    }
    if (GetLe32(masks) != 0xFF0000u || GetLe32(masks + 4) != 0xFF00u || GetLe32(masks + 8) != 0xFFu)
      return Bad("bit masks other than red, green, blue");
  } else if (compression == kBiRle8) {
    if (bits != 8 || top_down) return Bad("run-length coding other than bottom-up 8 bits");
  } else if (compression != kBiRgb) {
    return Bad("an unknown compression");
  }

  uint32_t palette_count = 0;
  if (bits <= 8) {
    uint32_t used = GetLe32(info + 32);
    uint32_t full = 1u << bits;
    palette_count = (used == 0 || used > full) ? full : used;
    if (uint64_t(palette_at) + uint64_t(palette_count) * 4 > size) return Bad("the palette is cut off");
  }
  int32_t rc = Bitmap_Init(out, uint32_t(width), height, bits, palette_count, int32_t(GetLe32(info + 24)),
                           int32_t(GetLe32(info + 28)));
  if (rc) return rc;
  if (palette_count) {
    std::memcpy(out->palette.data(), data + palette_at, size_t(palette_count) * 4);
    for (uint32_t k = 0; k < palette_count; ++k) out->palette[4 * k + 3] = 0;
  }
  if (pixel_offset > size) return Bad("the pixels start beyond the end");

  const uint8_t *pix = data + pixel_offset;
  const size_t avail = size - size_t(pixel_offset);
  if (compression == kBiRle8) return DecodeRle8(pix, avail, out) ? err::kOk : Bad("run-length codes end before the picture does");
  const size_t stride = out->Stride();
  if (uint64_t(stride) * height > avail) return Bad("the pixels are cut off");
  for (uint32_t r = 0; r < height; ++r) {
    uint32_t dest = top_down ? height - 1 - r : r;
    std::memcpy(out->Row(dest), pix + size_t(r) * stride, stride);
  }
  return err::kOk;
}

}  // namespace quelvo
