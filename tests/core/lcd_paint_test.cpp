// The screen and camera painters on their own, against pictures worked out
// by hand: where a piece starts in its region, how runs are cut at the
// region's right edge and stop below it, how the camera's rows wrap and
// end, the three pixel forms, and the pieces and records refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/lcd_paint.h"

namespace {

using namespace quelvo;

constexpr uint16_t kBackground = 0xEEEE;

// Run colours by letter: 'A' 0x1111, 'B' 0x2222, ...
uint16_t Colour(char letter) { return static_cast<uint16_t>((letter - 'A' + 1) * 0x1111); }

// 16-bit runs, each a letter and its length (1 to 256).
std::vector<uint8_t> Runs16(const std::vector<std::pair<char, int>> &runs) {
  std::vector<uint8_t> bytes;
  for (const auto &[letter, length] : runs) {
    const uint16_t c = Colour(letter);
    bytes.insert(bytes.end(), {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8),
                               static_cast<uint8_t>(length - 1)});
  }
  return bytes;
}

LcdPiece Piece(const std::vector<uint8_t> &runs) {
  return LcdPiece{0, kLcdRunLength, static_cast<uint16_t>(runs.size()), runs.data()};
}

// The picture as rows of letters, '.' where the background shows.
std::vector<std::string> Picture(const std::vector<uint16_t> &pixels, size_t width) {
  std::vector<std::string> rows;
  for (size_t at = 0; at < pixels.size(); at += width) {
    std::string row;
    for (size_t k = at; k < at + width; ++k)
      row += pixels[k] == kBackground ? '.' : static_cast<char>('A' - 1 + pixels[k] / 0x1111);
    rows.push_back(row);
  }
  return rows;
}

uint32_t At(uint32_t row, uint32_t column) { return (row << 16) | column; }

// A piece asked from a position, and the picture it paints.
struct PictureCase {
  const char *name;
  uint32_t position;
  std::vector<std::pair<char, int>> runs;
  std::vector<std::string> picture;
};

// An 8 x 5 screen whose one region is columns 2 to 5 of rows 1 to 3.
TEST(LcdPaint, ScreenPiecesStartCutAndStopAsTheRegionSays) {
  const LcdImage image{16, 8, 1, {{2, 1, 4, 3}}};
  const PictureCase cases[] = {
      {"from the region's corner; a run past the edge is cut, the next starts the next row",
       At(1, 2), {{'A', 3}, {'B', 2}, {'C', 4}},
       {"........", "..AAAB..", "..CCCC..", "........", "........"}},
      {"a start left of the region begins at its left edge, on the same row", At(2, 0), {{'A', 2}},
       {"........", "........", "..AA....", "........", "........"}},
      {"a start at the right edge begins the next row", At(1, 6), {{'A', 1}},
       {"........", "........", "..A.....", "........", "........"}},
      {"a start past the row begins the next row", At(1, 7), {{'A', 1}},
       {"........", "........", "..A.....", "........", "........"}},
      {"a start above the region begins on its top row", At(0, 3), {{'A', 2}},
       {"........", "...AA...", "........", "........", "........"}},
      {"a run that ends on the edge moves to the next row", At(3, 2), {{'A', 4}, {'B', 1}},
       {"........", "........", "........", "..AAAA..", "........"}},
      {"rows below the region are never painted", At(3, 4), {{'A', 3}, {'B', 3}},
       {"........", "........", "........", "....AA..", "........"}},
      {"one run of 256 stops at the edge", At(2, 3), {{'A', 256}, {'B', 1}},
       {"........", "........", "...AAA..", "..B.....", "........"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> pixels(8 * 5, kBackground);
    const std::vector<uint8_t> runs = Runs16(c.runs);
    ASSERT_EQ(Lcd_PaintScreen(image, 0, c.position, Piece(runs), PixelForm::k16, pixels.data()), 0);
    EXPECT_EQ(Picture(pixels, 8), c.picture);
  }
}

// Short runs are stored in wide strokes where later runs paint over them:
// a wide region shows whether what the strokes left behind was painted
// over, on a row the piece leaves and on the row where it ends.
TEST(LcdPaint, ShortRunsLeaveNothingBehind) {
  const LcdImage image{16, 40, 1, {{0, 0, 40, 2}}};
  const struct {
    const char *name;
    std::vector<std::pair<char, int>> runs;
    std::vector<std::string> picture;
  } cases[] = {
      {"a row of short runs, then the next",
       {{'A', 1}, {'B', 2}, {'C', 3}, {'D', 30}, {'E', 4}, {'F', 2}, {'G', 1}},
       {"ABBCCCDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDEEEE", "FFG....................................."}},
      {"short runs that end the piece mid-row", {{'A', 1}, {'B', 1}, {'C', 2}},
       {"ABCC....................................", "........................................"}},
      {"a short run cut at the edge", {{'A', 38}, {'B', 5}, {'C', 1}},
       {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAABB", "C......................................."}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> pixels(40 * 2, kBackground);
    const std::vector<uint8_t> runs = Runs16(c.runs);
    ASSERT_EQ(Lcd_PaintScreen(image, 0, 0, Piece(runs), PixelForm::k16, pixels.data()), 0);
    EXPECT_EQ(Picture(pixels, 40), c.picture);
  }
}

// The widened 16-bit form moves the upper eleven bits up by one, dropping
// the top bit and leaving bit 5 clear; the 32-bit form reads blue, green,
// red. A trailing partial run paints nothing.
TEST(LcdPaint, PixelForms) {
  const LcdImage image16{16, 4, 1, {{0, 0, 4, 1}}};
  const struct {
    uint16_t sent, painted;
  } widened[] = {{0x7FFF, 0xFFDF}, {0x001F, 0x001F}, {0x0020, 0x0040}, {0x8421, 0x0841}, {0xFFFF, 0xFFDF}};
  for (const auto &w : widened) {
    SCOPED_TRACE(w.sent);
    std::vector<uint16_t> pixels(4, kBackground);
    const std::vector<uint8_t> runs = {static_cast<uint8_t>(w.sent & 0xFF), static_cast<uint8_t>(w.sent >> 8), 1, 0x55};
    ASSERT_EQ(Lcd_PaintScreen(image16, 0, 0, Piece(runs), PixelForm::k16Widened, pixels.data()), 0);
    EXPECT_EQ(pixels, (std::vector<uint16_t>{w.painted, w.painted, kBackground, kBackground}));
  }

  const LcdImage image32{32, 4, 1, {{0, 0, 4, 1}}};
  std::vector<uint32_t> pixels(4, 0xEEEEEEEE);
  const std::vector<uint8_t> runs = {0x11, 0x22, 0x33, 1, 0xFF, 0xFE, 0xFD, 0, 0x01, 0x02, 0x03};
  ASSERT_EQ(Lcd_PaintScreen(image32, 0, 0, Piece(runs), PixelForm::k32, pixels.data()), 0);
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0x00332211, 0x00332211, 0x00FDFEFF, 0xEEEEEEEE}));
}

TEST(LcdPaint, RefusedPiecesAndRecordsPaintNothing) {
  const std::vector<uint8_t> runs = Runs16({{'A', 4}});
  LcdPiece kind2 = Piece(runs);
  kind2.kind = 2;
  const LcdImage good{16, 8, 1, {{0, 0, 8, 1}}};
  LcdImage six = good, past = good, deep = good, narrow = good;
  six.region_count = 6;
  past.regions[0] = {5, 0, 4, 1};
  deep.bits = 32;
  narrow.row_length = 0;
  const struct {
    const char *name;
    LcdImage image;
    int32_t region;
    LcdPiece piece;
    int32_t rc;
  } cases[] = {
      {"a kind other than run-length", good, 0, kind2, 5028},
      {"32 bits a pixel painted in a 16-bit form", deep, 0, Piece(runs), 5029},
      {"six regions", six, 0, Piece(runs), 20002},
      {"a region past the row", past, 0, Piece(runs), 20002},
      {"no row length", narrow, 0, Piece(runs), 20002},
      {"a region index at the count", good, 1, Piece(runs), 20002},
      {"a negative region index", good, -1, Piece(runs), 20002},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> pixels(16, kBackground);
    EXPECT_EQ(Lcd_PaintScreen(c.image, c.region, 0, c.piece, PixelForm::k16, pixels.data()), c.rc);
    EXPECT_EQ(pixels, std::vector<uint16_t>(16, kBackground));
  }
  std::vector<uint16_t> pixels(4, kBackground);
  EXPECT_EQ(Lcd_PaintImage(2, 2, 0, kind2, PixelForm::k16, pixels.data()), 5028);
  EXPECT_EQ(pixels, std::vector<uint16_t>(4, kBackground));
}

// A 4 x 3 camera image: runs go on across rows and stop at its end.
TEST(LcdPaint, CameraRowsWrapAndEnd) {
  const PictureCase cases[] = {
      {"runs wrap to the next row", At(0, 2), {{'A', 3}, {'B', 2}}, {"..AA", "ABB.", "...."}},
      {"a start past the row begins the next", At(0, 4), {{'A', 1}}, {"....", "A...", "...."}},
      {"the image's end cuts the last run", At(2, 2), {{'A', 5}, {'B', 1}}, {"....", "....", "..AA"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint16_t> pixels(4 * 3, kBackground);
    const std::vector<uint8_t> runs = Runs16(c.runs);
    ASSERT_EQ(Lcd_PaintImage(4, 3, c.position, Piece(runs), PixelForm::k16, pixels.data()), 0);
    EXPECT_EQ(Picture(pixels, 4), c.picture);
  }
  std::vector<uint16_t> pixels(4 * 3, kBackground);
  const std::vector<uint8_t> runs = Runs16({{'A', 1}});
  EXPECT_EQ(Lcd_PaintImage(4, 3, At(3, 0), Piece(runs), PixelForm::k16, pixels.data()), 20100);
  EXPECT_EQ(Lcd_PaintImage(4, 3, At(2, 4), Piece(runs), PixelForm::k16, pixels.data()), 20100);
  const std::vector<uint8_t> long_runs(2049, 0);
  EXPECT_EQ(Lcd_PaintImage(4, 3, 0, Piece(long_runs), PixelForm::k16, pixels.data()), 20100);
  EXPECT_EQ(pixels, std::vector<uint16_t>(4 * 3, kBackground));
}

// next position, kind, run length, then the runs.
TEST(LcdPaint, SplitsReplyData) {
  const std::vector<uint8_t> reply = {0x05, 0x00, 0x01, 0x00, 0x01, 0x00, 0x03, 0x00, 0x34, 0x12, 0x00, 0x99};
  LcdPiece piece{};
  ASSERT_EQ(Lcd_SplitPiece(reply.data(), static_cast<uint32_t>(reply.size()), &piece), 0);
  EXPECT_EQ(piece.next, 0x00010005);
  EXPECT_EQ(piece.kind, 1);
  EXPECT_EQ(piece.run_length, 3);
  EXPECT_EQ(piece.runs, reply.data() + 8);
  const std::vector<uint8_t> last = {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00};
  ASSERT_EQ(Lcd_SplitPiece(last.data(), 8, &piece), 0);
  EXPECT_EQ(piece.next, -1);
  EXPECT_EQ(piece.run_length, 0);
  EXPECT_EQ(Lcd_SplitPiece(reply.data(), 7, &piece), 20100);   // shorter than the head
  EXPECT_EQ(Lcd_SplitPiece(reply.data(), 10, &piece), 20100);  // three bytes of runs announced, two there
}

}  // namespace
