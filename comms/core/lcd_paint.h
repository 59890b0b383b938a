// Painting run-length pieces of the controller's screen and camera images
// into a caller's pixel buffer. No I/O: fed the reply data of one piece,
// so it can be tested and fuzzed on its own. Nothing is written outside
// the region (screen) or the image (camera) the caller described.
#pragma once
#include <cstdint>

namespace quelvo {

constexpr uint32_t kLcdMaxRegions = 5;
constexpr uint32_t kLcdMaxRunData = 2048;
constexpr uint32_t kLcdPieceHead = 8;  // next position, data kind, run data length
constexpr uint16_t kLcdRunLength = 1;  // the only data kind there is

struct LcdRegion {
  uint16_t x, y, width, height;
};

// The caller's screen image: bits per pixel, row length in pixels, and the
// regions (count 0 to 5) that cover the pixels the buffer holds.
struct LcdImage {
  int32_t bits;
  int32_t row_length;
  int32_t region_count;
  LcdRegion regions[kLcdMaxRegions];
};

enum class PixelForm {
  k16,          // 3-byte runs, colour words as sent
  k16Widened,   // 3-byte runs, colour c painted as ((c >> 5) << 6) | (c & 0x1F)
  k32,          // 4-byte runs: blue, green, red, length - 1
};

// One piece's reply data, split: next position, kind, run data.
struct LcdPiece {
  int32_t next;
  uint16_t kind;
  uint16_t run_length;  // bytes, as the reply states them
  const uint8_t *runs;  // inside the reply
};

// Splits reply data; 20100 when it is shorter than the head or its run data
// passes its end.
int32_t Lcd_SplitPiece(const uint8_t *data, uint32_t length, LcdPiece *piece);

// 0, or 20002 when the image record cannot be painted safely: a count above
// 5, a row length below 1, a region passing the row length; `region` must
// also be below the count.
int32_t Lcd_CheckImage(const LcdImage &image, int32_t region);

// Paints one screen piece asked from `position` into region `region`.
// 5028 for a kind other than run-length, 5029 for an image whose depth does
// not fit the form (16 for the 16-bit forms, 32 for the 32-bit form).
int32_t Lcd_PaintScreen(const LcdImage &image, int32_t region, uint32_t position, const LcdPiece &piece,
                        PixelForm form, void *pixels);

// Paints one camera piece into a width x height image of 16-bit (k16,
// k16Widened) or 32-bit pixels. 5028 for another kind; 20100 for run data
// over 2048 bytes or a start row past the image.
int32_t Lcd_PaintImage(uint32_t width, uint32_t height, uint32_t position, const LcdPiece &piece, PixelForm form,
                       void *pixels);

}  // namespace quelvo
