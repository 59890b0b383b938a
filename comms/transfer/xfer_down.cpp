// Chunked downloads: a start request, then numbered chunks; the controller
// acknowledges the first chunk, every window-th one and the last. A lost
// chunk shows as 213 at the next acknowledged one; the controller's resume
// state (request 148) says where to go on from.
#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/errors.h"
#include "base/file_bytes.h"
#include "base/le_bytes.h"
#include "base/trace.h"
#include "core/reg_area.h"
#include "transfer/xfer.h"
#include "transfer/xfer_packet.h"

namespace quelvo {
namespace {

// Offset in the start packet where Xfer_DownMem writes the controller name, just past its eight
// argument bytes.
constexpr uint32_t kStartHead = 14;
// Offset where a firmware block start writes its name, past its five 32-bit argument words.
constexpr uint32_t kBlockHead = 26;

// Chunk is the data bytes per chunk packet; a window of 1 makes every chunk wait for its
// acknowledgement.
struct Plan {
  uint32_t chunk;
  uint32_t window = 1;
};

// The link's own data limit with a window of 1; it stays when the start reply carries no proposal.
Plan DefaultPlan(const ConnRecord &rec) {
  return Plan{rec.framing->data_limit};
}

// The controller's proposal, bounded. A chunk size below the grain would
// round to 0 and never move a byte: the link's default stays then.
void TakeProposal(const ConnRecord &rec, const ReplyPacket &reply, Plan &plan) {
  // A reply of fewer than 14 bytes carries no proposal, so the default plan stands.
  if (reply.Length() < 14) return;
  uint32_t chunk = GetLe16(reply.bytes + 10);
  if (chunk > kXferChunkMax) chunk = kXferChunkMax;
  // Examples: 1000 rounds down to 992, 5000 is capped to 1408, and 20 rounds to 0, which leaves
  // the default.
  chunk -= chunk % kXferChunkGrain;
  if (chunk != 0) plan.chunk = chunk;
  uint32_t window = GetLe16(reply.bytes + 12);
  if (window > kXferWindowMax) window = kXferWindowMax;
  // A window only counts on Ethernet links; elsewhere, or when 0 is proposed, every chunk awaits
  // its reply.
  if (window == 0 || rec.engine.kind != CONN_ETH) window = 1;
  plan.window = window;
}

// Where the controller can go on from after a lost chunk; 213 when it cannot.
int32_t Resume(ConnRecord &rec, uint16_t code, uint32_t length, uint16_t &counter, uint32_t &position) {
  XferResumeState st;
  const int32_t rc = Xfer_ReadResumeState(rec, st);
  if (rc != err::kOk) return rc;
  // A held count at or past the total would skip the last chunk, which is
  // the one that completes the transfer on the controller.
  if (st.last == kXferLastChunk || st.code != code || st.total != length || st.held >= length)
    return Trace_Fail(err::kTransferResume, "resume", nullptr,
                      "the controller holds %u of %u bytes of transfer %u, last chunk %u", st.held, st.total, st.code,
                      st.last);
  // The next Xfer_NextChunk then numbers the chunk after the last one taken, and sending goes on
  // from the held byte count.
  counter = st.last;
  position = st.held;
  return err::kOk;
}

// Sends `data` as chunks after an accepted start; progress runs as
// (base + position) / total.
int32_t SendChunks(ConnRecord &rec, uint16_t code, const uint8_t *data, uint32_t length, const Plan &plan,
                   uint64_t base, uint64_t total) {
  CommandPacket packet;
  ReplyPacket reply;
  uint16_t counter = 0;
  uint32_t position = 0;
  uint32_t resumes = 0;
  while (position < length) {
    rec.transfer_progress.store(static_cast<float>(static_cast<double>(base + position) / static_cast<double>(total)));
    counter = Xfer_NextChunk(counter);
    const uint32_t left = length - position;
    const bool last = left <= plan.chunk;
    const uint32_t count = last ? left : plan.chunk;
    // Example with a window of 4: chunks 1, 4, 8, 12 … and the last wait for a reply, while 2, 3,
    // 5, 6, 7 go out without one.
    const bool await = last || counter == 1 || counter % plan.window == 0;
    packet.Start(code, 4 + count);
    // The last chunk always carries 0xFFFF, whatever the counter is; the count fits 16 bits
    // because a chunk never exceeds the plan's size.
    PutLe16(packet.Arguments(), last ? kXferLastChunk : counter);
    PutLe16(packet.Arguments() + 2, static_cast<uint16_t>(count));
    std::memcpy(packet.Arguments() + 4, data + position, count);
    // An unacknowledged chunk only reports a send failure; a lost one shows up as 213 at the next
    // awaited chunk.
    int32_t rc = await ? Xfer_Exchange(rec, packet, reply) : Conn_SendNoReply(rec, packet.bytes);
    if (await && rc == err::kTransferResume) {
      // Resumes are counted per call, so the fourth loss returns 213.
      if (++resumes > kXferResumesMax)
        return Trace_Fail(err::kTransferResume, "resume", nullptr, "a chunk lost %u times", resumes);
      rc = Resume(rec, code, length, counter, position);
      if (rc != err::kOk) return rc;
      // The position is not advanced here: it comes from the controller's held count.
      continue;
    }
    if (rc != err::kOk) return rc;
    position += count;
  }
  return err::kOk;
}

// A failed start returns before any chunk; otherwise the start reply's proposal shapes the chunks.
int32_t StartAndSend(ConnRecord &rec, const CommandPacket &start, uint16_t code, const uint8_t *data,
                     uint32_t length, uint64_t base, uint64_t total) {
  ReplyPacket reply;
  int32_t rc = Xfer_Exchange(rec, start, reply);
  if (rc != err::kOk) return rc;
  Plan plan = DefaultPlan(rec);
  TakeProposal(rec, reply, plan);
  return SendChunks(rec, code, data, length, plan, base, total);
}

}  // namespace

int32_t Xfer_DownMem(ConnRecord &rec, uint16_t code, uint16_t start_arg, const void *data, uint32_t length,
                     const char *controller_name) {
  if (!data || length == 0) return err::kArgument;
  // A null name is allowed and is written as a single zero byte.
  if (controller_name && std::strlen(controller_name) > kXferNameMax) return err::kFileNameTooLong;
  XferLock lock(rec);
  if (lock.Result() != err::kOk) return lock.Result();
  CommandPacket start;
  // Argument layout: a zero word, the start argument, then the 32-bit total length.
  PutLe16(start.Arguments(), 0);
  PutLe16(start.Arguments() + 2, start_arg);
  PutLe32(start.Arguments() + 4, length);
  const uint32_t end = Xfer_PutName(start, kStartHead, controller_name);
  // The packet length is only known once the name's end is.
  start.Start(code, end - kReqHeader);
  const int32_t rc = StartAndSend(rec, start, code, static_cast<const uint8_t *>(data), length, 0, length);
  // Progress is zeroed after success and failure alike.
  rec.transfer_progress.store(0.0f);
  return rc;
}

int32_t Xfer_DownArchive(ConnRecord &rec, uint16_t code, const void *data, uint32_t length,
                         const char *controller_name) {
  if (!data || length == 0) return err::kArgument;
  return Xfer_DownMem(rec, code, 0, data, length, controller_name);
}

int32_t Xfer_DownFile(ConnRecord &rec, uint16_t code, const char *pc_path, const char *controller_name) {
  if (!pc_path) return err::kArgument;
  std::vector<uint8_t> bytes;
  // An empty file gets past this point but is refused with 20002 by Xfer_DownMem.
  const FileRead r = File_ReadBytes(pc_path, &bytes, UINT32_MAX);
  if (r.fault == FileFault::kOpen) return Trace_Errno(err::kFileNotExist, "open", pc_path, r.error);
  if (r.fault != FileFault::kNone) return Trace_Errno(err::kOs, "read", pc_path, r.error);
  return Xfer_DownMem(rec, code, 0, bytes.data(), static_cast<uint32_t>(bytes.size()), controller_name);
}

int32_t Xfer_DownBlock(ConnRecord &rec, uint16_t code, uint16_t start_arg, const void *data, uint32_t length,
                       int32_t block_index, const XferBlockHeader &header, XferPackage &package) {
  if (!data || !header.name) return err::kArgument;
  if (std::strlen(header.name) > kXferBlockNameMax) return err::kFileNameTooLong;
  XferLock lock(rec);
  if (lock.Result() != err::kOk) return lock.Result();
  CommandPacket start;
  // Block index -1 goes out as 0xFFFFFFFF, and the start argument is widened to 32 bits.
  std::memset(start.Arguments(), 0, 4);
  PutLe32(start.Arguments() + 4, start_arg);
  PutLe32(start.Arguments() + 8, static_cast<uint32_t>(block_index));
  PutLe32(start.Arguments() + 12, header.word);
  PutLe32(start.Arguments() + 16, length);
  const uint32_t end = Xfer_PutName(start, kBlockHead, header.name);
  start.Start(code, end - kReqHeader);
  // Progress runs over the package: with a total of 3000 and 1000 already sent, a 1000-byte block
  // moves it from 1/3 to 2/3. Without a total the block's own length is used, and 1 when that is
  // zero too, so the division never sees zero.
  const uint64_t total = package.total ? package.total : length;
  const int32_t rc =
      StartAndSend(rec, start, code, static_cast<const uint8_t *>(data), length, package.sent, total ? total : 1);
  // On failure `package.sent` stays as it was and the progress is cleared.
  if (rc != err::kOk) {
    rec.transfer_progress.store(0.0f);
    return rc;
  }
  package.sent += length;
  // After success the package fraction is kept between blocks (2000 / 3000 gives about 0.667);
  // with no package total it is 0.
  rec.transfer_progress.store(package.total ? static_cast<float>(static_cast<double>(package.sent) /
                                                                 static_cast<double>(package.total))
                                            : 0.0f);
  return err::kOk;
}

}  // namespace quelvo
