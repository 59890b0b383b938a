/*
 * Checks a multi-block firmware body and then sends it block by block. Firmware_SplitBlocks walks
 * the block headers packed at the front of the body and lays each block's data end to end after
 * the header area. It then checks every block's byte sum, and checks that headers and data
 * together fill the body exactly. Xfer_DownFirmware splits first, so nothing is sent for a
 * malformed package. It then holds the transfer lock once and passes each block to Xfer_DownBlock
 * with one shared XferPackage, whose total is the sum of all block lengths.
 */
#include "transfer/firmware.h"

#include <cstring>

#include "base/errors.h"
#include "base/le_bytes.h"
#include "base/trace.h"
#include "transfer/xfer.h"
#include "transfer/xfer_packet.h"

namespace quelvo {
namespace {

int32_t BadLength(const char *why) { return Trace_Fail(err::kFileLength, "firmware", nullptr, "%s", why); }

}  // namespace

int32_t Firmware_SplitBlocks(const uint8_t *body, uint32_t body_length, uint32_t count, uint32_t header_area,
                             std::vector<FirmwareBlock> &out) {
  out.clear();
  if (count == 0) return Trace_Fail(err::kFirmwareShort, "firmware", nullptr, "no blocks");
  // Once header_area is known to fit, body_length - data_at cannot underflow at the start.
  if (!body || header_area > body_length) return BadLength("the block headers reach beyond the body");
  uint32_t header = 0;
  uint32_t data_at = header_area;
  for (uint32_t i = 0; i < count; ++i) {
    // `header` never passes header_area, because each step is bounded below, so this subtraction
    // is safe.
    if (header_area - header < kFwBlockStepMin) return BadLength("more blocks than headers");
    const uint8_t *h = body + header;
    FirmwareBlock b;
    b.length = GetLe32(h);
    const uint32_t step = GetLe32(h + 4);
    b.word = GetLe32(h + 8);
    b.sum = GetLe32(h + 12);
    // A step of at least 17 leaves one byte to search for the name's zero. A step no larger than
    // what remains keeps the next header inside the area.
    if (step < kFwBlockStepMin || step > header_area - header) return BadLength("a block header of a wrong size");
    const void *zero = std::memchr(h + kFwBlockHead, 0, step - kFwBlockHead);
    if (!zero || static_cast<const uint8_t *>(zero) - (h + kFwBlockHead) > kXferBlockNameMax)
      return Trace_Fail(err::kFileNameTooLong, "firmware", nullptr, "block %u has no name that fits", i);
    // The name and data pointers point into `body`, so the blocks stay usable only while the
    // caller's buffer lives.
    b.name = reinterpret_cast<const char *>(h + kFwBlockHead);
    // Comparing against the bytes remaining avoids overflow in data_at + length. For example, with
    // a body of 100, data_at 60 and a length of 50, 50 > 40 fails.
    if (b.length > body_length - data_at) return BadLength("a block's data reach beyond the body");
    b.data = body + data_at;
    data_at += b.length;
    header += step;
    out.push_back(b);
  }
  // Sums are checked only after every header parses, so layout errors come before checksum errors.
  // Each sum wraps modulo 2^32.
  uint64_t total = 0;
  for (const FirmwareBlock &b : out) {
    uint32_t sum = 0;
    for (uint32_t k = 0; k < b.length; ++k) sum += b.data[k];
    if (sum != b.sum) return Trace_Fail(err::kFile, "firmware", b.name, "wrong checksum");
    total += b.length;
  }
  // For example, with a header area of 40 and two blocks of 30, the body must be exactly 100
  // bytes.
  if (total + header_area != body_length) return BadLength("the blocks do not fill the body");
  return err::kOk;
}

int32_t Xfer_DownFirmware(ConnRecord &rec, uint16_t code, const uint8_t *body, uint32_t body_length,
                          uint32_t count, uint32_t header_area) {
  if (!body) return err::kArgument;
  std::vector<FirmwareBlock> blocks;
  int32_t rc = Firmware_SplitBlocks(body, body_length, count, header_area, blocks);
  if (rc != err::kOk) return rc;
  XferLock lock(rec);
  if (lock.Result() != err::kOk) return lock.Result();
  XferPackage package;
  for (const FirmwareBlock &b : blocks) package.total += b.length;
  rec.transfer_progress.store(0.0f);
  for (size_t i = 0; i < blocks.size() && rc == err::kOk; ++i) {
    // The last block is sent with index -1 and the others with their position, so a single block
    // goes out as -1.
    const int32_t index = i + 1 == blocks.size() ? -1 : static_cast<int32_t>(i);
    rc = Xfer_DownBlock(rec, code, 0, blocks[i].data, blocks[i].length, index,
                        XferBlockHeader{blocks[i].word, blocks[i].name}, package);
  }
  // Progress is reset whether or not every block went out; the loop stops at the first failing
  // block.
  rec.transfer_progress.store(0.0f);
  return rc;
}

}  // namespace quelvo
