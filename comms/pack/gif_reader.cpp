// GIF through the system's giflib. Only the first image is read, line by
// line into our own buffer, so that no picture costs more memory than the
// converter's limit whatever sizes the file claims.
#include <gif_lib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/errors.h"
#include "base/trace.h"
#include "pack/bitmap.h"

namespace quelvo {
namespace {

// Read cursor over the caller's buffer; the clamp in ReadFromMemory keeps pos at or below size.
struct GifSource {
  const uint8_t *data;
  size_t size;
  size_t pos;
};

// giflib's input callback. It copies up to n bytes from the cursor and returns how many it copied,
// so a short count tells giflib the data ran out; a negative n reads nothing.
int ReadFromMemory(GifFileType *gif, GifByteType *out, int n) {
  auto *src = static_cast<GifSource *>(gif->UserData);
  size_t want = n < 0 ? 0 : size_t(n);
  if (want > src->size - src->pos) want = src->size - src->pos;
  if (want == 0) return 0;  // an empty file comes without a buffer at all
  std::memcpy(out, src->data + src->pos, want);
  src->pos += want;
  return int(want);
}

// Deleter for the unique_ptr, so every return from Gif_Decode closes the handle; the close error
// is ignored.
struct GifCloser {
  void operator()(GifFileType *gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

// Consumes one extension record and all of its sub-blocks; giflib marks the last sub-block by
// setting block to null.
bool SkipExtension(GifFileType *gif) {
  int code = 0;
  GifByteType *block = nullptr;
  if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
  while (block)
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  return true;
}

// The first image's indices, row by row from the top (interlaced images in
// their four passes).
bool ReadIndices(GifFileType *gif, std::vector<uint8_t> *indices) {
  const GifImageDesc &d = gif->Image;
  const size_t w = size_t(d.Width), h = size_t(d.Height);
  // The product is bounded because Gif_Decode checks the image size against Pic_MaxPixelBytes()
  // before calling this.
  indices->assign(w * h, 0);
  if (!d.Interlace) {
    for (size_t y = 0; y < h; ++y)
      if (DGifGetLine(gif, indices->data() + y * w, int(w)) != GIF_OK) return false;
    return true;
  }
  // Pass 0 reads rows 0, 8, 16 and so on, pass 1 rows 4, 12 and so on, pass 2 rows 2, 6, 10 and so
  // on, and pass 3 the odd rows. For height 5 the order is 0, 4, 2, 1, 3.
  static const size_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (size_t y = kStart[pass]; y < h; y += kStep[pass])
      if (DGifGetLine(gif, indices->data() + y * w, int(w)) != GIF_OK) return false;
  return true;
}

int32_t Bad(const char *why) { return Trace_Fail(err::kFile, "gif", nullptr, "%s", why); }

// giflib's words for its last error.
int32_t Refused(const GifFileType *gif) {
  const char *why = GifErrorString(gif->Error);
  return Bad(why ? why : "unreadable");
}

}  // namespace

int32_t Gif_Decode(const uint8_t *data, size_t size, Bitmap *out) {
  GifSource src{data, size, 0};
  int error = 0;
  // From here on the unique_ptr owns the handle, so each early return frees it.
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&src, ReadFromMemory, &error));
  if (!gif) {
    const char *why = GifErrorString(error);
    return Bad(why ? why : "not a GIF picture");
  }
  const uint32_t sw = uint32_t(gif->SWidth), sh = uint32_t(gif->SHeight);
  // Checked before anything is allocated. At 8 bits a screen pixel is one byte, so sw * sh is the
  // pixel size apart from row padding; Bitmap_Init checks the exact figure.
  if (sw == 0 || sh == 0 || uint64_t(sw) * sh > Pic_MaxPixelBytes()) return Bad("a screen with no pixels or too many");
  // Skips extension records until the first image descriptor; any other record type means the file
  // has no image.
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) != GIF_OK) return Refused(gif.get());
    if (type == EXTENSION_RECORD_TYPE) {
      if (!SkipExtension(gif.get())) return Refused(gif.get());
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return Bad("the file ends without an image");
    if (DGifGetImageDesc(gif.get()) != GIF_OK) return Refused(gif.get());
    break;
  }
  const GifImageDesc &d = gif->Image;
  // The image gets its own limit because ReadIndices holds the whole image even when it is larger
  // than the screen.
  if (d.Width <= 0 || d.Height <= 0 || uint64_t(d.Width) * uint64_t(d.Height) > Pic_MaxPixelBytes())
    return Bad("an image with no pixels or too many");
  // A local colour map takes precedence over the global one.
  const ColorMapObject *map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map || map->ColorCount <= 0 || !map->Colors) return Bad("no colour map");
  const uint32_t iw = uint32_t(d.Width), ih = uint32_t(d.Height);
  // The bitmap always has the screen's size and 256 palette entries; entries beyond the map's
  // colour count stay zero, which is black.
  int32_t rc = Bitmap_Init(out, sw, sh, 8, 256, 0, 0);
  if (rc) return rc;
  const int colours = map->ColorCount < 256 ? map->ColorCount : 256;
  for (int k = 0; k < colours; ++k) {
    out->palette[4 * size_t(k) + 0] = map->Colors[k].Blue;
    out->palette[4 * size_t(k) + 1] = map->Colors[k].Green;
    out->palette[4 * size_t(k) + 2] = map->Colors[k].Red;
  }
  if (d.Left == 0 && d.Top == 0 && iw == sw && ih == sh) {
    // The image is the screen: its lines go straight into the rows.
    for (uint32_t pass = 0; pass < (d.Interlace ? 4u : 1u); ++pass) {
      static const uint32_t kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
      const uint32_t start = d.Interlace ? kStart[pass] : 0, step = d.Interlace ? kStep[pass] : 1;
      for (uint32_t y = start; y < sh; y += step)
        if (DGifGetLine(gif.get(), out->Row(sh - 1 - y), int(sw)) != GIF_OK) return Refused(gif.get());
    }
    return err::kOk;
  }
  std::vector<uint8_t> indices;
  try {
    if (!ReadIndices(gif.get(), &indices)) return Refused(gif.get());
  } catch (const std::bad_alloc &) {
    return Trace_Errno(err::kOs, "new", nullptr, ENOMEM);
  }
  // Without a global colour map the screen is filled with index 0.
  const uint8_t background = gif->SColorMap ? uint8_t(gif->SBackGroundColor) : 0;
  for (uint32_t y = 0; y < sh; ++y) std::memset(out->Row(y), background, sw);
  // Draw the image where it lies on the screen, cut at the screen's edges.
  for (uint32_t iy = 0; iy < ih; ++iy) {
    // Computed in 64 bits so that Top + iy cannot wrap around.
    const uint64_t sy = uint64_t(uint32_t(d.Top)) + iy;
    // An image that starts left of or above the screen is skipped entirely, and so are rows that
    // fall below it.
    if (d.Top < 0 || d.Left < 0 || sy >= sh || uint32_t(d.Left) >= sw) continue;
    // Copies only the part that fits to the right of Left; for example a screen 100 wide, Left 90
    // and an image 30 wide copies 10 bytes.
    const uint32_t n = iw < sw - uint32_t(d.Left) ? iw : sw - uint32_t(d.Left);
    std::memcpy(out->Row(sh - 1 - uint32_t(sy)) + d.Left, &indices[size_t(iy) * iw], n);
  }
  return err::kOk;
}

}  // namespace quelvo
