/*
 * Downloads data into the controller's RAM as numbered parts under the request code kXferRamCode.
 * Ram_DownBegin announces a stream with an argument and an optional name, Ram_DownPart or
 * Ram_DownPartBin sends the data, and Ram_DownEnd sends the last-chunk marker. Each call takes the
 * transfer lock on its own. SendParts sends the first part and waits for its reply, which may
 * propose a chunk size and a window. It then streams the rest, waiting for replies only at window
 * edges and at the end. Cutter decides where each part may end, and Resume restarts from what the
 * controller reports holding after a lost part.
 */
#include "transfer/ram_download.h"

#include "base/errors.h"
#include "base/le_bytes.h"
#include "base/trace.h"
#include "core/reg_area.h"
#include "transfer/xfer.h"
#include "transfer/xfer_packet.h"

namespace quelvo {
namespace {

constexpr uint32_t kPartHead = 12;  // packet head, chunk number, count, stream value
constexpr uint32_t kBeginHead = 16;

// Where the next part ends: text cuts anywhere, binary only at a segment
// boundary (0 when the next segment alone exceeds the chunk).
struct Cutter {
  uint32_t length = 0;
  uint32_t count = 0;              // segments; 0 for text
  const uint32_t *offsets = nullptr;
  // Subtracting base makes every offset relative to the first segment, which is where SendParts'
  // data pointer starts.
  uint32_t base = 0;               // offsets[0]
  // For text, End returns min(position + chunk, length), with the sum taken in 64 bits. For
  // binary, it returns the farthest segment boundary after position within the limit. For example,
  // offsets 100, 150, 300, 320 give boundaries 50, 200 and 220. From 0 with a chunk of 210 it
  // returns 200; with a chunk of 40 it returns 0.
  uint32_t End(uint32_t position, uint32_t chunk) const {
    const uint64_t limit = static_cast<uint64_t>(position) + chunk;
    if (!offsets) return static_cast<uint32_t>(limit < length ? limit : length);
    uint32_t end = 0;
    for (uint32_t i = 1; i <= count; ++i) {
      const uint32_t at = offsets[i] - base;
      if (at <= position) continue;
      // Breaking early relies on the offsets being nondecreasing, which Ram_DownPartBin checks.
      if (at > limit) break;
      end = at;
    }
    return end;
  }
  // Text can resume anywhere. Binary resumes only where a segment starts, including offsets[0],
  // which is position 0.
  bool IsBoundary(uint32_t position) const {
    if (!offsets) return true;
    for (uint32_t i = 0; i <= count; ++i)
      if (offsets[i] - base == position) return true;
    return false;
  }
};

int32_t SendPart(ConnRecord &rec, uint16_t stream, uint16_t number, const uint8_t *bytes, uint32_t n, bool await,
                 ReplyPacket &reply) {
  CommandPacket packet;
  // The payload is 6 argument bytes (part number, part length and stream) followed by the n data
  // bytes at kPartHead.
  packet.Start(kXferRamCode, 6 + n);
  PutLe16(packet.Arguments(), number);
  PutLe16(packet.Arguments() + 2, static_cast<uint16_t>(n));
  PutLe16(packet.Arguments() + 4, stream);
  std::memcpy(packet.bytes + kPartHead, bytes, n);
  // Only awaited parts return a reply for the caller to inspect; the others are sent without
  // waiting.
  return await ? Xfer_Exchange(rec, packet, reply) : Conn_SendNoReply(rec, packet.bytes);
}

int32_t LargeSegment(uint32_t part) {
  return Trace_Fail(err::kUnknown, "RAM download", nullptr, "a segment larger than a part of %u bytes", part);
}

int32_t Resume(ConnRecord &rec, uint16_t stream, const Cutter &cut, uint16_t &counter, uint32_t &position) {
  XferResumeState st;
  const int32_t rc = Xfer_ReadResumeState(rec, st);
  if (rc != err::kOk) return rc;
  // The state is accepted only when it refers to this request and stream, is not past the end
  // marker, and holds fewer bytes than the whole at a legal boundary.
  if (st.last == kXferLastChunk || st.code != kXferRamCode || st.stream != stream || st.held >= cut.length ||
      !cut.IsBoundary(st.held))
    return Trace_Fail(err::kTransferResume, "resume", nullptr, "the controller holds %u of %u bytes, last chunk %u",
                      st.held, cut.length, st.last);
  // Adopting the controller's counter and byte count makes the next loop pass resend from exactly
  // what it already holds.
  counter = st.last;
  position = st.held;
  return err::kOk;
}

int32_t SendParts(ConnRecord &rec, uint16_t stream, const uint8_t *data, const Cutter &cut, int32_t *out_value) {
  // The first part is cut to the framing's data limit, before any proposal from the controller is
  // known.
  uint32_t chunk = rec.framing->data_limit;
  uint32_t end = cut.End(0, chunk);
  if (end == 0) return LargeSegment(chunk);
  ReplyPacket reply;
  int32_t rc = SendPart(rec, stream, 1, data, end, true, reply);
  if (rc != err::kOk) return rc;
  int32_t value = 0;
  uint32_t window = 1;
  const uint8_t *d = reply.Data();
  // In the first reply, bytes 0 to 1 propose a chunk size and bytes 2 to 3 a window. Bytes 4 to 7
  // carry a value handed back to the caller. The window is honoured only on an Ethernet
  // connection; elsewhere every await follows the default of 1.
  if (reply.DataLength() >= 4) {
    const uint32_t proposed = GetLe16(d);
    // A proposal of 0 would never move a byte: the default stays.
    if (proposed != 0) chunk = proposed > kXferRamChunkMax ? kXferRamChunkMax : proposed;
    const uint32_t w = GetLe16(d + 2);
    if (rec.engine.kind == CONN_ETH && w >= 1) window = w > kXferWindowMax ? kXferWindowMax : w;
  }
  if (reply.DataLength() >= 8) value = static_cast<int32_t>(GetLe32(d + 4));
  uint32_t position = end;
  uint16_t counter = 1;
  uint32_t resumes = 0;
  while (position < cut.length) {
    // Progress is the fraction of bytes already sent before this part.
    rec.transfer_progress.store(static_cast<float>(static_cast<double>(position) / cut.length));
    const uint16_t previous = counter;
    counter = Xfer_NextChunk(counter);
    end = cut.End(position, chunk);
    if (end == 0) return LargeSegment(chunk);
    const bool last = end == cut.length;
    // The part after part 1, the last part, and each part after a multiple of the window wait for
    // a reply. With a window of 1, every part waits.
    const bool await = last || previous == 1 || previous % window == 0;
    rc = SendPart(rec, stream, counter, data + position, end - position, await, reply);
    // A resume is possible only on an awaited part. The counter runs over the whole call and is
    // not reset after a later success.
    if (await && rc == err::kTransferResume) {
      if (++resumes > kXferResumesMax)
        return Trace_Fail(err::kTransferResume, "resume", nullptr, "a part lost %u times", resumes);
      rc = Resume(rec, stream, cut, counter, position);
      if (rc != err::kOk) return rc;
      // Position is not advanced here, because Resume already moved it and the counter.
      continue;
    }
    if (rc != err::kOk) return rc;
    position = end;
  }
  // The caller's value is written only when every part has gone through.
  if (out_value) *out_value = value;
  return err::kOk;
}

}  // namespace

int32_t Ram_DownBegin(ConnRecord &rec, uint16_t stream, int32_t argument, const char *name, int32_t *out_value) {
  // The name is checked before the lock is taken, so an overlong name fails without touching the
  // connection.
  if (name && std::strlen(name) > kXferNameMax) return err::kFileNameTooLong;
  XferLock lock(rec);
  if (lock.Result() != err::kOk) return lock.Result();
  rec.transfer_progress.store(0.0f);
  CommandPacket packet;
  std::memset(packet.Arguments(), 0, 4);
  PutLe16(packet.Arguments() + 4, stream);
  PutLe32(packet.Arguments() + 6, static_cast<uint32_t>(argument));
  const uint32_t end = Xfer_PutName(packet, kBeginHead, name);
  // The packet length is set after the name is placed, because Xfer_PutName's returned end decides
  // it.
  packet.Start(kXferRamCode, end - kReqHeader);
  ReplyPacket reply;
  const int32_t rc = Xfer_Exchange(rec, packet, reply);
  if (rc == err::kOk && out_value && reply.DataLength() >= 8)
    *out_value = static_cast<int32_t>(GetLe32(reply.Data() + 4));
  return rc;
}

int32_t Ram_DownPart(ConnRecord &rec, uint16_t stream, const void *data, uint32_t length, int32_t *out_value) {
  // Text mode: Cutter with no offsets cuts anywhere, and zero length is rejected.
  if (!data || length == 0) return err::kArgument;
  XferLock lock(rec);
  if (lock.Result() != err::kOk) return lock.Result();
  Cutter cut;
  cut.length = length;
  const int32_t rc = SendParts(rec, stream, static_cast<const uint8_t *>(data), cut, out_value);
  rec.transfer_progress.store(0.0f);
  return rc;
}

int32_t Ram_DownPartBin(ConnRecord &rec, uint16_t stream, uint32_t count, const uint32_t *offsets,
                        const void *data, int32_t *out_value) {
  // An empty segment list or a range of zero bytes is rejected before the lock is taken.
  if (!data || !offsets || count == 0 || offsets[0] == offsets[count]) return err::kArgument;
  // Nondecreasing offsets keep the length subtraction below from underflowing and let Cutter::End
  // stop at the first boundary past its limit.
  for (uint32_t i = 0; i < count; ++i)
    if (offsets[i + 1] < offsets[i]) return err::kArgument;
  XferLock lock(rec);
  if (lock.Result() != err::kOk) return lock.Result();
  Cutter cut;
  cut.count = count;
  cut.offsets = offsets;
  cut.base = offsets[0];
  cut.length = offsets[count] - offsets[0];
  // The data pointer is moved to offsets[0] so that positions measured from base index the right
  // bytes.
  const int32_t rc = SendParts(rec, stream, static_cast<const uint8_t *>(data) + offsets[0], cut, out_value);
  rec.transfer_progress.store(0.0f);
  return rc;
}

int32_t Ram_DownEnd(ConnRecord &rec, uint16_t stream) {
  XferLock lock(rec);
  if (lock.Result() != err::kOk) return lock.Result();
  CommandPacket packet;
  packet.Start(kXferRamCode, 6);
  // The end of the stream is a part numbered kXferLastChunk with zero length and no data, and it
  // is always awaited.
  PutLe16(packet.Arguments(), kXferLastChunk);
  PutLe16(packet.Arguments() + 2, 0);
  PutLe16(packet.Arguments() + 4, stream);
  ReplyPacket reply;
  return Xfer_Exchange(rec, packet, reply);
}

}  // namespace quelvo
