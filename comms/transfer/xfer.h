// The bulk transfer engine: moves byte blocks larger than one command packet
// between the PC and the controller, as numbered chunks with an optional
// acknowledgement window, resumable after a lost chunk; reads controller
// files back piece by piece; walks the controller's directories. It knows no
// file kinds: every caller names its own command code.
//
// Contract:
// - Every routine takes the record its export resolved and pinned; a link
//   that closes meanwhile ends the transfer with 20009 at the next packet.
// - One transfer per link at a time: each routine takes the link's transfer
//   lock (re-entrant on the thread that holds it; see XferLock), so two
//   transfers never interleave or share the progress fraction, while single
//   requests of other threads (state polls) still pass between chunks.
// - `rec.transfer_progress` rises during a transfer and is 0 after every
//   download and upload, good or bad; firmware blocks keep the package's
//   fraction between blocks (XferPackage).
// - Packets are built in fixed buffers; nothing is allocated per chunk.
#pragma once
#include <cstdint>

#include "link/conn_record.h"

namespace quelvo {

constexpr uint16_t kXferLastChunk = 0xFFFF;  // chunk number of a download's last chunk; an upload's stop
constexpr uint16_t kXferEnumFirst = 0;
constexpr uint16_t kXferEnumNext = 0xFFFF;
constexpr uint16_t kXferEnumCurrent = 0xFFFE;
constexpr uint32_t kXferChunkMax = 1408;      // largest chunk the controller may ask for
constexpr uint32_t kXferChunkGrain = 32;      // chunk sizes are multiples of this
constexpr uint32_t kXferWindowMax = 100;
constexpr uint32_t kXferResumesMax = 3;       // per transfer
constexpr uint32_t kXferNameMax = 1024;       // controller file names, characters
constexpr uint32_t kXferBlockNameMax = 1023; // firmware block names, characters

// Totals of a firmware package sent block by block; the firmware export
// owns it for the length of its call.
struct XferPackage {
  uint64_t total = 0;  // bytes of all blocks
  uint64_t sent = 0;   // bytes of the blocks already sent
};

// What a firmware block start carries of its block header.
struct XferBlockHeader {
  uint32_t word = 0;           // the header's word at its offset 8
  const char *name = nullptr;  // zero-terminated
};

// Holds the link's transfer lock for a job of several transfers (a firmware
// package, a RAM download of begin/part/end). Waits while another thread
// transfers; gives up with 20009 when the link closes meanwhile.
class XferLock {
 public:
  explicit XferLock(ConnRecord &rec);
  ~XferLock();
  XferLock(const XferLock &) = delete;
  XferLock &operator=(const XferLock &) = delete;
  int32_t Result() const { return rc_; }  // 0 when held

 private:
  ConnRecord &rec_;
  int32_t rc_ = 0;
  bool taken_ = false;  // false also when this thread held it already
};

// Downloads.
int32_t Xfer_DownFile(ConnRecord &rec, uint16_t code, const char *pc_path, const char *controller_name);
int32_t Xfer_DownMem(ConnRecord &rec, uint16_t code, uint16_t start_arg, const void *data, uint32_t length,
                     const char *controller_name);
// Program archives: 20002 for no data, else Xfer_DownMem with start argument 0.
int32_t Xfer_DownArchive(ConnRecord &rec, uint16_t code, const void *data, uint32_t length,
                         const char *controller_name);
// One firmware block (index 0, 1, ...; -1 for the package's last);
// progress runs over the whole package.
int32_t Xfer_DownBlock(ConnRecord &rec, uint16_t code, uint16_t start_arg, const void *data, uint32_t length,
                       int32_t block_index, const XferBlockHeader &header, XferPackage &package);

// Uploads. A buffer too small for the controller's data is filled, the
// controller told to stop and 20030 returned.
int32_t Xfer_UpFile(ConnRecord &rec, uint16_t code, const char *pc_path, const char *controller_name);
int32_t Xfer_UpMem(ConnRecord &rec, uint16_t code, void *buffer, uint32_t size, const char *controller_name,
                   uint32_t *out_length);
int32_t Xfer_UpBegin(ConnRecord &rec, uint16_t code, uint32_t *out_size, const char *controller_name);
int32_t Xfer_UpRead(ConnRecord &rec, uint16_t code, void *buffer, uint32_t size, uint32_t *out_length);

// One directory entry: `out_text` has room for QMC_TEXT_OUT_MAX bytes and
// gets the entry's name, zero-terminated (empty past the last entry).
int32_t Xfer_Enum(ConnRecord &rec, uint16_t code, uint16_t argument, char *out_text, uint32_t *out_value);

}  // namespace quelvo
