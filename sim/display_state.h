// The simulated controller's operator screen (800 x 480, one 16-bit and one
// 32-bit picture) and its camera images, served as run-length pieces.
//   156 open   155 close (no reply)   157 change check: the damage regions
//   (at most 5), reported once      158 / 149 one piece of a reported region
//   in 16-bit / 32-bit runs; region index 100 with position -1 ends a read
//   150 mouse (a press draws a 3 x 3 white mark and damages it)
//   151 key  152 virtual key  167 encoder (recorded)
//   165 / 166 camera image pieces (16 / 32-bit runs; position -1: description)
// A piece starts at the asked position word (row << 16 | column), moved into
// the region as the library does, and runs row by row; runs never cross a
// row's end. Its next position is where the following piece starts, or 0
// when the piece reached the end. A position already past the end gets no
// run data and itself as the next position.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "controller.h"

namespace qmcsim {

struct Rect {
  uint16_t x = 0, y = 0, w = 0, h = 0;
};

struct CameraImage {
  uint16_t width = 0, height = 0, bits = 32;
  std::vector<uint32_t> pixels;  // width x height; 16-bit images use the low half
};

struct InputEvent {
  uint16_t code = 0;
  std::vector<uint8_t> args;  // packet bytes from offset 6
};

class DisplayState {
 public:
  static constexpr int kWidth = 800, kHeight = 480;
  DisplayState() { Reset(); }
  std::optional<CommandReply> Serve(const CommandRequest &req);

  std::vector<uint16_t> Screen16() const;
  std::vector<uint32_t> Screen32() const;
  void SetScreen16(const std::vector<uint16_t> &pixels);
  void SetScreen32(const std::vector<uint32_t> &pixels);
  // Regions the next change check reports (more than 5 only for tests of the reader).
  void SetDamage(const std::vector<Rect> &regions);
  void SetImage(int number, const CameraImage &image);
  // Most run-data bytes in one piece (a multiple of 12 keeps whole runs).
  void SetPieceBytes(size_t n);
  std::vector<InputEvent> Inputs() const;
  // The three features of the last open.
  std::vector<int16_t> OpenFeatures() const;
  void Reset();

 private:
  CommandReply Check();
  CommandReply ScreenPiece(const CommandRequest &req);
  CommandReply ImagePiece(const CommandRequest &req);
  void Mark(int x, int y);

  mutable std::mutex mu_;
  std::vector<uint16_t> fb16_;
  std::vector<uint32_t> fb32_;
  std::vector<Rect> damage_, reported_;
  std::map<int, CameraImage> images_;
  size_t piece_bytes_ = 1200;
  std::vector<InputEvent> inputs_;
  std::vector<int16_t> features_;
  bool open_ = false;
};

}  // namespace qmcsim
