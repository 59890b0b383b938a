#include "core/lcd_paint.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "base/errors.h"
#include "base/le_bytes.h"
#include "base/trace.h"

namespace quelvo {
namespace {

// The colour a run paints, in the buffer's pixel width.
template <PixelForm kForm>
inline uint32_t RunColour(const uint8_t *run) {
  if constexpr (kForm == PixelForm::k32) {
    return (uint32_t{run[2]} << 16) | (uint32_t{run[1]} << 8) | run[0];
  } else {
    const uint32_t c = GetLe16(run);
    if constexpr (kForm == PixelForm::k16Widened) return static_cast<uint16_t>(((c >> 5) << 6) | (c & 0x1F));
    return c;
  }
}

template <PixelForm kForm>
using PixelOf = std::conditional_t<kForm == PixelForm::k32, uint32_t, uint16_t>;

// Where painting the runs from (row, col) ends: the row and column after
// the last pixel, each run cut at the region's right edge, rows stopping at
// its bottom.
template <uint32_t kStep>
void PaintEnd(const uint8_t *runs, const uint8_t *end, uint32_t left, uint32_t right, uint32_t bottom, uint32_t &row,
              uint32_t &col) {
  for (const uint8_t *run = runs; run < end && row < bottom; run += kStep) {
    col += uint32_t{run[kStep - 1]} + 1;
    if (col >= right) {
      ++row;
      col = left;
    }
  }
}

// Runs from (row, col) on, each cut at the region's right edge, rows
// stopping at its bottom. Short runs are the common case on a screen of
// text, and their varying lengths defeat branch prediction in an exact
// loop: a short run stores a fixed kWide pixels instead, whenever the
// pixels past it are ones this piece paints later anyway (known from a
// first pass over the lengths), so nothing outside the piece is touched.
template <PixelForm kForm>
void PaintRuns(const uint8_t *runs, uint32_t length, uint32_t row_length, uint32_t left, uint32_t right,
               uint32_t bottom, uint32_t row, uint32_t col, void *pixels) {
  using Pixel = PixelOf<kForm>;
  constexpr uint32_t kStep = kForm == PixelForm::k32 ? 4 : 3;
  constexpr uint32_t kWide = 16;
  const uint8_t *const end = runs + length / kStep * kStep;
  uint32_t end_row = row, end_col = col;
  PaintEnd<kStep>(runs, end, left, right, bottom, end_row, end_col);
  Pixel *line = static_cast<Pixel *>(pixels) + uint64_t{row} * row_length;
  for (const uint8_t *run = runs; run < end && row < bottom; run += kStep) {
    const uint32_t n = uint32_t{run[kStep - 1]} + 1;
    const Pixel colour = static_cast<Pixel>(RunColour<kForm>(run));
    const uint32_t painted_to = row < end_row ? right : end_col;  // this row is painted up to here
    if (n <= kWide && col + kWide <= painted_to) {
      Pixel *p = line + col;
      for (uint32_t k = 0; k < kWide; ++k) p[k] = colour;
    } else {
      const uint32_t stop = right - col < n ? right : col + n;
      std::fill(line + col, line + stop, colour);
    }
    col += n;
    if (col >= right) {
      ++row;
      col = left;
      line += row_length;
    }
  }
}

template <PixelForm kForm>
void PaintWrapped(const uint8_t *runs, uint32_t length, uint64_t at, uint64_t end, void *pixels) {
  using Pixel = PixelOf<kForm>;
  constexpr uint32_t kStep = kForm == PixelForm::k32 ? 4 : 3;
  Pixel *out = static_cast<Pixel *>(pixels);
  for (const uint8_t *run = runs, *stop = runs + length / kStep * kStep; run < stop && at < end; run += kStep) {
    const uint64_t n = std::min<uint64_t>(uint64_t{run[kStep - 1]} + 1, end - at);  // clipped at the image's end
    std::fill_n(out + at, n, static_cast<Pixel>(RunColour<kForm>(run)));
    at += n;
  }
}

int32_t NotPacked(const LcdPiece &piece) {
  return Trace_Fail(err::kImageNotPacked, "screen piece", nullptr, "kind %u, not run-length", piece.kind);
}

}  // namespace

int32_t Lcd_SplitPiece(const uint8_t *data, uint32_t length, LcdPiece *piece) {
  if (length < kLcdPieceHead)
    return Trace_Bytes(err::kReplyLength, "screen piece", nullptr, data, length, "shorter than its %u-byte head",
                       kLcdPieceHead);
  piece->next = GetLeI32(data);
  piece->kind = GetLe16(data + 4);
  piece->run_length = GetLe16(data + 6);
  piece->runs = data + kLcdPieceHead;
  if (piece->run_length <= length - kLcdPieceHead) return err::kOk;
  return Trace_Bytes(err::kReplyLength, "screen piece", nullptr, data, length, "%u bytes of runs announced",
                     piece->run_length);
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
  if (piece.kind != kLcdRunLength) return NotPacked(piece);
  if (image.bits != (form == PixelForm::k32 ? 32 : 16))
    return Trace_Fail(err::kImageDepth, "screen", nullptr, "%d bits a pixel cannot be painted in this form",
                      image.bits);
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
  if (g.width == 0) return err::kOk;
  const uint32_t rl = static_cast<uint32_t>(image.row_length);
  switch (form) {
    case PixelForm::k16: PaintRuns<PixelForm::k16>(piece.runs, piece.run_length, rl, g.x, right, bottom, row, col, pixels); break;
    case PixelForm::k16Widened:
      PaintRuns<PixelForm::k16Widened>(piece.runs, piece.run_length, rl, g.x, right, bottom, row, col, pixels);
      break;
    case PixelForm::k32: PaintRuns<PixelForm::k32>(piece.runs, piece.run_length, rl, g.x, right, bottom, row, col, pixels); break;
  }
  return err::kOk;
}

int32_t Lcd_PaintImage(uint32_t width, uint32_t height, uint32_t position, const LcdPiece &piece, PixelForm form,
                       void *pixels) {
  if (piece.kind != kLcdRunLength) return NotPacked(piece);
  if (piece.run_length > kLcdMaxRunData)
    return Trace_Fail(err::kReplyLength, "image piece", nullptr, "%u bytes of runs", piece.run_length);
  uint32_t row = position >> 16, col = position & 0xFFFF;
  if (col >= width) ++row, col = 0;
  if (row >= height) return Trace_Fail(err::kReplyLength, "image piece", nullptr, "row %u of %u", row, height);
  const uint64_t at = uint64_t{row} * width + col, end = uint64_t{width} * height;
  switch (form) {
    case PixelForm::k16: PaintWrapped<PixelForm::k16>(piece.runs, piece.run_length, at, end, pixels); break;
    case PixelForm::k16Widened: PaintWrapped<PixelForm::k16Widened>(piece.runs, piece.run_length, at, end, pixels); break;
    case PixelForm::k32: PaintWrapped<PixelForm::k32>(piece.runs, piece.run_length, at, end, pixels); break;
  }
  return err::kOk;
}

}  // namespace quelvo
