// The controller's operator screen seen remotely (open, change check, reads
// of its changed regions piece by piece, input sent to it) and its camera
// images.
#pragma once
#include <cstdint>

#include "core/lcd_paint.h"
#include "link/conn_record.h"

namespace quelvo {

enum RemoteDisplayRequest : uint16_t {
  kReqLcdPiece32 = 149,
  kReqLcdMouse = 150,
  kReqLcdKey = 151,
  kReqLcdVkey = 152,
  kReqLcdClose = 155,
  kReqLcdOpen = 156,
  kReqLcdCheck = 157,
  kReqLcdPiece = 158,
  kReqImagePiece = 165,
  kReqImagePiece32 = 166,
  kReqLcdCoder = 167,
};

struct LcdOpenInfo {
  uint8_t first, second;
  uint16_t third, fourth;
};

struct LcdCheckState {
  uint8_t b0, count, b2, b3;
  uint16_t w4;
  uint8_t b6, b7, b8, flag0, flag1;
};

struct LcdRegionTable {
  int32_t count;
  LcdRegion regions[kLcdMaxRegions];
};

// The raw form of a piece: kind, run data length, the run data.
struct LcdRawPiece {
  int32_t kind;
  int32_t length;
  uint8_t data[kLcdMaxRunData];
};

// Called with the caller's handle of the link.
using LcdEventFn = void (*)(ConnHandle);

int32_t Lcd_SetFeatures(ConnRecord &rec, int16_t a, int16_t b, int16_t c);
int32_t Lcd_Open(ConnRecord &rec, int32_t display, LcdOpenInfo *out);
int32_t Lcd_Close(ConnRecord &rec, int32_t display);
int32_t Lcd_Check(ConnRecord &rec, int32_t display, LcdRegionTable *table, LcdCheckState *state);
// One piece: the next position and the raw piece are optional; painting
// needs the image record and the pixels. At least one of raw and pixels.
int32_t Lcd_Piece(ConnRecord &rec, int32_t display, int32_t region, uint32_t position, PixelForm form, int32_t *next,
                  LcdRawPiece *raw, const LcdImage *image, void *pixels);
int32_t Lcd_End(ConnRecord &rec, int32_t display);
// Every region of the image, piece by piece; with `every` > 0, `event` runs
// after every `every` pieces of the whole read.
int32_t Lcd_ReadAll(ConnRecord &rec, int32_t display, const LcdImage &image, PixelForm form, void *pixels,
                    int32_t every, LcdEventFn event);
// Change check into the image's region table, then the whole read when a
// region changed.
int32_t Lcd_CheckAndReadAll(ConnRecord &rec, int32_t display, LcdImage *image, PixelForm form, void *pixels);
// Input: the packet's argument bytes, as laid out by the exports.
int32_t Lcd_Input(ConnRecord &rec, uint16_t code, const uint8_t *args, uint32_t length);

struct ImageInfo {
  uint16_t width, height, bits;
  int32_t extra;
};
int32_t Image_Info(ConnRecord &rec, uint16_t code, int32_t image, ImageInfo *info);
// Description, buffer check (`size` bytes), then every piece.
int32_t Image_Read(ConnRecord &rec, int32_t image, PixelForm form, ImageInfo *info, void *pixels, uint64_t size);

}  // namespace quelvo
