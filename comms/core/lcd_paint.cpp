#include "core/lcd_paint.h"

#include <algorithm>
#include <cstring>

#include "core/errcodes.h"

namespace quelvo {
namespace {

uint32_t RunBytes(PixelForm form) { return form == PixelForm::k32 ? 4 : 3; }

// The colour a run paints, in the buffer's pixel width.
uint32_t RunColour(const uint8_t *run, PixelForm form) {
  if (form == PixelForm::k32) return (uint32_t{run[2]} << 16) | (uint32_t{run[1]} << 8) | run[0];
  const uint16_t c = static_cast<uint16_t>(run[0] | (run[1] << 8));
  if (form == PixelForm::k16Widened) return static_cast<uint16_t>(((c >> 5) << 6) | (c & 0x1F));
  return c;
}

void Fill(void *pixels, uint64_t at, uint32_t n, uint32_t colour, PixelForm form) {
  if (form == PixelForm::k32) {
    std::fill_n(static_cast<uint32_t *>(pixels) + at, n, colour);
  } else {
    std::fill_n(static_cast<uint16_t *>(pixels) + at, n, static_cast<uint16_t>(colour));
  }
}

}  // namespace

int32_t Lcd_SplitPiece(const uint8_t *data, uint32_t length, LcdPiece *piece) {
  if (length < kLcdPieceHead) return err::kReplyLength;
  piece->next = static_cast<int32_t>(uint32_t{data[0]} | (uint32_t{data[1]} << 8) | (uint32_t{data[2]} << 16) |
                                     (uint32_t{data[3]} << 24));
  piece->kind = static_cast<uint16_t>(data[4] | (data[5] << 8));
  piece->run_length = static_cast<uint16_t>(data[6] | (data[7] << 8));
  piece->runs = data + kLcdPieceHead;
  return piece->run_length > length - kLcdPieceHead ? err::kReplyLength : err::kOk;
}

int32_t Lcd_CheckImage(const LcdImage &image, int32_t region) {
  if (image.region_count < 0 || image.region_count > static_cast<int32_t>(kLcdMaxRegions)) return err::kArgument;
  if (region < 0 || region >= image.region_count || image.row_length < 1) return err::kArgument;
  for (int32_t i = 0; i < image.region_count; ++i) {
    const LcdRegion &g = image.regions[i];
    if (uint32_t{g.x} + g.width > static_cast<uint32_t>(image.row_length)) return err::kArgument;
  }
  return err::kOk;
}

int32_t Lcd_PaintScreen(const LcdImage &image, int32_t region, uint32_t position, const LcdPiece &piece,
                        PixelForm form, void *pixels) {
  if (piece.kind != kLcdRunLength) return err::kImageNotPacked;
  if (image.bits != (form == PixelForm::k32 ? 32 : 16)) return err::kImageDepth;
  const int32_t rc = Lcd_CheckImage(image, region);
  if (rc != err::kOk) return rc;
  const LcdRegion &g = image.regions[region];
  const uint32_t right = uint32_t{g.x} + g.width, bottom = uint32_t{g.y} + g.height;
  uint32_t row = position >> 16, col = position & 0xFFFF;
  if (col < g.x || col >= right) {
    if (col >= right) ++row;
    col = g.x;
  }
  row = std::max<uint32_t>(row, g.y);
  const uint32_t step = RunBytes(form);
  for (uint32_t at = 0; at + step <= piece.run_length && row < bottom && g.width; at += step) {
    const uint8_t *run = piece.runs + at;
    const uint32_t n = uint32_t{run[step - 1]} + 1;
    // Clipped at the region's right edge; the rest of the row starts anew.
    Fill(pixels, uint64_t{row} * static_cast<uint32_t>(image.row_length) + col, std::min(n, right - col),
         RunColour(run, form), form);
    col += n;
    if (col >= right) ++row, col = g.x;
  }
  return err::kOk;
}

int32_t Lcd_PaintImage(uint32_t width, uint32_t height, uint32_t position, const LcdPiece &piece, PixelForm form,
                       void *pixels) {
  if (piece.kind != kLcdRunLength) return err::kImageNotPacked;
  if (piece.run_length > kLcdMaxRunData) return err::kReplyLength;
  uint32_t row = position >> 16, col = position & 0xFFFF;
  if (col >= width) ++row, col = 0;
  if (row >= height) return err::kReplyLength;
  uint64_t at = uint64_t{row} * width + col;
  const uint64_t end = uint64_t{width} * height;
  const uint32_t step = RunBytes(form);
  for (uint32_t b = 0; b + step <= piece.run_length && at < end; b += step) {
    const uint8_t *run = piece.runs + b;
    const uint64_t n = std::min<uint64_t>(uint64_t{run[step - 1]} + 1, end - at);  // clipped at the image's end
    Fill(pixels, at, static_cast<uint32_t>(n), RunColour(run, form), form);
    at += n;
  }
  return err::kOk;
}

}  // namespace quelvo
