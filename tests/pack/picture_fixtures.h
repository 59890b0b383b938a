// Picture files for the tests, made in memory: BMP laid out by hand, PNG,
// JPEG and GIF through the system libraries' own writers. Pixels are given
// top row first; Rgba is 4 bytes a pixel.
#pragma once
#include <cstdio>  // before jpeglib.h, which needs FILE

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bytes.h"

namespace packtest {

using testsupport::Bytes;

struct BmpSpec {
  int32_t width = 1, height = 1;  // height < 0: top-down rows
  uint16_t bits = 24;
  uint32_t compression = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  Bytes rows;                     // the pixel data as stored (padding included), or RLE codes
  int32_t x_per_metre = 2835, y_per_metre = 2835;
};

inline Bytes MakeBmp(const BmpSpec &s) {
  using testsupport::Le16;
  using testsupport::Le32;
  const uint32_t offset = 14 + 40 + 4 * uint32_t(s.palette.size());
  Bytes b = {'B', 'M'};
  Le32(b, offset + uint32_t(s.rows.size()));
  Le32(b, 0);
  Le32(b, offset);
  Le32(b, 40);
  Le32(b, uint32_t(s.width));
  Le32(b, uint32_t(s.height));
  Le16(b, 1);
  Le16(b, s.bits);
  Le32(b, s.compression);
  Le32(b, uint32_t(s.rows.size()));
  Le32(b, uint32_t(s.x_per_metre));
  Le32(b, uint32_t(s.y_per_metre));
  Le32(b, uint32_t(s.palette.size()));
  Le32(b, 0);
  for (uint32_t c : s.palette) Le32(b, c);
  b.insert(b.end(), s.rows.begin(), s.rows.end());
  return b;
}

// 24-bit rows from RGB pixels (top row first), stored bottom-up and padded.
inline Bytes Bgr24Rows(int w, int h, const Bytes &rgb_top_first) {
  const int stride = (w * 3 + 3) & ~3;
  Bytes rows(size_t(stride) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t *p = &rgb_top_first[(size_t(y) * w + x) * 3];
      uint8_t *d = &rows[size_t(h - 1 - y) * stride + size_t(x) * 3];
      d[0] = p[2], d[1] = p[1], d[2] = p[0];
    }
  return rows;
}

// format: a PNG_FORMAT_* of the simplified API; pixels as that format lays them out.
inline Bytes MakePng(int w, int h, uint32_t format, const void *pixels) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = uint32_t(w);
  image.height = uint32_t(h);
  image.format = format;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr);
  Bytes out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr)) return {};
  out.resize(size);
  return out;
}

// components 3 (RGB) or 1 (grey); density in dots per inch; progressive:
// the picture in several scans rather than one.
inline Bytes MakeJpeg(int w, int h, int components, const Bytes &pixels, int quality = 95,
                      uint16_t dpi = 72, bool progressive = false) {
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char *mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = components;
  c.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  c.density_unit = 1;
  c.X_density = dpi;
  c.Y_density = dpi;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&pixels[size_t(c.next_scanline) * w * components]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  Bytes out(mem, mem + size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

inline int GifWriteToBytes(GifFileType *gif, const GifByteType *data, int n) {
  auto *out = static_cast<Bytes *>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

// One image of w x h at (left, top) on a screen of sw x sh; palette 0x00RRGGBB
// (a power of two entries), indices top row first.
inline Bytes MakeGif(int sw, int sh, int left, int top, int w, int h, const std::vector<uint32_t> &palette,
                     const Bytes &indices, uint8_t background = 0, bool interlace = false) {
  Bytes out;
  int error = 0;
  GifFileType *gif = EGifOpen(&out, GifWriteToBytes, &error);
  if (!gif) return {};
  std::vector<GifColorType> colours(palette.size());
  for (size_t i = 0; i < palette.size(); ++i)
    colours[i] = {uint8_t(palette[i] >> 16), uint8_t(palette[i] >> 8), uint8_t(palette[i])};
  ColorMapObject *map = GifMakeMapObject(int(palette.size()), colours.data());
  EGifPutScreenDesc(gif, sw, sh, 8, background, map);
  EGifPutImageDesc(gif, left, top, w, h, interlace, nullptr);
  if (!interlace) {
    for (int y = 0; y < h; ++y) EGifPutLine(gif, const_cast<GifPixelType *>(&indices[size_t(y) * w]), w);
  } else {
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < h; y += step[pass])
        EGifPutLine(gif, const_cast<GifPixelType *>(&indices[size_t(y) * w]), w);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

}  // namespace packtest
