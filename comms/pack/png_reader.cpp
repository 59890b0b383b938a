// PNG through the system's libpng, in two steps: the header (sizes, the
// transforms), then the rows straight into memory the caller made for them.
// libpng reports errors by a long jump back into the step that is running;
// only libpng's own frames and the step's plain locals lie between, and the
// libpng structures hang off the job record, which its C++ owner destroys.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "base/errors.h"
#include "base/trace.h"
#include "pack/bitmap.h"

namespace quelvo {
namespace {

enum PngMode { kRgbaOnly, kBgr24 };

struct PngJob {
  const uint8_t *data;
  size_t size;
  size_t pos;
  PngMode mode;
  png_structp png;
  png_infop info;
  uint32_t width, height;
  uint32_t x_per_metre, y_per_metre;
  char error[96];  // libpng's words for why it stopped
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto *job = static_cast<PngJob *>(png_get_io_ptr(png));
  if (n > job->size - job->pos) png_error(png, "truncated");
  std::memcpy(out, job->data + job->pos, n);
  job->pos += n;
}

void OnError(png_structp png, png_const_charp message) {
  auto *job = static_cast<PngJob *>(png_get_error_ptr(png));
  std::snprintf(job->error, sizeof job->error, "%s", message ? message : "");
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

void Destroy(PngJob *job) {
  if (job->png) png_destroy_read_struct(&job->png, job->info ? &job->info : nullptr, nullptr);
  job->png = nullptr;
  job->info = nullptr;
}

// The header and the transforms of the mode: 0 when the picture comes out as
// the mode wants it, 1 when it does not, -1 on a read error.
int ReadHeader(PngJob *job) {
  job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, OnError, OnWarning);
  if (!job->png) return -1;
  job->info = png_create_info_struct(job->png);
  if (!job->info) return -1;
  png_structp png = job->png;
  png_infop info = job->info;
  if (setjmp(png_jmpbuf(png))) return -1;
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
  const bool fits = job->mode == kRgbaOnly
                        ? png_get_bit_depth(png, info) == 8 && png_get_channels(png, info) == 4
                        : png_get_bit_depth(png, info) * png_get_channels(png, info) == 24;
  if (!fits) return 1;
  job->width = png_get_image_width(png, info);
  job->height = png_get_image_height(png, info);
  png_uint_32 xr = 0, yr = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &xr, &yr, &unit) && unit == PNG_RESOLUTION_METER)
    job->x_per_metre = xr, job->y_per_metre = yr;
  return 0;
}

// The rows into the places `rows` names (one per row, top row first).
int ReadRows(PngJob *job, png_bytepp rows) {
  png_structp png = job->png;
  if (setjmp(png_jmpbuf(png))) return -1;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return 0;
}

struct JobOwner {
  PngJob job{};
  JobOwner(const uint8_t *data, size_t size, PngMode mode) {
    job.data = data, job.size = size, job.mode = mode;
  }
  ~JobOwner() { Destroy(&job); }
};

int32_t Refused(const PngJob &job) {
  return Trace_Fail(err::kFile, "png", nullptr, "%s", job.error[0] ? job.error : "not a PNG picture");
}

// Row pointers into bottom-up rows of `stride` bytes from `base`.
std::vector<png_bytep> BottomUpRows(uint8_t *base, uint32_t height, size_t stride) {
  std::vector<png_bytep> rows(height);
  for (uint32_t y = 0; y < height; ++y) rows[y] = base + size_t(height - 1 - y) * stride;
  return rows;
}

}  // namespace

int32_t Png_LoadRgba(const uint8_t *data, size_t size, PngPixels *out) {
  JobOwner owner(data, size, kRgbaOnly);
  if (!data) return Refused(owner.job);
  const int header = ReadHeader(&owner.job);
  if (header > 0) return kPngNotRgba;
  if (header < 0) return Refused(owner.job);
  const PngJob &j = owner.job;
  const uint64_t bytes = uint64_t(j.width) * 4 * j.height;
  // Too big as it is: as 24 bits it would fit, but lose its transparency.
  if (j.width == 0 || j.height == 0 || bytes > Pic_MaxPixelBytes())
    return Trace_Fail(err::kFile, "png", nullptr, "%ux%u pixels with alpha: %llu bytes, the limit is %llu", j.width,
                      j.height, static_cast<unsigned long long>(bytes),
                      static_cast<unsigned long long>(Pic_MaxPixelBytes()));
  try {
    out->store.assign(kPicRecordHeader + size_t(bytes) + 1, 0);
    std::vector<png_bytep> rows = BottomUpRows(out->Rgba(), j.height, size_t(j.width) * 4);
    if (ReadRows(&owner.job, rows.data()) != 0) return Refused(owner.job);
  } catch (const std::bad_alloc &) {
    return Trace_Errno(err::kOs, "new", nullptr, ENOMEM);
  }
  out->width = j.width, out->height = j.height, out->depth = 32;
  return err::kOk;
}

int32_t Png_DecodeBitmap(const uint8_t *data, size_t size, Bitmap *out) {
  JobOwner owner(data, size, kBgr24);
  if (!data || ReadHeader(&owner.job) != 0) return Refused(owner.job);
  const PngJob &j = owner.job;
  int32_t rc = Bitmap_Init(out, j.width, j.height, 24, 0, int32_t(j.x_per_metre), int32_t(j.y_per_metre));
  if (rc) return rc;
  try {
    std::vector<png_bytep> rows = BottomUpRows(out->Pixels(), j.height, out->Stride());
    if (ReadRows(&owner.job, rows.data()) != 0) return Refused(owner.job);
  } catch (const std::bad_alloc &) {
    return Trace_Errno(err::kOs, "new", nullptr, ENOMEM);
  }
  return err::kOk;
}

}  // namespace quelvo
