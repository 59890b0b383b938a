// JPEG through the system's libjpeg (libjpeg-turbo). Its errors end in a
// long jump back to RunJpeg, across libjpeg's own frames only; the output
// buffer hangs off the job record that the C++ caller owns and frees.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "core/errcodes.h"
#include "pack/bitmap.h"

namespace quelvo {
namespace {

struct JpegJob {
  jpeg_error_mgr err;  // first: the error hooks get it as their pointer
  jmp_buf jump;
  jpeg_decompress_struct cinfo;  // here, not on RunJpeg's stack: it is read after the jump
  const uint8_t *data;
  size_t size;
  uint8_t *pixels;  // malloc'd, bottom row first
  uint32_t width, height, stride;
  bool grey;
  uint8_t density_unit;
  uint16_t x_density, y_density;
};

void OnError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegJob *>(cinfo->err)->jump, 1); }
void OnMessage(j_common_ptr) {}

int RunJpeg(JpegJob *job) {
  jpeg_decompress_struct &cinfo = job->cinfo;
  cinfo.err = jpeg_std_error(&job->err);
  job->err.error_exit = OnError;
  job->err.output_message = OnMessage;
  if (setjmp(job->jump)) {
    jpeg_destroy_decompress(&cinfo);
    return -1;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<unsigned char *>(job->data), static_cast<unsigned long>(job->size));
  jpeg_read_header(&cinfo, TRUE);
  job->grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  cinfo.out_color_space = job->grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  if (cinfo.saw_JFIF_marker) {
    job->density_unit = cinfo.density_unit;
    job->x_density = cinfo.X_density, job->y_density = cinfo.Y_density;
  }
  jpeg_start_decompress(&cinfo);
  const uint32_t w = cinfo.output_width, h = cinfo.output_height;
  const uint64_t stride = Bitmap_Stride(w, job->grey ? 8 : 24);
  if (w == 0 || h == 0 || w > kPicMaxSide || h > kPicMaxSide || stride * h > kPicMaxPixelBytes) {
    jpeg_destroy_decompress(&cinfo);
    return -1;
  }
  job->width = w, job->height = h, job->stride = uint32_t(stride);
  job->pixels = static_cast<uint8_t *>(std::calloc(size_t(stride * h), 1));
  if (!job->pixels) {
    jpeg_destroy_decompress(&cinfo);
    return -1;
  }
  while (cinfo.output_scanline < h) {
    JSAMPROW row = job->pixels + size_t(h - 1 - cinfo.output_scanline) * size_t(stride);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return 0;
}

// Pixels per metre from the JFIF density (unit 1: per inch, 2: per cm).
int32_t PerMetre(uint8_t unit, uint16_t density) {
  if (unit == 1) return int32_t(density * 10000 / 254);
  if (unit == 2) return int32_t(density) * 100;
  return 0;
}

}  // namespace

int32_t Jpeg_Decode(const uint8_t *data, size_t size, Bitmap *out) {
  struct Owner {
    JpegJob job{};
    ~Owner() { std::free(job.pixels); }
  } owner;
  owner.job.data = data, owner.job.size = size;
  if (!data || size == 0 || RunJpeg(&owner.job) != 0) return err::kFile;
  const JpegJob &j = owner.job;
  int32_t rc = Bitmap_Init(out, j.width, j.height, j.grey ? 8 : 24, j.grey ? 256 : 0,
                           PerMetre(j.density_unit, j.x_density), PerMetre(j.density_unit, j.y_density));
  if (rc) return rc;
  if (j.grey)
    for (int k = 0; k < 256; ++k) std::memset(&out->palette[4 * size_t(k)], k, 3);
  std::memcpy(out->pixels.data(), j.pixels, out->pixels.size());
  return err::kOk;
}

}  // namespace quelvo
