// The screen and camera painters on their own: an image record and a raw
// piece reply from the input, painted into a buffer exactly as large as the
// record's regions (screen) or the image (camera) say, so ASan sees a write
// outside it, and compared with a plain pixel-by-pixel painter. Input: form byte, then for the screen the 52-byte image
// record, region and position; for the camera width, height and position;
// then the reply data.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/lcd_paint.h"
#include "fuzz_input.h"

using namespace quelvo;

namespace {

size_t ScreenPixels(const LcdImage &img) {
  size_t rows = 0;
  for (int32_t i = 0; i < img.region_count && i < static_cast<int32_t>(kLcdMaxRegions); ++i)
    rows = std::max<size_t>(rows, size_t{img.regions[i].y} + img.regions[i].height);
  return rows * static_cast<size_t>(std::max<int32_t>(img.row_length, 0));
}

// The plain painter, pixel by pixel, that the fast one must match exactly:
// the same pixels painted, nothing else touched.
template <typename Pixel>
void PaintExactly(const LcdImage &img, int32_t region, uint32_t position, const LcdPiece &piece, PixelForm form,
                  Pixel *out) {
  if (piece.kind != kLcdRunLength) return;
  const LcdRegion &g = img.regions[region];
  const uint32_t right = uint32_t{g.x} + g.width, bottom = uint32_t{g.y} + g.height;
  uint32_t row = position >> 16, col = position & 0xFFFF;
  if (col < g.x || col >= right) {
    if (col >= right) ++row;
    col = g.x;
  }
  row = std::max<uint32_t>(row, g.y);
  if (g.width == 0) return;
  const uint32_t step = form == PixelForm::k32 ? 4 : 3;
  for (uint32_t at = 0; at + step <= piece.run_length && row < bottom; at += step) {
    const uint8_t *r = piece.runs + at;
    uint32_t c = form == PixelForm::k32 ? (uint32_t{r[2]} << 16) | (uint32_t{r[1]} << 8) | r[0] : r[0] | (uint32_t{r[1]} << 8);
    if (form == PixelForm::k16Widened) c = static_cast<uint16_t>(((c >> 5) << 6) | (c & 0x1F));
    const uint32_t n = uint32_t{r[step - 1]} + 1;
    for (uint32_t k = 0; k < n && col + k < right; ++k) out[size_t{row} * static_cast<uint32_t>(img.row_length) + col + k] = static_cast<Pixel>(c);
    col += n;
    if (col >= right) ++row, col = g.x;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint8_t pick = in.Byte();
  const PixelForm form = pick % 3 == 0 ? PixelForm::k16 : pick % 3 == 1 ? PixelForm::k16Widened : PixelForm::k32;
  const size_t pixel = form == PixelForm::k32 ? 4 : 2;
  if (pick & 4) {
    LcdImage img{};
    const fuzz::Bytes rec = in.Take(sizeof img);
    if (!rec.empty()) std::memcpy(&img, rec.data(), rec.size());
    img.row_length %= 2048;
    for (LcdRegion &g : img.regions) g.y %= 256, g.height %= 256;
    const int32_t region = in.Byte() % 7;
    const uint32_t position = in.Long();
    const fuzz::Bytes reply = in.Rest();
    LcdPiece piece;
    if (Lcd_SplitPiece(reply.data(), static_cast<uint32_t>(reply.size()), &piece) != 0) return 0;
    if (Lcd_CheckImage(img, region) != 0) return 0;  // refused records are never painted
    std::vector<uint8_t> pixels(std::max<size_t>(1, ScreenPixels(img) * pixel));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> expect = pixels;
    if (Lcd_PaintScreen(img, region, position, piece, form, pixels.data()) != 0) return 0;
    if (form == PixelForm::k32) {
      PaintExactly(img, region, position, piece, form, reinterpret_cast<uint32_t *>(expect.data()));
    } else {
      PaintExactly(img, region, position, piece, form, reinterpret_cast<uint16_t *>(expect.data()));
    }
    if (pixels != expect) __builtin_trap();
  } else {
    const uint32_t width = in.Word() % 512, height = in.Word() % 512;
    const uint32_t position = in.Long();
    const fuzz::Bytes reply = in.Rest();
    LcdPiece piece;
    if (Lcd_SplitPiece(reply.data(), static_cast<uint32_t>(reply.size()), &piece) != 0) return 0;
    std::vector<uint8_t> pixels(std::max<size_t>(1, size_t{width} * height * pixel));
    Lcd_PaintImage(width, height, position, piece, form, pixels.data());
  }
  return 0;
}
