/*
 * Holds the process-wide pixel limit and builds the Bitmap that every picture reader fills.
 * Bitmap_Init checks the sides and the pixel size against the limit, writes the 40-byte info
 * header, and sizes palette and store so that the pixels sit behind room for a record header and
 * palette, with one byte after them. The accessors read width, height and depth back from that
 * header, so they mean something only after Bitmap_Init has succeeded. Pic_MakeFileHeader derives
 * the BMP file header from the same fields.
 */
#include "pack/bitmap.h"

#include <atomic>
#include <cerrno>
#include <new>

#include "base/errors.h"
#include "base/trace.h"
#include "pack/pack_files.h"

namespace quelvo {

namespace {
// Relaxed ordering is enough because this is a single value that is not ordered against any other
// data.
std::atomic<uint64_t> g_max_pixel_bytes{kPicMaxPixelBytes};
}  // namespace

uint64_t Pic_MaxPixelBytes() { return g_max_pixel_bytes.load(std::memory_order_relaxed); }

void Pic_SetMaxPixelBytes(uint64_t bytes) {
  // Zero, or any value at or above the cap, stores the cap itself, so the limit can only be
  // lowered; for example 1 << 20 is kept, while 1 << 30 becomes 64 MiB.
  g_max_pixel_bytes.store(bytes && bytes < kPicMaxPixelBytes ? bytes : kPicMaxPixelBytes,
                          std::memory_order_relaxed);
}

// Rounds the row up to whole 32-bit words. For example, width 3 at 24 bits is 72 bits, (72 + 31) /
// 32 = 3 words, which is 12 bytes.
uint64_t Bitmap_Stride(uint64_t width, uint32_t bits) { return ((width * bits + 31) / 32) * 4; }

uint32_t Bitmap::Width() const { return GetLe32(info + 4); }
uint32_t Bitmap::Height() const { return GetLe32(info + 8); }
uint16_t Bitmap::BitCount() const { return GetLe16(info + 14); }
uint32_t Bitmap::Stride() const { return uint32_t(Bitmap_Stride(Width(), BitCount())); }

int32_t Bitmap_Init(Bitmap *bmp, uint32_t width, uint32_t height, uint16_t bits, uint32_t paletteCount,
                    int32_t xPerMetre, int32_t yPerMetre) {
  if (width == 0 || height == 0 || width > kPicMaxSide || height > kPicMaxSide)
    return Trace_Fail(err::kFile, "picture", nullptr, "%u x %u pixels", width, height);
  uint64_t stride = Bitmap_Stride(width, bits);
  // Computed in 64 bits and checked against the limit before it is narrowed into the 32-bit
  // image-size field at offset 20.
  uint64_t bytes = stride * height;
  if (bytes > Pic_MaxPixelBytes() || paletteCount > 256)
    return Trace_Fail(err::kFile, "picture", nullptr, "%llu bytes of pixels, %u colours",
                      static_cast<unsigned long long>(bytes), paletteCount);
  uint8_t *h = bmp->info;
  PutLe32(h + 0, kBmpInfoHeader);
  PutLe32(h + 4, width);
  PutLe32(h + 8, height);
  PutLe16(h + 12, 1);
  PutLe16(h + 14, bits);
  PutLe32(h + 16, 0);
  PutLe32(h + 20, uint32_t(bytes));
  PutLe32(h + 24, uint32_t(xPerMetre));
  PutLe32(h + 28, uint32_t(yPerMetre));
  PutLe32(h + 32, paletteCount);
  PutLe32(h + 36, 0);
  try {
    bmp->palette.assign(size_t(paletteCount) * 4, 0);
    // The pixels follow the 32-byte record header and the palette; with 256 colours they start at
    // 1056.
    bmp->pixel_at = kPicRecordHeader + 4 * size_t(paletteCount);
    bmp->pixel_bytes = size_t(bytes);
    // The extra byte is the record's trailing zero.
    bmp->store.assign(bmp->pixel_at + size_t(bytes) + 1, 0);
  } catch (const std::bad_alloc &) {
    return Trace_Errno(err::kOs, "new", nullptr, ENOMEM);
  }
  return err::kOk;
}

void Pic_MakeFileHeader(const Bitmap &bmp, uint8_t out[kBmpFileHeader]) {
  // 14 + 40 + palette bytes; with 256 colours the pixels start at 1078, and the file size is that
  // plus pixel_bytes.
  uint32_t offset = uint32_t(kBmpFileHeader + kBmpInfoHeader + bmp.palette.size());
  out[0] = 'B';
  out[1] = 'M';
  PutLe32(out + 2, uint32_t(offset + bmp.pixel_bytes));
  PutLe16(out + 6, 0);
  PutLe16(out + 8, 0);
  PutLe32(out + 10, offset);
}

}  // namespace quelvo
