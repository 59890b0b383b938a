#include "core/cycle_upload.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "base/errors.h"
#include "base/le_bytes.h"
#include "base/trace.h"
#include "core/cycle_list.h"
#include "core/req_core.h"
#include "link/conn_hooks.h"
#include "link/conn_table.h"

namespace quelvo {
namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "blocks are read in place as little-endian");

constexpr uint32_t kBlockHead = 11;   // packet head, 4-byte value, channel byte
constexpr uint32_t kItemRecord = 6;   // first index, count, flags, width
constexpr uint8_t kFlagFloat = 0x80;
constexpr uint8_t kFlagUnsigned = 0x40;
constexpr uint8_t kChannelAllByte = 0xFF;

struct CycleItem {
  char name[kCycleNameSize] = {};
  uint8_t flags = 0;
  uint8_t width = 0;
  int32_t size = 0;   // bytes in the block
  int32_t first = 0;  // first index
  int32_t count = 0;  // elements
};

// What a channel subscribes to. Written under the channel lock and the
// state's layout lock, read under either.
struct CycleLayout {
  int32_t number = 0;
  int32_t item_count = 0;
  int32_t block_length = 0;
  CycleItem items[kCycleMaxItems];
};

constexpr uint32_t kBlockWords = (MB_BUFFER_SIZE + 7) / 8;

// One copy of a channel's block, on cache lines of its own.
struct BlockCopy {
  alignas(64) std::atomic<uint64_t> words[kBlockWords] = {};
};

// A channel's state besides the record's flag and lock. The link's reader
// thread stores blocks without taking any lock a reading caller takes, so no
// number of readers slows the receiver down. It keeps two copies of the
// block and writes the one that does not hold the latest block: a reader
// never waits for a store to finish (a receiver that lost its core halfway
// through a block holds nobody up), and copies again only when the receiver
// has begun the store after next meanwhile, the one that rewrites the copy
// it read. No reader sees half of one block and half of the next. Created
// once, before the channel is first active, and kept.
// The groups sit on cache lines of their own: readers write the layout
// lock's counter all the time, and the receiving thread must not miss its
// cache for every block because of it.
struct CycleState : ChannelState {
  CycleLayout layout;
  alignas(64) std::shared_mutex layout_mu;  // readers shared; enable and disable exclusive
  // What the receiving thread matches a block against, without the layout lock.
  alignas(64) std::atomic<int32_t> number{-1};
  std::atomic<int32_t> block_length{-1};
  std::atomic<uint32_t> receive_count{0};
  std::mutex store_mu;  // one store at a time (reader thread, a forced read, a reset)
  // Stores begun and ended, counted twice each: odd while one runs. The
  // latest whole block is in copies[seq / 2 % 2], and a store writes the
  // other one.
  alignas(64) std::atomic<uint32_t> seq{0};
  BlockCopy copies[2];
};

class ChannelLock {
 public:
  explicit ChannelLock(CycleChannel &c) : c_(c) { c_.lock.Acquire(); }
  ~ChannelLock() { c_.lock.Release(); }
  ChannelLock(const ChannelLock &) = delete;
  ChannelLock &operator=(const ChannelLock &) = delete;

 private:
  CycleChannel &c_;
};

CycleState *StateOf(CycleChannel &c) { return static_cast<CycleState *>(c.state.get()); }

// Caller holds the channel lock (or, for reading, the layout lock).
CycleLayout *LayoutOf(CycleChannel &c) {
  CycleState *st = StateOf(c);
  return st ? &st->layout : nullptr;
}

// Caller holds the channel lock: flips the flag readers test under the layout lock.
void SetActive(CycleChannel &c, bool on) {
  if (CycleState *st = StateOf(c)) {
    std::unique_lock<std::shared_mutex> lock(st->layout_mu);
    c.active.store(on);
  } else {
    c.active.store(on);
  }
}

// Caller holds store_mu. Bytes beyond `length` become 0.
void StoreBlock(CycleState &st, const uint8_t *data, uint32_t length) {
  // Release stores of the words keep the odd count before them, acquire
  // loads keep the reader's second look at the count after them (no
  // fences: the thread sanitizer does not follow those).
  const uint32_t s = st.seq.load(std::memory_order_relaxed);
  BlockCopy &c = st.copies[(s / 2 + 1) % 2];
  st.seq.store(s + 1, std::memory_order_relaxed);
  for (uint32_t w = 0; w < kBlockWords; ++w) {
    uint64_t v = 0;
    const uint32_t at = w * 8;
    if (at < length) std::memcpy(&v, data + at, length - at < 8 ? length - at : 8);
    c.words[w].store(v, std::memory_order_release);
    if (at >= length) break;  // the rest was 0 since the reset, or since a store of this length
  }
  st.seq.store(s + 2, std::memory_order_release);
}

// Caller holds store_mu: both copies become zeros, one store each.
void ClearBlock(CycleState &st) {
  for (int copy = 0; copy < 2; ++copy) {
    const uint32_t s = st.seq.load(std::memory_order_relaxed);
    BlockCopy &c = st.copies[(s / 2 + 1) % 2];
    st.seq.store(s + 1, std::memory_order_relaxed);
    for (std::atomic<uint64_t> &w : c.words) w.store(0, std::memory_order_release);
    st.seq.store(s + 2, std::memory_order_release);
  }
}

// Copies n (<= 8) bytes from `at` of one whole block: the latest one whose
// store has ended. It stays whole until the store after the next begins.
void LoadBytes(const CycleState &st, uint32_t at, uint32_t n, uint8_t *out) {
  uint64_t v[2];
  const uint32_t w = at / 8;
  const uint32_t span = w + 1 < kBlockWords ? 2 : 1;
  for (;;) {
    const uint32_t whole = st.seq.load(std::memory_order_acquire) & ~1u;
    const BlockCopy &c = st.copies[whole / 2 % 2];
    for (uint32_t i = 0; i < span; ++i) v[i] = c.words[w + i].load(std::memory_order_acquire);
    if (st.seq.load(std::memory_order_relaxed) - whole <= 2) break;
  }
  std::memcpy(out, reinterpret_cast<const uint8_t *>(v) + at % 8, n);
}

bool InUseAs(CycleChannel &c, int32_t number) {
  const CycleLayout *l = LayoutOf(c);
  return c.active.load() && l && l->number == number;
}

// ASCII only: the host's locale must not decide whether two names match.
bool SameName(const char *stored, const char *given) {
  for (;; ++stored, ++given) {
    char g = *given;
    if (g >= 'a' && g <= 'z') g = static_cast<char>(g - 'a' + 'A');
    if (*stored != g) return false;
    if (!g) return true;
  }
}

bool FitsChannelByte(int32_t channel) { return channel >= 0 && channel <= 255; }

// The most block data one pushed frame of this link can carry.
int32_t MaxBlockLength(const ConnRecord &r) {
  return static_cast<int32_t>(r.framing->MaxPacket() - kBlockHead);
}

int32_t SendSet(ConnRecord &rec, int32_t channel, bool enable, int32_t parameter, const char *list, size_t length,
                ReplyPacket *reply) {
  CommandPacket packet;
  packet.Start(kReqCycleSet, static_cast<uint32_t>(length + 7));
  uint8_t *a = packet.Arguments();
  a[0] = channel == kCycleAll ? kChannelAllByte : static_cast<uint8_t>(channel);
  a[1] = enable ? 1 : 0;
  for (int i = 0; i < 4; ++i) a[2 + i] = static_cast<uint8_t>(static_cast<uint32_t>(parameter) >> (8 * i));
  if (length) std::memcpy(a + 6, list, length);
  a[6 + length] = 0;
  return Req_Raw(rec, &packet, reply);
}

int32_t ParseList(const char *text, size_t length, CycleLayout &out) {
  CycleListItem parsed[kCycleMaxItems];
  size_t n = 0;
  const int32_t rc = CycleList_Parse(text, length, parsed, kCycleMaxItems, &n);
  if (rc != err::kOk) return rc;
  out.item_count = static_cast<int32_t>(n);
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(out.items[i].name, parsed[i].name, kCycleNameSize);
    out.items[i].first = parsed[i].index;
  }
  return err::kOk;
}

// Fills the items' places from the enable reply; 20038 / 20100 when the
// reply does not describe the parsed list in a block this link can carry.
int32_t ApplyReply(const ConnRecord &r, const ReplyPacket &reply, CycleLayout &layout) {
  const uint8_t *d = reply.Data();
  if (reply.DataLength() < 4) return Req_BadLength(reply, err::kReplyLength, "needed", 4);
  if (GetLe16(d) != layout.item_count)
    return Trace_Fail(err::kItemCount, "cycle upload", r.connect_string, "%u items taken of %d", GetLe16(d),
                      layout.item_count);
  const uint32_t need = 4 + kItemRecord * static_cast<uint32_t>(layout.item_count);
  if (reply.DataLength() < need) return Req_BadLength(reply, err::kReplyLength, "needed", need);
  layout.block_length = GetLe16(d + 2);
  if (layout.block_length > MaxBlockLength(r))
    return Trace_Fail(err::kReplyLength, "cycle upload", r.connect_string, "a block of %d bytes, too long for the link",
                      layout.block_length);
  int64_t total = 0;
  for (int32_t i = 0; i < layout.item_count; ++i) {
    const uint8_t *rec = d + 4 + kItemRecord * static_cast<uint32_t>(i);
    CycleItem &item = layout.items[i];
    const uint16_t first = GetLe16(rec);
    // An index past 16 bits comes back cut to its low bits: the caller's stays.
    if (!(item.first > 0xFFFF && (item.first & 0xFFFF) == first)) item.first = first;
    item.count = GetLe16(rec + 2);
    item.flags = rec[4];
    item.width = rec[5];
    item.size = (item.count * item.width + 7) / 8;
    total += item.size;
  }
  if (total <= layout.block_length) return err::kOk;
  return Trace_Fail(err::kReplyLength, "cycle upload", r.connect_string, "items of %lld bytes in a block of %d",
                    static_cast<long long>(total), layout.block_length);
}

struct Element {
  double real = 0;
  int32_t integer = 0;
};

// Caller holds the layout lock. 20039 when no item has the name and index.
int32_t ReadElement(const CycleState &st, const CycleLayout &l, const char *name, int32_t index, Element &out) {
  if (l.item_count < 1) return err::kNoSuchItem;
  int64_t offset = 0;
  const CycleItem *match = nullptr;
  for (int32_t i = 0; i < l.item_count && !match; ++i) {
    const CycleItem &item = l.items[i];
    if (SameName(item.name, name) && index >= item.first &&
        static_cast<int64_t>(index) < static_cast<int64_t>(item.first) + item.count) {
      match = &item;
    } else {
      offset += item.size;
    }
  }
  if (!match) return err::kNoSuchItem;
  const int64_t k = static_cast<int64_t>(index) - match->first;
  const uint8_t w = match->width;
  const bool whole_int = w == 64 || w == 32 || w == 16 || w == 8;
  const uint32_t bytes = (match->flags & kFlagFloat) ? (w == 64 ? 8 : 4) : whole_int ? w / 8 : 1;
  const int64_t at = offset + ((match->flags & kFlagFloat) || whole_int ? k * w / 8 : k / 8);
  if (at + bytes > static_cast<int64_t>(MB_BUFFER_SIZE)) return err::kNoSuchItem;  // cannot happen for a checked layout
  uint8_t element[8] = {};
  LoadBytes(st, static_cast<uint32_t>(at), bytes, element);
  const uint8_t *p = element;
  if (match->flags & kFlagFloat) {
    if (w == 64) {
      std::memcpy(&out.real, p, 8);
    } else {
      float f;
      std::memcpy(&f, p, 4);
      out.real = f;
    }
    out.integer = CycleUp_ClampToInt(out.real);
    return err::kOk;
  }
  if (!whole_int) {
    out.integer = (*p >> (k % 8)) & 1;
    out.real = out.integer;
    return err::kOk;
  }
  const bool is_unsigned = match->flags & kFlagUnsigned;
  uint64_t raw = 0;
  std::memcpy(&raw, p, bytes);
  if (!is_unsigned && w < 64 && (raw >> (w - 1)) & 1) raw |= ~uint64_t{0} << w;  // sign-extend
  out.real = is_unsigned ? static_cast<double>(raw) : static_cast<double>(static_cast<int64_t>(raw));
  out.integer = static_cast<int32_t>(static_cast<uint32_t>(raw));  // wide integers: their low 32 bits
  return err::kOk;
}

// 20002 when the channel is not in use as `channel` (kCycleAll: any number).
// Readers share the layout lock and never wait for the receiving thread.
int32_t ReadChannel(CycleChannel &c, int32_t channel, const char *name, int32_t index, Element &out) {
  if (!c.active.load()) return err::kArgument;
  CycleState &st = *StateOf(c);  // exists once the channel was active
  std::shared_lock<std::shared_mutex> lock(st.layout_mu);
  const CycleLayout &l = st.layout;
  if (!c.active.load() || (channel != kCycleAll && l.number != channel)) return err::kArgument;
  return ReadElement(st, l, name, index, out);
}

int32_t Read(ConnRecord &rec, int32_t channel, const char *name, int32_t index, Element &out) {
  if (!name) return err::kArgument;
  if (channel != kCycleAll) {
    for (CycleChannel &c : rec.cycle) {
      const int32_t rc = ReadChannel(c, channel, name, index, out);
      if (rc != err::kArgument) return rc;
    }
    return err::kArgument;
  }
  int32_t last = err::kArgument;
  for (CycleChannel &c : rec.cycle) {
    const int32_t rc = ReadChannel(c, kCycleAll, name, index, out);
    if (rc == err::kOk) return rc;
    if (rc != err::kArgument) last = rc;
  }
  return last;
}

// The channel to (re)use for `number`, with its flag cleared; null when all
// four are in use for other numbers.
CycleChannel *Choose(ConnRecord &r, int32_t number) {
  for (CycleChannel &c : r.cycle) {
    ChannelLock lock(c);
    if (InUseAs(c, number)) {
      SetActive(c, false);
      return &c;
    }
  }
  for (CycleChannel &c : r.cycle) {
    ChannelLock lock(c);
    if (!c.active.load()) return &c;
  }
  return nullptr;
}

void Reset(CycleChannel &c, int32_t number) {
  ChannelLock lock(c);
  if (!c.state) c.state = std::make_unique<CycleState>();
  CycleState &st = *StateOf(c);
  {
    std::unique_lock<std::shared_mutex> layout(st.layout_mu);
    st.layout.number = number;
    st.layout.item_count = 0;
    st.layout.block_length = 0;
  }
  st.number.store(number);
  st.block_length.store(-1);
  std::lock_guard<std::mutex> store(st.store_mu);
  ClearBlock(st);
  st.receive_count.store(0);
}

}  // namespace

int32_t CycleUp_ClampToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t CycleUp_Enable(ConnRecord &rec, int32_t channel, int32_t parameter, const char *items) {
  if (!FitsChannelByte(channel)) return err::kArgument;
  Conn_SetCycleUpReceiver(&CycleUp_OnBlock);
  std::lock_guard<std::mutex> config(rec.cycle_config);  // two enables never pick one free channel
  CycleChannel *c = Choose(rec, channel);
  if (!c) return Trace_Fail(err::kTooMany, "cycle upload", rec.connect_string, "no free channel for %d", channel);
  if (!items) return err::kNullArgument;
  const size_t length = std::strlen(items);
  if (length > kCycleMaxList) return err::kPacketTooLong;
  Reset(*c, channel);
  auto parsed = std::make_unique<CycleLayout>();
  parsed->number = channel;
  int32_t rc = ParseList(items, length, *parsed);
  if (rc != err::kOk) return rc;
  ReplyPacket reply;
  rc = SendSet(rec, channel, true, parameter, items, length, &reply);
  if (rc != err::kOk) return rc;
  rc = ApplyReply(rec, reply, *parsed);
  if (rc != err::kOk) {
    ReplyPacket ignored;
    SendSet(rec, channel, false, 0, "", 0, &ignored);  // the controller must not push a list we refused
    return rc;
  }
  ChannelLock lock(*c);
  CycleState &st = *StateOf(*c);
  {
    std::unique_lock<std::shared_mutex> layout(st.layout_mu);
    st.layout = *parsed;
    st.block_length.store(parsed->block_length);
    c->active.store(true);
  }
  return err::kOk;
}

int32_t CycleUp_Disable(ConnRecord &rec, int32_t channel) {
  if (channel != kCycleAll && !FitsChannelByte(channel)) return err::kArgument;
  std::lock_guard<std::mutex> config(rec.cycle_config);  // two enables never pick one free channel
  for (CycleChannel &c : rec.cycle) {
    ChannelLock lock(c);
    if (c.active.load() && (channel == kCycleAll || InUseAs(c, channel))) {
      SetActive(c, false);
      if (channel != kCycleAll) break;
    }
  }
  ReplyPacket reply;
  return SendSet(rec, channel, false, 0, "", 0, &reply);
}

int32_t CycleUp_GetRecvTimes(ConnRecord &rec, int32_t channel) {
  for (CycleChannel &c : rec.cycle) {
    ChannelLock lock(c);
    if (InUseAs(c, channel)) return static_cast<int32_t>(StateOf(c)->receive_count.load());
  }
  return 0;
}

int32_t CycleUp_ForceOnce(ConnRecord &rec, int32_t channel) {
  if (channel == kCycleAll) {
    int32_t numbers[CONN_CYCLE_CHANNELS];
    size_t n = 0;
    for (CycleChannel &c : rec.cycle) {
      ChannelLock lock(c);
      if (c.active.load() && LayoutOf(c)) numbers[n++] = LayoutOf(c)->number;
    }
    for (size_t i = 0; i < n; ++i) {
      const int32_t rc = CycleUp_ForceOnce(rec, numbers[i]);
      if (rc != err::kOk) return rc;
    }
    return err::kOk;
  }
  bool found = false;
  for (CycleChannel &c : rec.cycle) {
    ChannelLock lock(c);
    found = found || InUseAs(c, channel);
  }
  if (!found) return err::kArgument;
  CommandPacket packet;
  packet.Start(kReqCycleOnce, 1);
  packet.Arguments()[0] = static_cast<uint8_t>(channel);
  ReplyPacket reply;
  const int32_t rc = Req_Raw(rec, &packet, &reply);
  if (rc == err::kOk) CycleUp_OnBlock(rec, reply.bytes, reply.Length());
  return rc;
}

int32_t CycleUp_ReadBuff(ConnRecord &rec, int32_t channel, const char *name, int32_t index, double *out) {
  if (!out) return err::kArgument;
  Element e;
  const int32_t rc = Read(rec, channel, name, index, e);
  if (rc == err::kOk) *out = e.real;
  return rc;
}

int32_t CycleUp_ReadBuffInt(ConnRecord &rec, int32_t channel, const char *name, int32_t index, int32_t *out) {
  if (!out) return err::kArgument;
  Element e;
  const int32_t rc = Read(rec, channel, name, index, e);
  if (rc == err::kOk) *out = e.integer;
  return rc;
}

// Runs on the link's reader thread for every block: it takes only the
// channel's store lock, which no reading caller takes.
void CycleUp_OnBlock(ConnRecord &rec, const uint8_t *packet, uint32_t length) {
  if (!packet || length < kBlockHead || length > kReqAreaSize) return;
  const int32_t number = packet[10];
  const uint32_t data = length - kBlockHead;
  for (CycleChannel &c : rec.cycle) {
    if (!c.active.load()) continue;
    CycleState &st = *StateOf(c);
    if (st.number.load(std::memory_order_relaxed) != number) continue;
    std::lock_guard<std::mutex> store(st.store_mu);
    if (!c.active.load() || st.number.load(std::memory_order_relaxed) != number) return;  // reset meanwhile
    if (static_cast<int32_t>(data) == st.block_length.load(std::memory_order_relaxed)) {
      StoreBlock(st, packet + kBlockHead, data);
      st.receive_count.fetch_add(1, std::memory_order_relaxed);
    }
    return;
  }
}

}  // namespace quelvo
