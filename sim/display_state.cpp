/*
 * Serves the simulated operator screen and camera images from state kept under one mutex. Serve
 * dispatches on the request code: an open damages the whole screen, a change check moves the
 * damage list into the reported list, and piece reads then encode pixels of a reported region as
 * run-length runs. Piece reads index only what the last check reported, so a client must check
 * before reading. Mouse presses paint into both pictures and add damage, while the test setters
 * replace pictures, damage, images and the piece size.
 */
#include "display_state.h"

#include <algorithm>

#include "request_args.h"

namespace qmcsim {
namespace {

// With position 0xFFFFFFFF, this region index ends a screen read with an empty piece.
constexpr uint8_t kEndIndex = 100;
constexpr uint16_t kRunLength = 1;  // data kind: run-length pieces

// Runs of equal pixels over the `count` pixels left in a row, appended
// while `budget` bytes allow; returns the pixels taken.
template <typename Pixel, typename Put>
size_t Encode(const Pixel *px, size_t count, size_t budget, size_t run_bytes, std::vector<uint8_t> &out, Put put) {
  size_t taken = 0;
  // Stops before a run that would not fit the budget, so a piece never holds half a run; the pixel
  // count returned tells the caller where to resume in the row.
  while (taken < count && budget >= run_bytes) {
    const Pixel v = px[taken];
    size_t n = 1;
    // A run holds at most 256 pixels because its count byte stores n - 1; for example, 300 equal
    // pixels become one run of 256 and one of 44.
    const size_t limit = std::min<size_t>(256, count - taken);
    while (n < limit && px[taken + n] == v) ++n;
    put(out, v, n);
    taken += n;
    budget -= run_bytes;
  }
  return taken;
}

// A 16-bit run is three bytes: the pixel's low byte, its high byte, then the count minus one.
void Put16(std::vector<uint8_t> &out, uint32_t v, size_t n) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(n - 1));
}

// The pixel's top byte is dropped, so a 32-bit run is four bytes.
void Put32(std::vector<uint8_t> &out, uint32_t v, size_t n) {
  out.push_back(static_cast<uint8_t>(v));        // blue
  out.push_back(static_cast<uint8_t>(v >> 8));   // green
  out.push_back(static_cast<uint8_t>(v >> 16));  // red
  out.push_back(static_cast<uint8_t>(n - 1));
}

// An 8-byte header comes first: the next position (32-bit), the data kind and the run-data length
// in bytes (16-bit each), all little-endian, followed by the runs.
CommandReply PieceReply(uint32_t next, const std::vector<uint8_t> &runs) {
  CommandReply r;
  r.data.reserve(8 + runs.size());
  PutLe32(r.data, next);
  PutLe16(r.data, kRunLength);
  PutLe16(r.data, static_cast<uint16_t>(runs.size()));
  r.data.insert(r.data.end(), runs.begin(), runs.end());
  return r;
}

}  // namespace

void DisplayState::Reset() {
  std::lock_guard<std::mutex> lock(mu_);
  // Mark and the piece readers index both pictures as row * kWidth + column, so they must keep
  // this size; the screen setters ignore input of any other length.
  fb16_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
  fb32_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
  damage_.clear();
  reported_.clear();
  images_.clear();
  inputs_.clear();
  features_.clear();
  // piece_bytes_ is left alone, so a piece size set by a test survives restarts.
  open_ = false;
}

std::optional<CommandReply> DisplayState::Serve(const CommandRequest &req) {
  const Args a(req.args);
  switch (req.code) {
    case 155: {
      std::lock_guard<std::mutex> lock(mu_);
      // Close clears only the open flag; damage, reported regions and recorded inputs stay.
      open_ = false;
      return CommandReply{false, 0, {}};
    }
    case 156: {
      if (a.PacketLength() != 18) return Refuse(kStatusParamRange);
      std::lock_guard<std::mutex> lock(mu_);
      open_ = true;
      // The three 16-bit values at offsets 8, 10 and 12 are kept for OpenFeatures.
      features_ = {a.I16(8), a.I16(10), a.I16(12)};
      damage_ = {Rect{0, 0, kWidth, kHeight}};  // a fresh viewer needs the whole screen
      CommandReply r;
      r.data = {1, 16, 0, 0};
      PutLe16(r.data, kWidth);
      PutLe16(r.data, kHeight);
      return r;
    }
    case 157: return Check();
    case 149:
    case 158: return ScreenPiece(req);
    case 165:
    case 166: return ImagePiece(req);
    case 150:
    case 151:
    case 152:
    case 167: {
      std::lock_guard<std::mutex> lock(mu_);
      inputs_.push_back(InputEvent{req.code, req.args});
      // Only a mouse request with a non-zero byte at offset 6 draws, at the 16-bit coordinates
      // from offsets 8 and 10.
      if (req.code == 150 && a.U8(6) != 0) Mark(a.I16(8), a.I16(10));
      return Done();
    }
    // Unknown codes give no reply so that Families can try its next family.
    default: return std::nullopt;
  }
}

CommandReply DisplayState::Check() {
  std::lock_guard<std::mutex> lock(mu_);
  // Handing damage over and clearing it reports each region once; later pieces refer to this
  // snapshot until the next check.
  reported_ = damage_;
  damage_.clear();
  CommandReply r;
  r.data = {static_cast<uint8_t>(open_ ? 1 : 0), static_cast<uint8_t>(reported_.size()), 0, 0};
  PutLe16(r.data, 0);
  r.data.insert(r.data.end(), {0, 0, 0, 0});  // three state bytes and the flags
  for (const Rect &g : reported_) {
    PutLe16(r.data, g.x);
    PutLe16(r.data, g.y);
    PutLe16(r.data, g.w);
    PutLe16(r.data, g.h);
  }
  return r;
}

CommandReply DisplayState::ScreenPiece(const CommandRequest &req) {
  const Args a(req.args);
  if (a.PacketLength() != 14) return Refuse(kStatusParamRange);
  const uint8_t index = a.U8(7);
  const uint32_t pos = static_cast<uint32_t>(a.I32(10));
  std::lock_guard<std::mutex> lock(mu_);
  // The end marker is answered before the index check, so it works even when nothing was reported.
  if (index == kEndIndex && pos == 0xFFFFFFFFu) return PieceReply(0xFFFFFFFFu, {});
  if (index >= reported_.size()) return Refuse(kStatusParamRange);
  const Rect g = reported_[index];
  // The position word splits into row and column; for example, 0x00050010 is row 5, column 16. A
  // column left of the region snaps to its left edge, and one at or past its right edge moves to
  // the next row's left edge.
  size_t row = pos >> 16, col = pos & 0xFFFF;
  if (col < g.x || col >= static_cast<size_t>(g.x) + g.w) {
    if (col >= static_cast<size_t>(g.x) + g.w) ++row;
    col = g.x;
  }
  row = std::max<size_t>(row, g.y);
  const size_t end_row = static_cast<size_t>(g.y) + g.h;
  std::vector<uint8_t> runs;
  runs.reserve(piece_bytes_);
  const bool wide = req.code == 149;
  const size_t run_bytes = wide ? 4 : 3;
  size_t budget = piece_bytes_;
  while (row < end_row && budget >= run_bytes) {
    const size_t left = static_cast<size_t>(g.x) + g.w - col;
    const size_t at = row * kWidth + col;
    const size_t taken = wide ? Encode(&fb32_[at], left, budget, 4, runs, Put32)
                              : Encode(&fb16_[at], left, budget, 3, runs, Put16);
    // The budget is recomputed from the bytes written, so it stays exact across rows. For example,
    // 1200 bytes of 16-bit runs over all-different pixels take 400 pixels.
    budget = piece_bytes_ - runs.size();
    col += taken;
    if (col == static_cast<size_t>(g.x) + g.w) ++row, col = g.x;
  }
  // This only happens when the position starts at or below the region's last row; the asked
  // position comes back unchanged.
  if (runs.empty()) return PieceReply(pos, {});
  const uint32_t next = row >= end_row ? 0 : static_cast<uint32_t>(row << 16 | col);
  return PieceReply(next, runs);
}

CommandReply DisplayState::ImagePiece(const CommandRequest &req) {
  const Args a(req.args);
  if (a.PacketLength() != 14) return Refuse(kStatusParamRange);
  std::lock_guard<std::mutex> lock(mu_);
  auto it = images_.find(a.U16(6));
  if (it == images_.end()) return Refuse(kStatusParamRange);
  const CameraImage &img = it->second;
  const int32_t pos = a.I32(10);
  // Position -1 asks for the description: width, height, bits, a zero word and the image number.
  if (pos == -1) {
    CommandReply r;
    PutLe16(r.data, img.width);
    PutLe16(r.data, img.height);
    PutLe16(r.data, img.bits);
    PutLe16(r.data, 0);
    PutLe32(r.data, static_cast<uint32_t>(it->first));
    return r;
  }
  const uint32_t upos = static_cast<uint32_t>(pos);
  size_t row = upos >> 16, col = upos & 0xFFFF;
  // Unlike the screen, an image has no region offset, so an overlong column wraps to column 0 of
  // the next row.
  if (col >= img.width) ++row, col = 0;
  const bool wide = req.code == 166;
  std::vector<uint8_t> runs;
  runs.reserve(piece_bytes_);
  size_t budget = piece_bytes_;
  while (row < img.height && budget >= (wide ? 4u : 3u)) {
    const size_t left = img.width - col;
    const uint32_t *px = &img.pixels[row * img.width + col];
    const size_t taken = wide ? Encode(px, left, budget, 4, runs, Put32)
                              : Encode(px, left, budget, 3, runs, Put16);
    budget = piece_bytes_ - runs.size();
    col += taken;
    if (col == img.width) ++row, col = 0;
  }
  if (runs.empty()) return PieceReply(upos, {});
  return PieceReply(row >= img.height ? 0 : static_cast<uint32_t>(row << 16 | col), runs);
}

// Caller holds mu_.
void DisplayState::Mark(int x, int y) {
  // The 3 x 3 square is clamped to stay whole on screen: a press at (0,0) marks from (0,0), and
  // one at (799,479) marks from (797,477).
  const int x0 = std::clamp(x - 1, 0, kWidth - 3), y0 = std::clamp(y - 1, 0, kHeight - 3);
  for (int r = y0; r < y0 + 3; ++r)
    for (int c = x0; c < x0 + 3; ++c) {
      fb16_[static_cast<size_t>(r) * kWidth + static_cast<size_t>(c)] = 0xFFFF;
      fb32_[static_cast<size_t>(r) * kWidth + static_cast<size_t>(c)] = 0xFFFFFF;
    }
  // Up to five marks are listed separately; a sixth collapses the damage to the whole screen, so a
  // check reports at most five regions.
  if (damage_.size() < 5) damage_.push_back(Rect{static_cast<uint16_t>(x0), static_cast<uint16_t>(y0), 3, 3});
  else damage_ = {Rect{0, 0, kWidth, kHeight}};
}

std::vector<uint16_t> DisplayState::Screen16() const {
  std::lock_guard<std::mutex> lock(mu_);
  return fb16_;
}
std::vector<uint32_t> DisplayState::Screen32() const {
  std::lock_guard<std::mutex> lock(mu_);
  return fb32_;
}
void DisplayState::SetScreen16(const std::vector<uint16_t> &pixels) {
  std::lock_guard<std::mutex> lock(mu_);
  if (pixels.size() == fb16_.size()) fb16_ = pixels;
}
void DisplayState::SetScreen32(const std::vector<uint32_t> &pixels) {
  std::lock_guard<std::mutex> lock(mu_);
  if (pixels.size() == fb32_.size()) fb32_ = pixels;
}
void DisplayState::SetDamage(const std::vector<Rect> &regions) {
  std::lock_guard<std::mutex> lock(mu_);
  damage_.clear();
  // A region at x 790 with width 20 keeps width 10; an x above 800 becomes 800 with width 0.
  for (Rect g : regions) {  // kept on the screen
    g.x = static_cast<uint16_t>(std::min<int>(g.x, kWidth));
    g.y = static_cast<uint16_t>(std::min<int>(g.y, kHeight));
    g.w = static_cast<uint16_t>(std::min<int>(g.w, kWidth - g.x));
    g.h = static_cast<uint16_t>(std::min<int>(g.h, kHeight - g.y));
    damage_.push_back(g);
  }
}
void DisplayState::SetImage(int number, const CameraImage &image) {
  std::lock_guard<std::mutex> lock(mu_);
  CameraImage img = image;
  // Padding with zeros or truncating to width * height keeps ImagePiece's row * width + column
  // indexing inside the pixels.
  img.pixels.resize(static_cast<size_t>(img.width) * img.height, 0);
  images_[number] = std::move(img);
}
void DisplayState::SetPieceBytes(size_t n) {
  std::lock_guard<std::mutex> lock(mu_);
  // Twelve is the smallest multiple of both run sizes (four 3-byte or three 4-byte runs).
  piece_bytes_ = std::clamp<size_t>(n, 12, 1980);
}
std::vector<InputEvent> DisplayState::Inputs() const {
  std::lock_guard<std::mutex> lock(mu_);
  return inputs_;
}
std::vector<int16_t> DisplayState::OpenFeatures() const {
  std::lock_guard<std::mutex> lock(mu_);
  return features_;
}

}  // namespace qmcsim
