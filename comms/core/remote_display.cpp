/*
 * Drives the controller's remote screen and its camera images over the command protocol. Lcd_Open
 * sends the display features stored in the record, and Lcd_Check fetches the region table and the
 * screen state. AskPiece asks for one piece by target, region and position and splits the reply
 * with Lcd_SplitPiece. Lcd_ReadAll and Image_Read walk a region or an image from its start
 * position, painting each piece with Lcd_PaintScreen or Lcd_PaintImage. They follow each piece's
 * next position until it no longer moves forward, with a piece count bound against endless
 * replies.
 */
#include "core/remote_display.h"

#include <cstring>

#include "base/trace.h"
#include "core/request_fields.h"
#include "link/conn_table.h"
#include "link/conn_transact.h"

namespace quelvo {
namespace {

// Lcd_End asks this region number together with position 0xFFFFFFFF.
constexpr uint8_t kEndRegion = 100;
// The check reply's fixed head comes before its 8-byte region records.
constexpr uint32_t kCheckHead = 10;
constexpr uint32_t kRegionBytes = 8;

uint16_t PieceCode(PixelForm form) { return form == PixelForm::k32 ? kReqLcdPiece32 : kReqLcdPiece; }

// Request and split one piece; the reply stays in `r` for the piece's run data.
int32_t AskPiece(ConnRecord &rec, uint16_t code, uint32_t target, uint8_t region, uint32_t position, ReplyPacket &r,
                 LcdPiece *piece) {
  CommandPacket p;
  StartPacket(p, code, 14);
  // Camera requests carry a 16-bit image number at 6; screen requests carry a display byte at 6
  // and a region byte at 7.
  if (code == kReqImagePiece || code == kReqImagePiece32) {
    Put16(p, 6, static_cast<uint16_t>(target));
  } else {
    Put8(p, 6, static_cast<uint8_t>(target));
    Put8(p, 7, region);
  }
  Put32(p, 10, position);
  // No minimum data length is asked here; replies too short for the head are left to
  // Lcd_SplitPiece.
  const int32_t rc = Req_Need(rec, p, r, 0);
  if (rc != err::kOk) return rc;
  return Lcd_SplitPiece(r.Data(), r.DataLength(), piece);
}

// Only the 16-bit forms paint 16-bit images, only the 32-bit form 32-bit ones.
bool DepthFits(const LcdImage &image, PixelForm form) { return image.bits == (form == PixelForm::k32 ? 32 : 16); }

int32_t BadDepth(int bits) {
  return Trace_Fail(err::kImageDepth, "screen", nullptr, "%d bits a pixel cannot be painted in this form", bits);
}

int32_t LongRuns(const LcdPiece &piece) {
  return Trace_Fail(err::kReplyLength, "screen piece", nullptr, "%u bytes of runs, more than %u", piece.run_length,
                    kLcdMaxRunData);
}

void FromRecord(const ReplyPacket &r, uint32_t at, LcdRegion *g) {
  g->x = Get16(r, at);
  g->y = Get16(r, at + 2);
  g->width = Get16(r, at + 4);
  g->height = Get16(r, at + 6);
}

}  // namespace

int32_t Lcd_SetFeatures(ConnRecord &rec, int16_t a, int16_t b, int16_t c) {
  // The features are only stored in the record; the next Lcd_Open sends them.
  rec.display_features[0] = a;
  rec.display_features[1] = b;
  rec.display_features[2] = c;
  return err::kOk;
}

int32_t Lcd_Open(ConnRecord &rec, int32_t display, LcdOpenInfo *out) {
  if (!out) return err::kArgument;
  int16_t features[3];
  std::memcpy(features, rec.display_features, sizeof features);
  if (!Fits(display, 8)) return err::kArgument;
  CommandPacket p;
  StartPacket(p, kReqLcdOpen, 18);
  Put8(p, 6, static_cast<uint8_t>(display));
  Put8(p, 7, 0);
  for (uint32_t i = 0; i < 3; ++i) Put16(p, 8 + 2 * i, static_cast<uint16_t>(features[i]));
  Put16(p, 14, 1);
  Put16(p, 16, 1);
  ReplyPacket r;
  // The reply must hold 8 data bytes; bytes 2 and 3 are not read.
  const int32_t rc = Req_Need(rec, p, r, 8);
  if (rc != err::kOk) return rc;
  out->first = Get8(r, 0);
  out->second = Get8(r, 1);
  out->third = Get16(r, 4);
  out->fourth = Get16(r, 6);
  return err::kOk;
}

int32_t Lcd_Close(ConnRecord &rec, int32_t display) {
  if (!Fits(display, 8)) return err::kArgument;
  CommandPacket p;
  StartPacket(p, kReqLcdClose, 7);
  Put8(p, 6, static_cast<uint8_t>(display));
  // The close awaits no reply.
  return Conn_SendNoReply(rec, p.bytes);
}

int32_t Lcd_Check(ConnRecord &rec, int32_t display, LcdRegionTable *table, LcdCheckState *state) {
  if ((!table && !state) || !Fits(display, 8)) return err::kArgument;
  CommandPacket p;
  StartPacket(p, kReqLcdCheck, 7);
  Put8(p, 6, static_cast<uint8_t>(display));
  ReplyPacket r;
  int32_t rc = Req_Need(rec, p, r, kCheckHead);
  if (rc != err::kOk) return rc;
  const uint32_t count = Get8(r, 1);
  // The count is checked against both the table's 5 slots and the reply length before any record
  // is read; 3 regions need 10 + 24 = 34 bytes.
  if (count > kLcdMaxRegions || r.DataLength() < kCheckHead + kRegionBytes * count)
    return Req_BadLength(r, err::kReplyLength, "needed", kCheckHead + kRegionBytes * count);
  if (table) {
    table->count = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) FromRecord(r, kCheckHead + kRegionBytes * i, &table->regions[i]);
  }
  // Byte 9 holds two flags, bit 0 and bit 1, each stored as 0 or 1.
  if (state) {
    *state = LcdCheckState{Get8(r, 0), Get8(r, 1), Get8(r, 2), Get8(r, 3), Get16(r, 4), Get8(r, 6), Get8(r, 7),
                           Get8(r, 8), static_cast<uint8_t>(Get8(r, 9) & 1), static_cast<uint8_t>((Get8(r, 9) >> 1) & 1)};
  }
  return err::kOk;
}

int32_t Lcd_Piece(ConnRecord &rec, int32_t display, int32_t region, uint32_t position, PixelForm form, int32_t *next,
                  LcdRawPiece *raw, const LcdImage *image, void *pixels) {
  // Either raw output or pixels must be asked for, and painting also needs the image record.
  if ((!raw && !pixels) || (pixels && !image) || !Fits(display, 8) || !Fits(region, 8)) return err::kArgument;
  if (pixels) {
    // The record is checked before any request, so a bad record costs no exchange.
    const int32_t rc = Lcd_CheckImage(*image, region);
    if (rc != err::kOk) return rc;
    if (!DepthFits(*image, form)) return BadDepth(image->bits);
  }
  ReplyPacket r;
  LcdPiece piece{};
  int32_t rc = AskPiece(rec, PieceCode(form), static_cast<uint32_t>(display), static_cast<uint8_t>(region), position,
                        r, &piece);
  // Headed means a successful split, or a length failure whose reply still holds the 8-byte piece
  // head.
  const bool headed = rc == err::kOk || (rc == err::kReplyLength && r.DataLength() >= kLcdPieceHead);
  if (raw && headed) {  // kind and length are kept even when the run data are refused
    raw->kind = piece.kind;
    raw->length = piece.run_length;
  }
  if (rc != err::kOk) return rc;
  // The run data bound is checked before the copy into raw->data and before any painting.
  if (piece.run_length > kLcdMaxRunData) return LongRuns(piece);
  if (raw) std::memcpy(raw->data, piece.runs, piece.run_length);
  if (pixels && (rc = Lcd_PaintScreen(*image, region, position, piece, form, pixels)) != err::kOk) return rc;
  // The next position is written only when every step succeeded.
  if (next) *next = piece.next;
  return err::kOk;
}

int32_t Lcd_End(ConnRecord &rec, int32_t display) {
  if (!Fits(display, 8)) return err::kArgument;
  ReplyPacket r;
  LcdPiece piece{};
  // Any run data in the end reply is treated as an error.
  const int32_t rc = AskPiece(rec, kReqLcdPiece, static_cast<uint32_t>(display), kEndRegion, 0xFFFFFFFFu, r, &piece);
  if (rc != err::kOk) return rc;
  if (!piece.run_length) return err::kOk;
  return Trace_Fail(err::kReplyLength, "screen piece", nullptr, "%u bytes of runs after the end", piece.run_length);
}

int32_t Lcd_ReadAll(ConnRecord &rec, int32_t display, const LcdImage &image, PixelForm form, void *pixels,
                    int32_t every, LcdEventFn event) {
  // An event needs a positive period; without an event, every is ignored.
  if (!pixels || !Fits(display, 8) || (event && every <= 0)) return err::kArgument;
  if (image.region_count < 0 || image.region_count > static_cast<int32_t>(kLcdMaxRegions)) return err::kArgument;
  if (image.region_count && !DepthFits(image, form)) return BadDepth(image.bits);
  int32_t since_event = 0;
  for (int32_t i = 0; i < image.region_count; ++i) {
    const int32_t rc = Lcd_CheckImage(image, i);
    if (rc != err::kOk) return rc;
    const LcdRegion &g = image.regions[i];
    // A controller answers with at least a pixel a piece; more pieces than
    // pixels means one that never ends.
    const uint64_t most = uint64_t{g.width} * g.height + 1;
    // The row goes in the high 16 bits and the column in the low: a region at x 10, y 3 starts at
    // 0x0003000A.
    uint32_t pos = (uint32_t{g.y} << 16) | g.x;
    for (uint64_t pieces = 1;; ++pieces) {
      // For a 2 x 2 region, most is 5, so a sixth piece fails.
      if (pieces > most) return Trace_Fail(err::kReplyLength, "screen piece", nullptr, "a region that never ends");
      ReplyPacket r;
      LcdPiece piece{};
      int32_t prc = AskPiece(rec, PieceCode(form), static_cast<uint32_t>(display), static_cast<uint8_t>(i), pos, r,
                             &piece);
      // Run data over 2048 bytes are refused before painting.
      if (prc == err::kOk && piece.run_length > kLcdMaxRunData) prc = LongRuns(piece);
      if (prc == err::kOk) prc = Lcd_PaintScreen(image, i, pos, piece, form, pixels);
      if (prc != err::kOk) return prc;
      // The event count runs across regions, so every counts the pieces of the whole read.
      if (event && ++since_event == every) {
        since_event = 0;
        event(Conn_HandleOf(&rec));
      }
      // A next position at or before the one asked ends the region, so a reply that does not move
      // forward cannot loop.
      if (piece.next <= static_cast<int32_t>(pos)) break;
      pos = static_cast<uint32_t>(piece.next);
    }
  }
  return err::kOk;
}

namespace {

// The rows the caller's pixels hold, as the record's regions reach on
// entry; 0 when the record names none.
uint32_t RowsHeld(const LcdImage &image) {
  uint32_t rows = 0;
  for (int32_t i = 0; i < image.region_count; ++i) {
    // The sum is taken in 32 bits, so y + height cannot wrap past 65535.
    const uint32_t end = uint32_t{image.regions[i].y} + image.regions[i].height;
    if (end > rows) rows = end;
  }
  return rows;
}

}  // namespace

int32_t Lcd_CheckAndReadAll(ConnRecord &rec, int32_t display, LcdImage *image, PixelForm form, void *pixels) {
  if (!image || !pixels) return err::kArgument;
  // Here the controller names the regions, and the record has no height:
  // the regions it holds on entry are all the caller vouches for.
  int32_t rc = Lcd_CheckImage(*image, 0);  // every region of a record that has one
  if (rc != err::kOk) return rc;
  // The rows are taken before the record's regions are replaced by the controller's.
  const uint32_t rows = RowsHeld(*image);
  LcdRegionTable table{};
  rc = Lcd_Check(rec, display, &table, nullptr);
  if (rc != err::kOk) return rc;
  for (int32_t i = 0; i < table.count; ++i) {
    const LcdRegion &g = table.regions[i];
    // Each reported region must lie within the rows and row length that the record covered on
    // entry; x + width is widened to 64 bits for the comparison with the signed row length.
    if (uint32_t{g.y} + g.height > rows || int64_t{g.x} + g.width > image->row_length)
      return Trace_Fail(err::kReplyLength, "screen check", nullptr, "region %d lies beyond the caller's pixels", i);
  }
  image->region_count = table.count;
  // Only count regions are copied; the slots beyond keep their earlier values.
  std::memcpy(image->regions, table.regions, sizeof table.regions[0] * static_cast<uint32_t>(table.count));
  // With no regions there is nothing to read, and the record now reports zero.
  if (table.count == 0) return err::kOk;
  return Lcd_ReadAll(rec, display, *image, form, pixels, 0, nullptr);
}

// args must hold length bytes; the packet's length is the header plus length.
int32_t Lcd_Input(ConnRecord &rec, uint16_t code, const uint8_t *args, uint32_t length) {
  CommandPacket p;
  StartPacket(p, code, kReqHeader + length);
  std::memcpy(p.Arguments(), args, length);
  ReplyPacket r;
  return Req_Need(rec, p, r, 0);
}

int32_t Image_Info(ConnRecord &rec, uint16_t code, int32_t image, ImageInfo *info) {
  if (!Fits(image, 16)) return err::kArgument;
  CommandPacket p;
  StartPacket(p, code, 14);
  Put16(p, 6, static_cast<uint16_t>(image));
  Put32(p, 10, 0xFFFFFFFFu);  // asks for the description
  ReplyPacket r;
  const int32_t rc = Req_Need(rec, p, r, 12);
  if (rc != err::kOk) return rc;
  *info = ImageInfo{Get16(r, 0), Get16(r, 2), Get16(r, 4), Get32(r, 8)};
  return err::kOk;
}

int32_t Image_Read(ConnRecord &rec, int32_t image, PixelForm form, ImageInfo *info, void *pixels, uint64_t size) {
  if (!pixels || !Fits(image, 16)) return err::kArgument;
  const uint16_t code = form == PixelForm::k32 ? kReqImagePiece32 : kReqImagePiece;
  // The description is asked with the same code that later fetches the pieces.
  int32_t rc = Image_Info(rec, code, image, info);
  if (rc != err::kOk) return rc;
  // Only 16 or 32 bits are accepted, whatever the form, but the buffer size depends on the form: a
  // 100 x 50 image needs 10000 bytes in a 16-bit form and 20000 in k32.
  if (info->bits != 16 && info->bits != 32) return BadDepth(info->bits);
  const uint64_t area = uint64_t{info->width} * info->height;
  if (size < area * (form == PixelForm::k32 ? 4 : 2)) return err::kBufferTooSmall;
  uint32_t pos = 0;
  // An image with zero width or height sends no piece request.
  for (uint64_t pieces = 1; area; ++pieces) {
    // As for screens, more than area + 1 pieces means an image that never ends.
    if (pieces > area + 1) return Trace_Fail(err::kReplyLength, "image piece", nullptr, "an image that never ends");
    ReplyPacket r;
    LcdPiece piece{};
    if ((rc = AskPiece(rec, code, static_cast<uint32_t>(image), 0, pos, r, &piece)) != err::kOk) return rc;
    if ((rc = Lcd_PaintImage(info->width, info->height, pos, piece, form, pixels)) != err::kOk) return rc;
    if (piece.next <= static_cast<int32_t>(pos)) break;
    pos = static_cast<uint32_t>(piece.next);
  }
  return err::kOk;
}

}  // namespace quelvo
