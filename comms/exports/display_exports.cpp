// Remote display (screen regions, input) and vision images.
#include <cstring>

#include "base/errors.h"
#include "base/le_bytes.h"
#include "core/remote_display.h"
#include "exports/export_prologue.h"
#include "quelvo.h"

using namespace quelvo;

namespace {

// Equal sizes are what make the byte-for-byte memcpy copies between public and library records
// below valid.
static_assert(sizeof(QMC_ELcdRegion) == sizeof(LcdRegion) && sizeof(QMC_ELcdImage) == sizeof(LcdImage) &&
                  sizeof(QMC_ELcdRegionTable) == sizeof(LcdRegionTable),
              "the public display records mirror the library's");

// Copies the whole public image record into the library's layout, relying on the size check above.
LcdImage ToImage(const QMC_ELcdImage &in) {
  LcdImage out;
  std::memcpy(&out, &in, sizeof out);
  return out;
}

// The image is optional: when it is null, Lcd_Piece also gets null. The raw piece buffer is
// reinterpreted in place, relying on its size check.
int32_t Piece(ConnRecord &rec, int32_t display, int32_t region, uint32_t position, int32_t *next,
              QMC_ELcdPiece *raw, const QMC_ELcdImage *image, void *pixels, PixelForm form) {
  static_assert(sizeof(QMC_ELcdPiece) == sizeof(LcdRawPiece), "raw piece layout");
  LcdImage img{};
  if (image) img = ToImage(*image);
  return Lcd_Piece(rec, display, region, position, form, next, reinterpret_cast<LcdRawPiece *>(raw),
                   image ? &img : nullptr, pixels);
}

// The image is required. every = 0 with no event is a plain read; a non-zero `every` without an
// event is refused.
int32_t All(ConnRecord &rec, int32_t display, const QMC_ELcdImage *image, void *pixels, PixelForm form,
            int32_t every, QMC_ELcdEvent event) {
  if (!image) return err::kArgument;
  if (!event && every != 0) return err::kArgument;
  return Lcd_ReadAll(rec, display, ToImage(*image), form, pixels, every, event);
}

int32_t Events(ConnRecord &rec, int32_t display, const QMC_ELcdImage *image, void *pixels, PixelForm form,
               int32_t every, QMC_ELcdEvent event) {
  // Requires every > 0 and an event. Once these pass, All's own checks cannot fail on these
  // arguments.
  if (every <= 0 || !event) return err::kArgument;
  return All(rec, display, image, pixels, form, every, event);
}

int32_t CheckAndAll(ConnRecord &rec, int32_t display, QMC_ELcdImage *image, void *pixels, PixelForm form) {
  if (!image) return err::kArgument;
  LcdImage img = ToImage(*image);
  const int32_t rc = Lcd_CheckAndReadAll(rec, display, &img, form, pixels);
  // The region count and table are copied back on success, and also on failure whenever the count
  // changed. This way the caller sees the new layout after a read that failed because it changed.
  if (rc == err::kOk || img.region_count != image->region_count) {
    image->region_count = img.region_count;
    std::memcpy(image->regions, img.regions, sizeof image->regions);
  }
  return rc;
}

int32_t ImageGet(ConnRecord &rec, int32_t image, uint16_t *width, uint16_t *height, uint16_t *bits,
                 void *pixels, uint32_t size, PixelForm form) {
  ImageInfo info{};
  // The size fields are written only when Image_Read succeeds; any output pointer may be null.
  const int32_t rc = Image_Read(rec, image, form, &info, pixels, size);
  if (rc != err::kOk) return rc;
  if (width) *width = info.width;
  if (height) *height = info.height;
  if (bits) *bits = info.bits;
  return rc;
}

}  // namespace

extern "C" {

QMC_API int32_t QMC_ELcdSetFeature(QMC_HANDLE handle, int16_t first, int16_t second, int16_t third) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Lcd_SetFeatures(rec, first, second, third); });
}

QMC_API int32_t QMC_ELcdOpen(QMC_HANDLE handle, int32_t display, QMC_ELcdOpenInfo *info) {
  // This is checked before the handle, so a null `info` gives err::kArgument even for a bad
  // handle.
  if (!info) return err::kArgument;  // before the handle
  return OnOpenLink(handle, [&](ConnRecord &rec) {
    LcdOpenInfo got{};
    const int32_t rc = Lcd_Open(rec, display, &got);
    if (rc == err::kOk) *info = QMC_ELcdOpenInfo{got.first, got.second, got.third, got.fourth};
    return rc;
  });
}

QMC_API int32_t QMC_ELcdClose(QMC_HANDLE handle, int32_t display) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Lcd_Close(rec, display); }); }

QMC_API int32_t QMC_ELcdDataCheck(QMC_HANDLE handle, int32_t display, QMC_ELcdRegionTable *table,
                                  QMC_ELcdState *state) {
  return OnOpenLink(handle, [&](ConnRecord &rec) {
    LcdRegionTable t{};
    LcdCheckState s{};
    // A null `table` or `state` is passed on as null. The outputs are written only when Lcd_Check
    // returns err::kOk.
    const int32_t rc = Lcd_Check(rec, display, table ? &t : nullptr, state ? &s : nullptr);
    if (rc != err::kOk) return rc;
    if (table) std::memcpy(table, &t, sizeof t);
    // The state is rebuilt field by field, not copied by memcpy, because no size check ties
    // LcdCheckState to QMC_ELcdState.
    if (state) *state = QMC_ELcdState{s.b0, s.count, s.b2, s.b3, s.w4, s.b6, s.b7, s.b8, s.flag0, s.flag1};
    return rc;
  });
}

QMC_API int32_t QMC_ELcdDataGet(QMC_HANDLE handle, int32_t display, int32_t region, uint32_t position,
                                int32_t *next, QMC_ELcdPiece *raw, const QMC_ELcdImage *image, void *pixels) {
  // The three DataGet exports differ only in the pixel form: k16 here, k16Widened for DataGet2,
  // k32 for DataGet32.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Piece(rec, display, region, position, next, raw, image, pixels, PixelForm::k16); });
}
QMC_API int32_t QMC_ELcdDataGet2(QMC_HANDLE handle, int32_t display, int32_t region, uint32_t position,
                                 int32_t *next, QMC_ELcdPiece *raw, const QMC_ELcdImage *image, void *pixels) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Piece(rec, display, region, position, next, raw, image, pixels, PixelForm::k16Widened); });
}
QMC_API int32_t QMC_ELcdDataGet32(QMC_HANDLE handle, int32_t display, int32_t region, uint32_t position,
                                  int32_t *next, QMC_ELcdPiece *raw, const QMC_ELcdImage *image, void *pixels) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Piece(rec, display, region, position, next, raw, image, pixels, PixelForm::k32); });
}

QMC_API int32_t QMC_ELcdDataGetEnd(QMC_HANDLE handle, int32_t display) { return OnOpenLink(handle, [&](ConnRecord &rec) { return Lcd_End(rec, display); }); }

QMC_API int32_t QMC_ELcdDataGetAll(QMC_HANDLE handle, int32_t display, const QMC_ELcdImage *image, void *pixels) {
  // Passing every = 0 with a null event makes All do a single read with no event callbacks.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return All(rec, display, image, pixels, PixelForm::k16, 0, nullptr); });
}
QMC_API int32_t QMC_ELcdDataGetAll2(QMC_HANDLE handle, int32_t display, const QMC_ELcdImage *image, void *pixels) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return All(rec, display, image, pixels, PixelForm::k16Widened, 0, nullptr); });
}
QMC_API int32_t QMC_ELcdDataGetAll32(QMC_HANDLE handle, int32_t display, const QMC_ELcdImage *image,
                                     void *pixels) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return All(rec, display, image, pixels, PixelForm::k32, 0, nullptr); });
}

QMC_API int32_t QMC_ELcdDataCheckAndGetAll(QMC_HANDLE handle, int32_t display, QMC_ELcdImage *image,
                                           void *pixels) {
  // These take a non-const image because CheckAndAll may write the region count and table back
  // into it.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return CheckAndAll(rec, display, image, pixels, PixelForm::k16); });
}
QMC_API int32_t QMC_ELcdDataCheckAndGetAll2(QMC_HANDLE handle, int32_t display, QMC_ELcdImage *image,
                                            void *pixels) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return CheckAndAll(rec, display, image, pixels, PixelForm::k16Widened); });
}
QMC_API int32_t QMC_ELcdDataCheckAndGetAll32(QMC_HANDLE handle, int32_t display, QMC_ELcdImage *image,
                                             void *pixels) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return CheckAndAll(rec, display, image, pixels, PixelForm::k32); });
}

QMC_API int32_t QMC_ELcdDataGetAllWithEvents(QMC_HANDLE handle, int32_t display, const QMC_ELcdImage *image,
                                             void *pixels, int32_t every, QMC_ELcdEvent event) {
  // These are like the DataGetAll family, but Events first insists on a positive `every` and a
  // non-null event.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Events(rec, display, image, pixels, PixelForm::k16, every, event); });
}
QMC_API int32_t QMC_ELcdDataGetAll2WithEvents(QMC_HANDLE handle, int32_t display, const QMC_ELcdImage *image,
                                              void *pixels, int32_t every, QMC_ELcdEvent event) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Events(rec, display, image, pixels, PixelForm::k16Widened, every, event); });
}
QMC_API int32_t QMC_ELcdDataGetAll32WithEvents(QMC_HANDLE handle, int32_t display, const QMC_ELcdImage *image,
                                               void *pixels, int32_t every, QMC_ELcdEvent event) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Events(rec, display, image, pixels, PixelForm::k32, every, event); });
}

QMC_API int32_t QMC_ELcdMouseSet(QMC_HANDLE handle, uint8_t first, uint8_t second, int16_t x, int16_t y) {
  // Layout: byte 0 `first`, byte 1 `second`, x at bytes 2–3 and y at bytes 4–5, little-endian. For
  // example, x = -1 becomes FF FF.
  uint8_t a[6] = {first, second};
  PutLe16(a + 2, static_cast<uint16_t>(x));
  PutLe16(a + 4, static_cast<uint16_t>(y));
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Lcd_Input(rec, kReqLcdMouse, a, sizeof a); });
}

QMC_API int32_t QMC_ELcdMouseSet2(QMC_HANDLE handle, uint8_t first, uint8_t second, int16_t x, int16_t y,
                                  int16_t third) {
  // Same layout as QMC_ELcdMouseSet with `third` added at bytes 6–7, making the record 8 bytes
  // long under the same request code.
  uint8_t a[8] = {first, second};
  PutLe16(a + 2, static_cast<uint16_t>(x));
  PutLe16(a + 4, static_cast<uint16_t>(y));
  PutLe16(a + 6, static_cast<uint16_t>(third));
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Lcd_Input(rec, kReqLcdMouse, a, sizeof a); });
}

QMC_API int32_t QMC_ELcdKeySet(QMC_HANDLE handle, uint8_t first, int16_t key, uint8_t state) {
  // Layout: byte 0 `first`, byte 1 fixed at 1, key at bytes 2–3 (zeroed, then overwritten),
  // `state` at byte 4.
  uint8_t a[5] = {first, 1, 0, 0, state};
  PutLe16(a + 2, static_cast<uint16_t>(key));
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Lcd_Input(rec, kReqLcdKey, a, sizeof a); });
}

QMC_API int32_t QMC_ELcdVKeySet(QMC_HANDLE handle, uint8_t first, int16_t key, uint8_t state) {
  // Same five-byte layout as QMC_ELcdKeySet, sent under kReqLcdVkey instead of kReqLcdKey.
  uint8_t a[5] = {first, 1, 0, 0, state};
  PutLe16(a + 2, static_cast<uint16_t>(key));
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Lcd_Input(rec, kReqLcdVkey, a, sizeof a); });
}

QMC_API int32_t QMC_ELcdCoderSet(QMC_HANDLE handle, int16_t first, int16_t second, int32_t third, int32_t fourth) {
  // Twelve bytes: two little-endian 16-bit values at offsets 0 and 2, then two 32-bit values at 4
  // and 8. Every byte is written, so no initialiser is needed.
  uint8_t a[12];
  PutLe16(a, static_cast<uint16_t>(first));
  PutLe16(a + 2, static_cast<uint16_t>(second));
  PutLe32(a + 4, static_cast<uint32_t>(third));
  PutLe32(a + 8, static_cast<uint32_t>(fourth));
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Lcd_Input(rec, kReqLcdCoder, a, sizeof a); });
}

QMC_API int32_t QMC_QVLatinImgGetInfo(QMC_HANDLE handle, int32_t image, uint16_t *width, uint16_t *height,
                                      uint16_t *bits, int32_t *extra) {
  return OnOpenLink(handle, [&](ConnRecord &rec) {
    ImageInfo info{};
    // Asks only for the image's size fields, under kReqImagePiece. Outputs are written on success
    // and may be null.
    const int32_t rc = Image_Info(rec, kReqImagePiece, image, &info);
    if (rc != err::kOk) return rc;
    if (width) *width = info.width;
    if (height) *height = info.height;
    if (bits) *bits = info.bits;
    if (extra) *extra = info.extra;
    return rc;
  });
}

QMC_API int32_t QMC_QVLatinImgGet(QMC_HANDLE handle, int32_t image, uint16_t *width, uint16_t *height,
                                  uint16_t *bits, void *pixels, uint32_t size) {
  // The three image exports differ only in the pixel form given to Image_Read through ImageGet.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return ImageGet(rec, image, width, height, bits, pixels, size, PixelForm::k16); });
}
QMC_API int32_t QMC_QVLatinImgGet2(QMC_HANDLE handle, int32_t image, uint16_t *width, uint16_t *height,
                                   uint16_t *bits, void *pixels, uint32_t size) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return ImageGet(rec, image, width, height, bits, pixels, size, PixelForm::k16Widened); });
}
QMC_API int32_t QMC_QVLatinImgGet32(QMC_HANDLE handle, int32_t image, uint16_t *width, uint16_t *height,
                                    uint16_t *bits, void *pixels, uint32_t size) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return ImageGet(rec, image, width, height, bits, pixels, size, PixelForm::k32); });
}

}  // extern "C"
