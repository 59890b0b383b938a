// The screen and camera painters on their own: an image record and a raw
// piece reply from the input, painted into a buffer exactly as large as the
// record's regions (screen) or the image (camera) say, so ASan sees a write
// outside it. What any painting must be, whatever the runs: it is painted
// twice, over two backgrounds that differ in every pixel, so the pixels it
// painted are known exactly, and they must be the same both times, lie in
// the region (screen), follow one another in its reading order without a
// gap, and carry the runs' colours in the runs' order, each run on at most
// as many pixels as its length. Where each piece starts and where runs are
// cut is pinned by hand in the painter's unit test. Input: form byte, then
// for the screen the 52-byte image record, region and position; for the
// camera width, height and position; then the reply data.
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

struct Run {
  uint32_t colour;
  uint32_t length;
};

// The piece's whole runs, each colour as the form paints it.
std::vector<Run> RunsOf(const LcdPiece &piece, PixelForm form) {
  const uint32_t step = form == PixelForm::k32 ? 4 : 3;
  std::vector<Run> runs;
  for (uint32_t at = 0; at + step <= piece.run_length; at += step) {
    const uint8_t *r = piece.runs + at;
    uint32_t c = form == PixelForm::k32 ? (uint32_t{r[2]} << 16) | (uint32_t{r[1]} << 8) | r[0] : r[0] | (uint32_t{r[1]} << 8);
    if (form == PixelForm::k16Widened) c = static_cast<uint16_t>(((c >> 5) << 6) | (c & 0x1F));
    runs.push_back({c, uint32_t{r[step - 1]} + 1});
  }
  return runs;
}

// Two buffers of `bytes` whose pixels differ everywhere.
struct Backgrounds {
  explicit Backgrounds(size_t bytes) : a(std::max<size_t>(1, bytes)), b(a.size()) {
    for (size_t i = 0; i < a.size(); ++i) {
      a[i] = static_cast<uint8_t>(i * 7 + 3);
      b[i] = static_cast<uint8_t>(~a[i]);
    }
  }
  std::vector<uint8_t> a, b;
};

// Checks the paintings over both backgrounds; `order` lists the pixel
// indices the painting may touch, in the order it paints them.
template <typename Pixel>
void CheckPainted(const Backgrounds &before, const Backgrounds &after, const std::vector<size_t> &order,
                  const std::vector<Run> &runs) {
  const size_t count = before.a.size() / sizeof(Pixel);
  auto pixel = [](const std::vector<uint8_t> &v, size_t i) {
    Pixel p;
    std::memcpy(&p, v.data() + i * sizeof(Pixel), sizeof p);
    return p;
  };
  auto painted = [&](size_t i) { return pixel(after.a, i) != pixel(before.a, i) || pixel(after.b, i) != pixel(before.b, i); };
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!painted(i)) continue;
    if (pixel(after.a, i) != pixel(after.b, i)) __builtin_trap();  // the background showed through
    ++total;
  }
  // Along the order: a stretch of painted pixels and nothing else, its
  // colours those of the runs in turn.
  size_t seen = 0, k = 0;
  uint32_t used = 0;
  bool ended = false;
  for (const size_t i : order) {
    if (!painted(i)) {
      ended = ended || seen > 0;
      continue;
    }
    if (ended) __builtin_trap();  // a gap in the stretch
    ++seen;
    const uint32_t colour = pixel(after.a, i);
    while (k < runs.size() && (used == runs[k].length || runs[k].colour != colour)) ++k, used = 0;
    if (k == runs.size()) __builtin_trap();  // a colour out of turn, or more pixels than the runs hold
    ++used;
  }
  if (seen != total) __builtin_trap();  // painted outside the region
}

template <typename Pixel>
void Screen(const LcdImage &img, int32_t region, uint32_t position, const LcdPiece &piece, PixelForm form) {
  const Backgrounds before(ScreenPixels(img) * sizeof(Pixel));
  Backgrounds after = before;
  const int32_t rc = Lcd_PaintScreen(img, region, position, piece, form, after.a.data());
  if (Lcd_PaintScreen(img, region, position, piece, form, after.b.data()) != rc) __builtin_trap();
  if (rc != 0) {
    if (after.a != before.a || after.b != before.b) __builtin_trap();  // a refused piece paints nothing
    return;
  }
  const LcdRegion &g = img.regions[region];
  std::vector<size_t> order;
  for (uint32_t row = g.y; row < uint32_t{g.y} + g.height; ++row)
    for (uint32_t col = g.x; col < uint32_t{g.x} + g.width; ++col)
      order.push_back(size_t{row} * static_cast<uint32_t>(img.row_length) + col);
  CheckPainted<Pixel>(before, after, order, RunsOf(piece, form));
}

template <typename Pixel>
void Camera(uint32_t width, uint32_t height, uint32_t position, const LcdPiece &piece, PixelForm form) {
  const size_t count = size_t{width} * height;
  const Backgrounds before(count * sizeof(Pixel));
  Backgrounds after = before;
  const int32_t rc = Lcd_PaintImage(width, height, position, piece, form, after.a.data());
  if (Lcd_PaintImage(width, height, position, piece, form, after.b.data()) != rc) __builtin_trap();
  if (rc != 0) {
    if (after.a != before.a || after.b != before.b) __builtin_trap();
    return;
  }
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  CheckPainted<Pixel>(before, after, order, RunsOf(piece, form));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint8_t pick = in.Byte();
  const PixelForm form = pick % 3 == 0 ? PixelForm::k16 : pick % 3 == 1 ? PixelForm::k16Widened : PixelForm::k32;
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
    if (form == PixelForm::k32) {
      Screen<uint32_t>(img, region, position, piece, form);
    } else {
      Screen<uint16_t>(img, region, position, piece, form);
    }
  } else {
    const uint32_t width = in.Word() % 512, height = in.Word() % 512;
    const uint32_t position = in.Long();
    const fuzz::Bytes reply = in.Rest();
    LcdPiece piece;
    if (Lcd_SplitPiece(reply.data(), static_cast<uint32_t>(reply.size()), &piece) != 0) return 0;
    if (form == PixelForm::k32) {
      Camera<uint32_t>(width, height, position, piece, form);
    } else {
      Camera<uint16_t>(width, height, position, piece, form);
    }
  }
  return 0;
}
