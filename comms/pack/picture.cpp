#include "pack/picture.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "core/errcodes.h"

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

// The 16-bit fields must hold what they describe.
bool FitsRecord(uint64_t width, uint64_t height, uint64_t row_bytes) {
  return width && height && width <= kPicMaxSide && height <= kPicMaxSide && row_bytes <= 0xFFFF;
}

// Key and colour of pixel x of a row, by depth.
struct PixelReader {
  const uint8_t *palette;
  uint32_t palette_count;
  uint16_t bits;

  uint16_t PaletteColour(uint32_t index) const {
    return index < palette_count ? Pic_Rgb555(GetLe32(palette + 4 * size_t(index))) : 0;
  }
  uint32_t Key(const uint8_t *row, uint32_t x) const {
    switch (bits) {
      case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
      case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
      case 8: return row[x];
      case 16: return GetLe16(row + 2 * size_t(x));
      case 24: return Pic_Rgb555(row + 3 * size_t(x));
      default: return Pic_Rgb555(row + 4 * size_t(x));
    }
  }
  uint16_t Colour(uint32_t key) const { return bits <= 8 ? PaletteColour(key) : uint16_t(key); }
};

}  // namespace

uint16_t Pic_Rgb555(const uint8_t bgr[3]) {
  return uint16_t(((bgr[2] >> 3) << 10) | ((bgr[1] >> 3) << 5) | (bgr[0] >> 3));
}

uint16_t Pic_Rgb555(uint32_t paletteEntry) {
  const uint8_t bgr[3] = {uint8_t(paletteEntry >> 16), uint8_t(paletteEntry >> 8), uint8_t(paletteEntry)};
  return Pic_Rgb555(bgr);
}

int32_t Pic_FromBitmap(const Bitmap &bmp, ByteVec *outRecord) {
  uint8_t file_header[kBmpFileHeader];
  Pic_MakeFileHeader(bmp, file_header);
  const uint16_t bits = bmp.BitCount();
  if (bits != 1 && bits != 8 && bits != 24 && bits != 32) return err::kFile;
  const uint32_t offset = GetLe32(file_header + 10), file_size = GetLe32(file_header + 2);
  const uint32_t palette = offset > 54 ? (offset - 54) / 4 : 0;
  const uint32_t pixel_bytes = file_size - offset;
  const uint32_t height = bmp.Height();
  const uint32_t row_bytes = pixel_bytes / height;
  if (!FitsRecord(bmp.Width(), height, row_bytes)) return err::kFile;
  const uint32_t length = uint32_t(kPicHeader + 4 * palette + pixel_bytes);
  try {
    outRecord->assign(size_t(length) + 1, 0);
  } catch (const std::bad_alloc &) {
    return err::kOs;
  }
  uint8_t *r = outRecord->data();
  PutHeader(r, length, row_bytes, bmp.Width(), height, bits, GetLe32(bmp.info + 24), GetLe32(bmp.info + 28),
            palette, pixel_bytes, 0);
  for (uint32_t k = 0; k < palette; ++k) {
    const uint8_t *e = &bmp.palette[4 * size_t(k)];
    uint8_t *d = r + kPicHeader + 4 * size_t(k);
    d[0] = e[2], d[1] = e[1], d[2] = e[0], d[3] = 0;
  }
  std::memcpy(r + kPicHeader + 4 * size_t(palette), bmp.pixels.data() + bmp.pixels.size() - pixel_bytes,
              pixel_bytes);
  return err::kOk;
}

int32_t Pic_FromRgba(const PngPixels &png, ByteVec *outRecord) {
  const uint64_t row_bytes = uint64_t(png.width) * 4;
  if (!FitsRecord(png.width, png.height, row_bytes)) return err::kFile;
  const uint64_t pixel_bytes = row_bytes * png.height;
  if (pixel_bytes > kPicMaxPixelBytes || png.rgba.size() < pixel_bytes) return err::kFile;
  try {
    outRecord->assign(size_t(kPicHeader + pixel_bytes) + 1, 0);
  } catch (const std::bad_alloc &) {
    return err::kOs;
  }
  uint8_t *r = outRecord->data();
  PutHeader(r, uint32_t(kPicHeader + pixel_bytes), uint32_t(row_bytes), png.width, png.height, 32, 1, 1, 0,
            uint32_t(pixel_bytes), 0);
  uint8_t *d = r + kPicHeader;
  for (uint32_t y = png.height; y-- > 0;) {
    const uint8_t *s = png.rgba.data() + size_t(y) * size_t(row_bytes);
    for (uint32_t x = 0; x < png.width; ++x, s += 4, d += 4) {
      const uint32_t a = s[3];
      if (a == 255) {
        d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = 255;
      } else if (a != 0) {
        d[0] = uint8_t(s[2] * a / 256), d[1] = uint8_t(s[1] * a / 256), d[2] = uint8_t(s[0] * a / 256);
        d[3] = uint8_t(a);
      }  // alpha 0: the four bytes stay zero
    }
  }
  return err::kOk;
}

int32_t Pic_RunLength(const uint8_t *record, size_t size, ByteVec *outRecord) {
  if (!record || size < kPicHeader || !HasMagic(record, kPicMagic)) return err::kFile;
  const uint32_t row_bytes = GetLe16(record + 8), width = GetLe16(record + 10), height = GetLe16(record + 12);
  const uint16_t bits = GetLe16(record + 14);
  const uint32_t palette = GetLe32(record + 20);
  const bool packs = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  const uint64_t pixels_at = kPicHeader + uint64_t(palette) * 4;
  if (uint32_t(width) * 2 > 0xFFFF) return err::kFile;  // the packed row length is a u16
  if (packs && (uint64_t(row_bytes) * 8 < uint64_t(width) * bits || pixels_at > size ||
                uint64_t(row_bytes) * height > size - pixels_at))
    return err::kFile;

  const size_t worst = packs ? size_t(width) * height * 3 : 0;
  try {
    outRecord->assign(kPicHeader + worst + 1, 0);
  } catch (const std::bad_alloc &) {
    return err::kOs;
  }
  uint8_t *out = outRecord->data() + kPicHeader;
  if (packs) {
    const PixelReader reader{record + kPicHeader, palette, bits};
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t *row = record + pixels_at + size_t(y) * row_bytes;
      for (uint32_t x = 0; x < width;) {
        const uint32_t key = reader.Key(row, x);
        uint32_t more = 0;
        while (more < uint32_t(kPicRunMax) && x + more + 1 < width && reader.Key(row, x + more + 1) == key)
          ++more;
        PutLe16(out, reader.Colour(key));
        out[2] = uint8_t(more);
        out += 3;
        x += more + 1;
      }
    }
  }
  const size_t length = size_t(out - outRecord->data());
  outRecord->resize(length + 1);
  (*outRecord)[length] = 0;
  PutHeader(outRecord->data(), uint32_t(length), width * 2, width, height, 16, 1, 1, 0, width * height * 2,
            GetLe32(record + 28) | PIC_FLAG_RLE);
  return err::kOk;
}

int32_t Pic_FromImageBytes(const char *extension, const uint8_t *data, size_t size, int packFlag,
                           ByteVec *outRecord, uint32_t *outLength) {
  if (!extension || !*extension || !outRecord) return err::kFile;
  ByteVec record;
  int32_t rc;
  PngPixels rgba;
  if (::strcasecmp(extension, "png") == 0 && Png_LoadRgba(data, size, &rgba)) {
    rc = Pic_FromRgba(rgba, &record);
  } else {
    Bitmap bmp;
    if (::strcasecmp(extension, "png") == 0)
      rc = Png_DecodeBitmap(data, size, &bmp);
    else if (::strcasecmp(extension, "bmp") == 0)
      rc = Bmp_Decode(data, size, &bmp);
    else if (::strcasecmp(extension, "jpg") == 0 || ::strcasecmp(extension, "jpe") == 0 ||
             ::strcasecmp(extension, "jpeg") == 0)
      rc = Jpeg_Decode(data, size, &bmp);
    else if (::strcasecmp(extension, "gif") == 0)
      rc = Gif_Decode(data, size, &bmp);
    else
      rc = err::kFile;
    if (rc == err::kOk) rc = Pic_FromBitmap(bmp, &record);
  }
  if (rc) return rc;
  if (packFlag) {
    // A packed record that cannot be had leaves the unpacked one.
    ByteVec packed;
    if (Pic_RunLength(record.data(), record.size() - 1, &packed) == err::kOk) record.swap(packed);
  }
  if (outLength) *outLength = uint32_t(record.size() - 1);
  *outRecord = std::move(record);
  return err::kOk;
}

int32_t Pic_FromImageFile(const char *path, int packFlag, ByteVec *outRecord, uint32_t *outLength) {
  if (!path) return err::kFile;
  const char *dot = std::strrchr(path, '.');
  if (!dot || !dot[1] || std::strchr(dot, '/')) return err::kFile;
  ByteVec data;
  int32_t rc = File_ReadAll(path, &data);
  if (rc) return rc == err::kFileNotExist ? err::kFile : rc;
  return Pic_FromImageBytes(dot + 1, data.data(), data.size(), packFlag, outRecord, outLength);
}

}  // namespace quelvo
