// The controller's picture record (PicRecord): a 32-byte header, a palette of
// red-green-blue-0 entries and the pixel rows bottom-up, or the rows packed
// into runs of 15-bit colours.
//
//   0 "PIC\0" | 4 u32 length | 8 u16 bytes per row | 10 u16 width | 12 u16 height
//   14 u16 bits (1, 8, 24, 32; 16 packed) | 16 u16 x per metre | 18 u16 y per metre
//   20 u32 palette entries | 24 u32 pixel bytes (packed: width x height x 2)
//   28 u32 flags (bit 0: runs)
// A run is a u16 RGB555 colour and a u8 count of further pixels (0..254).
//
// A converted record is followed by one zero byte not counted in its length.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pack/bitmap.h"
#include "pack/pack_files.h"

namespace quelvo {

constexpr size_t kPicHeader = kPicRecordHeader;
constexpr uint32_t PIC_FLAG_RLE = 1;
constexpr int kPicRunMax = 254;  // further pixels in one run

// RGB555 of a blue-green-red triple, and of a palette entry (red, green,
// blue, 0 read as a little-endian word).
inline uint16_t Pic_Rgb555(const uint8_t bgr[3]) {
  return uint16_t(((bgr[2] >> 3) << 10) | ((bgr[1] >> 3) << 5) | (bgr[0] >> 3));
}
inline uint16_t Pic_Rgb555(uint32_t paletteEntry) {
  const uint8_t bgr[3] = {uint8_t(paletteEntry >> 16), uint8_t(paletteEntry >> 8), uint8_t(paletteEntry)};
  return Pic_Rgb555(bgr);
}

// The record of a decoded bitmap, unpacked, made around its pixels.
int32_t Pic_FromBitmap(Bitmap &&bmp, ByteVec *outRecord);
// The record of an 8-bit RGBA picture, premultiplied, 32 bits, unpacked,
// made in place.
int32_t Pic_FromRgba(PngPixels &&png, ByteVec *outRecord);

// The packed record of an unpacked one (1, 4, 8, 16, 24 or 32 bits; any
// other depth gives a header without runs). 20011 when the record's header
// does not describe the bytes it comes with, 20006 when memory fails.
int32_t Pic_RunLength(const uint8_t *record, size_t size, ByteVec *outRecord);

// The record of a picture held in memory; extension without its dot, any
// case ("png", "bmp", "jpg", "jpe", "jpeg", "gif"). 20011 when it cannot be
// converted. outRecord ends with the trailing zero byte; outLength does not
// count it.
int32_t Pic_FromImageBytes(const char *extension, const uint8_t *data, size_t size, int packFlag,
                           ByteVec *outRecord, uint32_t *outLength);
// The same from a file: the extension is the text after the last '.'.
int32_t Pic_FromImageFile(const char *path, int packFlag, ByteVec *outRecord, uint32_t *outLength);

}  // namespace quelvo
