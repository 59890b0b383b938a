// JPEG through the system's libjpeg (libjpeg-turbo), in two steps: the
// header, then the rows straight into the bitmap. libjpeg's errors end in a
// long jump back into the step that is running, across libjpeg's own frames
// only; its state lives in the job record, which the C++ owner destroys.
// libjpeg only warns when the data end early and fills the rest of the
// picture grey; a picture that ends early is refused like any other error.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "base/errors.h"
#include "base/trace.h"
#include "pack/bitmap.h"

namespace quelvo {
namespace {

struct JpegJob {
  jpeg_error_mgr err;  // first: the error hooks get it as their pointer
  jmp_buf jump;
  jpeg_decompress_struct cinfo;
  bool live;
  bool grey;
  uint32_t width, height;
  uint8_t density_unit;
  uint16_t x_density, y_density;
};

void OnError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegJob *>(cinfo->err)->jump, 1); }
void OnMessage(j_common_ptr) {}
// Warnings (level -1) go on, except the one for data that end early.
void OnEmit(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) OnError(cinfo);
}

int ReadHeader(JpegJob *job, const uint8_t *data, size_t size) {
  jpeg_decompress_struct *cinfo = &job->cinfo;
  cinfo->err = jpeg_std_error(&job->err);
  job->err.error_exit = OnError;
  job->err.output_message = OnMessage;
  job->err.emit_message = OnEmit;
  if (setjmp(job->jump)) return -1;
  jpeg_create_decompress(cinfo);
  job->live = true;
  jpeg_mem_src(cinfo, const_cast<unsigned char *>(data), static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  job->grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
  cinfo->out_color_space = job->grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  if (cinfo->saw_JFIF_marker) {
    job->density_unit = cinfo->density_unit;
    job->x_density = cinfo->X_density, job->y_density = cinfo->Y_density;
  }
  // The size only: starting the decompression allocates for the whole
  // picture (a multi-scan file buffers every coefficient), so it waits
  // until the bitmap has taken the size as within its limits.
  jpeg_calc_output_dimensions(cinfo);
  job->width = cinfo->output_width, job->height = cinfo->output_height;
  return 0;
}

// The rows, bottom-up, `stride` bytes apart from `pixels`.
int ReadRows(JpegJob *job, uint8_t *pixels, size_t stride) {
  jpeg_decompress_struct *cinfo = &job->cinfo;
  if (setjmp(job->jump)) return -1;
  jpeg_start_decompress(cinfo);
  const uint32_t h = cinfo->output_height;
  while (cinfo->output_scanline < h) {
    JSAMPROW row = pixels + size_t(h - 1 - cinfo->output_scanline) * stride;
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_decompress(cinfo);
  return 0;
}

// libjpeg's own words for why it stopped.
int32_t Refused(JpegJob &j) {
  char why[JMSG_LENGTH_MAX] = "no data";
  if (Trace_Enabled() && j.cinfo.err) j.err.format_message(reinterpret_cast<j_common_ptr>(&j.cinfo), why);
  return Trace_Fail(err::kFile, "jpeg", nullptr, "%s", why);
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
    ~Owner() {
      if (job.live) jpeg_destroy_decompress(&job.cinfo);
    }
  } owner;
  JpegJob &j = owner.job;
  if (!data || size == 0 || ReadHeader(&j, data, size) != 0) return Refused(j);
  int32_t rc = Bitmap_Init(out, j.width, j.height, j.grey ? 8 : 24, j.grey ? 256 : 0,
                           PerMetre(j.density_unit, j.x_density), PerMetre(j.density_unit, j.y_density));
  if (rc) return rc;
  if (j.grey)
    for (int k = 0; k < 256; ++k) std::memset(&out->palette[4 * size_t(k)], k, 3);
  if (ReadRows(&j, out->Pixels(), out->Stride()) != 0) return Refused(j);
  return err::kOk;
}

}  // namespace quelvo
