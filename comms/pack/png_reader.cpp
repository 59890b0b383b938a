// PNG through the system's libpng. libpng reports errors by a long jump back
// to RunPng; only libpng's own frames and RunPng's plain locals lie between,
// and every buffer that must survive the jump hangs off the job record, which
// the C++ caller owns and frees.
#include <png.h>

#include <cstdlib>
#include <cstring>

#include "core/errcodes.h"
#include "pack/bitmap.h"

namespace quelvo {
namespace {

enum PngMode { kRgbaOnly, kBgr24 };

struct PngJob {
  const uint8_t *data;
  size_t size;
  size_t pos;
  PngMode mode;
  // Results; pixels and rows are malloc'd and freed by the caller.
  uint8_t *pixels;
  png_bytep *rows;
  uint32_t width, height;
  uint32_t x_per_metre, y_per_metre;
  bool bottom_up;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto *job = static_cast<PngJob *>(png_get_io_ptr(png));
  if (n > job->size - job->pos) png_error(png, "truncated");
  std::memcpy(out, job->data + job->pos, n);
  job->pos += n;
}

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// 0 with the pixels in the job; 1 when the picture does not fit the mode;
// -1 on any read error. Holds no C++ object: the long jump may cross it.
int RunPng(PngJob *job) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, OnError, OnWarning);
  if (!png) return -1;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return -1;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return -1;
  }
  png_set_read_fn(png, job, ReadFromMemory);
  png_set_user_limits(png, kPicMaxSide, kPicMaxSide);
  png_read_info(png, info);
  png_set_expand(png);
  if (job->mode == kBgr24) {
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const int depth = png_get_bit_depth(png, info) * png_get_channels(png, info);
  const bool fits = job->mode == kRgbaOnly
                        ? png_get_bit_depth(png, info) == 8 && png_get_channels(png, info) == 4
                        : depth == 24;
  uint64_t stride = job->mode == kRgbaOnly ? uint64_t(w) * 4 : Bitmap_Stride(w, 24);
  if (!fits || w == 0 || h == 0 || stride * h > kPicMaxPixelBytes ||
      png_get_rowbytes(png, info) > stride) {
    png_destroy_read_struct(&png, &info, nullptr);
    return fits ? -1 : 1;
  }
  job->width = w, job->height = h;
  png_uint_32 xr = 0, yr = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &xr, &yr, &unit) && unit == PNG_RESOLUTION_METER)
    job->x_per_metre = xr, job->y_per_metre = yr;
  job->pixels = static_cast<uint8_t *>(std::calloc(size_t(stride * h), 1));
  job->rows = static_cast<png_bytep *>(std::malloc(sizeof(png_bytep) * h));
  if (!job->pixels || !job->rows) png_error(png, "memory");
  for (uint32_t y = 0; y < h; ++y)
    job->rows[y] = job->pixels + size_t(job->bottom_up ? h - 1 - y : y) * size_t(stride);
  png_read_image(png, job->rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return 0;
}

struct JobOwner {
  PngJob job{};
  JobOwner(const uint8_t *data, size_t size, PngMode mode, bool bottom_up) {
    job.data = data, job.size = size, job.mode = mode, job.bottom_up = bottom_up;
  }
  ~JobOwner() {
    std::free(job.pixels);
    std::free(job.rows);
  }
};

}  // namespace

bool Png_LoadRgba(const uint8_t *data, size_t size, PngPixels *out) {
  JobOwner owner(data, size, kRgbaOnly, false);
  if (RunPng(&owner.job) != 0) return false;
  const PngJob &j = owner.job;
  out->width = j.width, out->height = j.height, out->depth = 32;
  out->rgba.assign(j.pixels, j.pixels + size_t(j.width) * 4 * j.height);
  return true;
}

int32_t Png_DecodeBitmap(const uint8_t *data, size_t size, Bitmap *out) {
  JobOwner owner(data, size, kBgr24, true);
  if (RunPng(&owner.job) != 0) return err::kFile;
  const PngJob &j = owner.job;
  int32_t rc = Bitmap_Init(out, j.width, j.height, 24, 0, int32_t(j.x_per_metre), int32_t(j.y_per_metre));
  if (rc) return rc;
  std::memcpy(out->pixels.data(), j.pixels, out->pixels.size());
  return err::kOk;
}

}  // namespace quelvo
