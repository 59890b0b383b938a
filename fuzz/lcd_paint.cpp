// The screen and camera painters on their own: an image record and a raw
// piece reply from the input, painted into a buffer exactly as large as the
// record's regions (screen) or the image (camera) say, so ASan sees a write
// outside it. Input: form byte, then for the screen the 52-byte image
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
    Lcd_PaintScreen(img, region, position, piece, form, pixels.data());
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
