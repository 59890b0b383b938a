// Decoded pictures as the picture converter takes them: a device-independent
// bitmap (40-byte info header, palette, rows bottom-up padded to 4 bytes), as
// the BMP, JPEG, GIF and PNG readers below produce it. The readers take the
// file's bytes in memory and refuse (20011) whatever they cannot decode into
// a bitmap the controller's record can describe.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quelvo {

constexpr size_t kBmpFileHeader = 14;
constexpr size_t kBmpInfoHeader = 40;
// Pictures are held whole in memory: the decoded pixels of one picture may
// not exceed this (a 4096 x 4096 picture at 32 bits is exactly this much).
constexpr uint64_t kPicMaxPixelBytes = 64ull << 20;
// The limit in force: kPicMaxPixelBytes unless a process lowered it (the
// fuzz harnesses do, to keep every input quick); 0 restores it.
uint64_t Pic_MaxPixelBytes();
void Pic_SetMaxPixelBytes(uint64_t bytes);
// Width and height travel in 16-bit fields.
constexpr uint32_t kPicMaxSide = 65535;
// The header of the picture record that a bitmap becomes.
constexpr size_t kPicRecordHeader = 32;

struct Bitmap {
  uint8_t info[kBmpInfoHeader] = {};  // little-endian, as in a BMP file
  std::vector<uint8_t> palette;       // blue, green, red, 0 per entry
  // The pixels, bottom row first, rows padded to 4 bytes. They sit in
  // `store` behind room for a picture record's header and palette and
  // before its trailing zero, so that the record is made around them in
  // place (Pic_FromBitmap) rather than copied.
  std::vector<uint8_t> store;
  size_t pixel_at = 0, pixel_bytes = 0;

  uint32_t Width() const;
  uint32_t Height() const;
  uint16_t BitCount() const;
  uint32_t Stride() const;
  uint32_t PaletteCount() const { return uint32_t(palette.size() / 4); }
  uint8_t *Pixels() { return store.data() + pixel_at; }
  const uint8_t *Pixels() const { return store.data() + pixel_at; }
  // Row y counted from the bottom.
  uint8_t *Row(uint32_t y) { return Pixels() + size_t(y) * Stride(); }
};

// Bytes of a row of width pixels at bits per pixel, padded to 4 bytes.
uint64_t Bitmap_Stride(uint64_t width, uint32_t bits);

// Sets the info header and makes zeroed pixels and palette. 20011 when a side
// is 0 or above kPicMaxSide or the pixels would exceed Pic_MaxPixelBytes();
// 20006 when memory fails.
int32_t Bitmap_Init(Bitmap *bmp, uint32_t width, uint32_t height, uint16_t bits, uint32_t paletteCount,
                    int32_t xPerMetre, int32_t yPerMetre);

// The 14-byte BMP file header of the bitmap: type "BM", size = the bitmap's
// total size + 14, both reserved words 0, pixel offset = 14 + the info header
// + the palette.
void Pic_MakeFileHeader(const Bitmap &bmp, uint8_t outHeader[kBmpFileHeader]);

// BMP: 1, 8, 24 and 32 bits uncompressed (32 also with the plain channel
// masks), 8-bit RLE decoded to 8 bits; top-down files are flipped.
int32_t Bmp_Decode(const uint8_t *data, size_t size, Bitmap *out);
// JPEG: 24-bit blue-green-red, greyscale as 8 bits with a grey palette; the
// resolution from the JFIF density.
int32_t Jpeg_Decode(const uint8_t *data, size_t size, Bitmap *out);
// GIF: the first image drawn on its logical screen (background colour
// elsewhere), 8 bits, 256 palette entries.
int32_t Gif_Decode(const uint8_t *data, size_t size, Bitmap *out);
// PNG that does not come out as 8-bit RGBA: 24-bit blue-green-red, alpha
// dropped; the resolution from the pHYs chunk when it is in metres.
int32_t Png_DecodeBitmap(const uint8_t *data, size_t size, Bitmap *out);

// A PNG read as 8-bit RGBA after expansion, bottom row first, in `store`
// behind room for a picture record's header (and before its trailing zero),
// as Pic_FromRgba turns it into a record in place.
struct PngPixels {
  uint32_t width = 0, height = 0, depth = 0;
  std::vector<uint8_t> store;
  uint8_t *Rgba() { return store.data() + kPicRecordHeader; }
};
// 0 when the picture comes out as 8-bit RGBA (32 bits a pixel) and reads
// whole; kPngNotRgba for a picture that does not come out so (for
// Png_DecodeBitmap); 20011 for an RGBA picture that cannot be read or whose
// pixels exceed Pic_MaxPixelBytes(), or bytes that are no PNG; 20006 when
// memory fails.
constexpr int32_t kPngNotRgba = -1;
int32_t Png_LoadRgba(const uint8_t *data, size_t size, PngPixels *out);

}  // namespace quelvo
