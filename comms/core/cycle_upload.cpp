#include "core/cycle_upload.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/errors.h"
#include "base/fork_child.h"
#include "base/le_bytes.h"
#include "base/trace.h"
#include "base/writer_lock.h"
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

// What a channel subscribes to, as an enable builds it.
struct CycleLayout {
  int32_t number = 0;
  int32_t item_count = 0;
  int32_t block_length = 0;
  CycleItem items[kCycleMaxItems];
};

// Atomic words: stored with release, loaded with acquire (see LatestOf).
void Put(std::atomic<uint64_t> &w, uint64_t v) { w.store(v, std::memory_order_release); }
uint64_t Get(const std::atomic<uint64_t> &w) { return w.load(std::memory_order_acquire); }

// A value written by one writer at a time (its caller serialises them) and
// read by anyone without a lock or a write of its own: the latest of N
// copies, which a write fills in turn before it names it the latest. Each
// copy carries the number of the write that filled it, cleared while a
// write refills it: a reader takes the copy the latest names and reads it
// again only when that number changed under it, which takes N further
// writes. A reader never waits for a writer (one that lost its core halfway
// holds nobody up), no reader sees half of one value and half of the next,
// and a reader looks once per read at the latest, the one word every write
// takes from every reader. The words are atomic: release stores keep the
// cleared number before the copy's words and the copy before its number
// and the naming; acquire loads keep the reader's second look at the number
// after the words (no fences: the thread sanitizer does not follow those).
// The copy a write fills is one readers left N - 1 writes before.
template <typename Copy, uint32_t N>
class LatestOf {
  static_assert(N >= 2, "a reader reads one copy while the next is written");

 public:
  // `fill(copy)` stores into the copy to become the latest, with Put.
  template <typename Fill>
  void Write(Fill &&fill) {
    // Counted on a line of the writer's own: a load of the latest, which
    // readers hold all the time, would stall the writer on every write.
    const uint64_t next = ++written_;
    Slot &s = slots_[next % N];
    s.filled.store(kRefilling, std::memory_order_relaxed);
    fill(s.copy);
    s.filled.store(next, std::memory_order_release);
    latest_.store(next, std::memory_order_release);
  }
  // `read(copy)` on the latest copy, with Get, until it was not refilled
  // meanwhile; what the last one returned.
  template <typename Read>
  auto ReadLatest(Read &&read) const {
    for (;;) {
      const uint64_t at = latest_.load(std::memory_order_acquire);
      const Slot &s = slots_[at % N];
      if (s.filled.load(std::memory_order_acquire) != at) continue;  // refilled since: a newer one is named
      auto result = read(s.copy);
      if (s.filled.load(std::memory_order_relaxed) == at) return result;
    }
  }

 private:
  // No write has this number (a 64-bit count never gets there), and no
  // reader looks for it (the latest starts at 0, the number of the zeros
  // every copy starts with).
  static constexpr uint64_t kRefilling = ~uint64_t{0};
  // The number shares the copy's first cache line.
  struct alignas(64) Slot {
    std::atomic<uint64_t> filled{0};  // the write that filled the copy
    Copy copy;
  };
  alignas(64) std::atomic<uint64_t> latest_{0};  // the copy to read: writes so far
  alignas(64) uint64_t written_ = 0;              // the same, for the writers
  Slot slots_[N];
};

constexpr uint32_t kBlockWords = (kMbBufferSize + 7) / 8;
constexpr uint32_t kNameWords = kCycleNameSize / 8;
static_assert(kCycleNameSize % 8 == 0, "names are compared a word at a time");

// A channel's block.
struct BlockCopy {
  std::atomic<uint64_t> words[kBlockWords] = {};
};

// A channel's layout as readers find it. The head holds the in-use flag
// (bit 63), the item count (bits 32 to 39) and the channel number (low 32).
struct LayoutCopy {
  std::atomic<uint64_t> owner{0};  // the handle of the link whose channel this is
  std::atomic<uint64_t> head{0};
  struct Item {
    std::atomic<uint64_t> name[kNameWords] = {};  // upper case, zero-filled
    std::atomic<uint64_t> range{0};               // first index (low 32), element count (high 32)
    std::atomic<uint64_t> shape{0};               // flags (bits 0-7), width (8-15), bytes in the block (high 32)
  } items[kCycleMaxItems];
};

constexpr uint64_t kInUse = 1ull << 63;

// One channel. Readers write nothing: they read the layout and the block
// (their copies' counts and words), which only enables and the receiving
// thread write. The receiving thread's own words sit on a line of their
// own, which no reader touches.
struct ChannelView {
  LatestOf<LayoutCopy, 2> layout;  // written under the record's cycle_config
  // What the receiving thread matches a block against.
  alignas(64) std::atomic<uint64_t> rx_owner{0};
  std::atomic<int32_t> rx_number{-1};
  std::atomic<int32_t> rx_length{-1};  // -1: takes no block
  std::atomic<uint32_t> receive_count{0};
  WriterLock store_lock;  // one store at a time (reader thread, a forced read, a reset)
  LatestOf<BlockCopy, 4> block;
};

// The channels of the link in one slot of the connection table. Readers
// reach them by handle without pinning the link's record (a pin is a
// write every reader of the link shares): so they belong to the slot, not
// to a record, are made at the slot's first enable and kept for the life
// of the library, and say by their owner which link they serve.
struct SlotChannels {
  ChannelView channels[kConnCycleChannels];
};

class SlotViews {
 public:
  SlotViews() = default;
  SlotViews(const SlotViews &) = delete;
  SlotViews &operator=(const SlotViews &) = delete;
  ~SlotViews() {
    for (auto &v : views_) delete v.load();
  }
  SlotChannels *At(uint32_t slot) const { return views_[slot].load(std::memory_order_acquire); }
  SlotChannels &Make(uint32_t slot) {
    std::lock_guard<std::mutex> lock(mu_);
    SlotChannels *v = views_[slot].load();
    if (!v) views_[slot].store(v = new SlotChannels(), std::memory_order_release);
    return *v;
  }
  void RenewInForkChild() {
    quelvo::RenewInForkChild(mu_);
    for (auto &v : views_)
      if (SlotChannels *view = v.load())
        for (ChannelView &c : view->channels) c.store_lock.RenewInForkChild();
  }

 private:
  std::mutex mu_;  // makers
  std::atomic<SlotChannels *> views_[CONN_TABLE_SIZE] = {};
};

// Made before the library's load-and-unload object, so gone after it: by
// then the unload has joined every link's threads.
__attribute__((init_priority(1000))) SlotViews g_views;

uint64_t TokenOf(ConnHandle h) { return reinterpret_cast<uint64_t>(h); }

// The channels of a record's slot; null before any enable there.
SlotChannels *ViewOf(const ConnRecord &rec) { return g_views.At(rec.slot); }

// Caller holds the record's cycle_config.
void PublishLayout(ChannelView &c, uint64_t owner, bool in_use, const CycleLayout &l) {
  c.layout.Write([&](LayoutCopy &copy) {
    Put(copy.owner, owner);
    Put(copy.head, (in_use ? kInUse : 0) | uint64_t(uint8_t(l.item_count)) << 32 | uint32_t(l.number));
    for (int32_t i = 0; i < l.item_count; ++i) {
      const CycleItem &item = l.items[i];
      LayoutCopy::Item &w = copy.items[i];
      uint8_t name[kCycleNameSize] = {};
      std::memcpy(name, item.name, strnlen(item.name, kCycleNameSize - 1));
      for (uint32_t k = 0; k < kNameWords; ++k) {
        uint64_t v;
        std::memcpy(&v, name + 8 * k, 8);
        Put(w.name[k], v);
      }
      Put(w.range, uint32_t(item.first) | uint64_t(uint32_t(item.count)) << 32);
      Put(w.shape, item.flags | uint64_t(item.width) << 8 | uint64_t(uint32_t(item.size)) << 32);
    }
  });
}

// A channel's use as readers see it.
struct Use {
  bool in_use = false;
  int32_t number = 0;
  int32_t item_count = 0;
};

Use UseIn(const LayoutCopy &copy, uint64_t owner) {
  Use u;
  const uint64_t head = Get(copy.head);
  u.in_use = Get(copy.owner) == owner && (head & kInUse);
  u.number = static_cast<int32_t>(static_cast<uint32_t>(head));
  u.item_count = static_cast<int32_t>((head >> 32) & 0xFF);
  return u;
}

// Whether the channel is in use by `owner` as `number`.
bool InUseAs(const ChannelView &c, uint64_t owner, int32_t number) {
  const Use u = c.layout.ReadLatest([&](const LayoutCopy &copy) { return UseIn(copy, owner); });
  return u.in_use && u.number == number;
}

// Caller holds store_lock. The words past `length` are left as they are:
// 0 since the reset, as every block of a layout has its length (a word
// stored nonetheless would cost the receiving thread a cache line that
// readers hold, for every block).
void StoreBlock(ChannelView &c, const uint8_t *data, uint32_t length) {
  c.block.Write([&](BlockCopy &copy) {
    for (uint32_t at = 0; at < length; at += 8) {
      uint64_t v = 0;
      std::memcpy(&v, data + at, length - at < 8 ? length - at : 8);
      Put(copy.words[at / 8], v);
    }
  });
}

// Caller holds store_lock: every copy becomes zeros, one write each.
void ClearBlock(ChannelView &c) {
  for (int copy = 0; copy < 4; ++copy)
    c.block.Write([](BlockCopy &b) {
      for (std::atomic<uint64_t> &w : b.words) Put(w, 0);
    });
}

// Copies n (<= 8) bytes from `at` of the latest block: the one word that
// holds them, or the two they straddle.
void LoadBytes(const ChannelView &c, uint32_t at, uint32_t n, uint8_t *out) {
  const uint32_t w = at / 8;
  const uint32_t span = at % 8 + n > 8 && w + 1 < kBlockWords ? 2 : 1;
  struct Words {
    uint64_t v[2] = {};
  };
  const Words got = c.block.ReadLatest([&](const BlockCopy &b) {
    Words words;
    for (uint32_t i = 0; i < span; ++i) words.v[i] = Get(b.words[w + i]);
    return words;
  });
  std::memcpy(out, reinterpret_cast<const uint8_t *>(got.v) + at % 8, n);
}

// A name as the layout holds it: upper case (ASCII only: the host's locale
// must not decide whether two names match), zero-filled. False for a name
// too long for any item.
bool NameWords(const char *name, uint64_t (&out)[kNameWords]) {
  uint8_t bytes[kCycleNameSize] = {};
  for (size_t i = 0; name[i]; ++i) {
    if (i + 1 >= kCycleNameSize) return false;
    char g = name[i];
    if (g >= 'a' && g <= 'z') g = static_cast<char>(g - 'a' + 'A');
    bytes[i] = static_cast<uint8_t>(g);
  }
  std::memcpy(out, bytes, sizeof bytes);
  return true;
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
  PutLe32(a + 2, static_cast<uint32_t>(parameter));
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

// What is asked of a channel: an element of an item, for the link `owner`.
struct Query {
  uint64_t owner = 0;
  int32_t channel = kCycleAll;
  uint64_t name[kNameWords] = {};
  bool name_fits = false;
  int32_t index = 0;
};

// Where an element lies in the block.
struct Place {
  int32_t rc = err::kArgument;
  int64_t at = 0;      // byte offset
  int64_t k = 0;       // element number within its item
  uint8_t flags = 0;
  uint8_t width = 0;
};

// Walks one layout copy: 20002 when the channel is not in use as asked,
// 20039 when no item has the name and index.
Place Find(const LayoutCopy &copy, const Query &q) {
  Place p;
  const Use u = UseIn(copy, q.owner);
  if (!u.in_use || (q.channel != kCycleAll && u.number != q.channel)) return p;
  p.rc = err::kNoSuchItem;
  int64_t offset = 0;
  for (int32_t i = 0; i < u.item_count && q.name_fits; ++i) {
    const LayoutCopy::Item &item = copy.items[i];
    const uint64_t range = Get(item.range), shape = Get(item.shape);
    const int32_t first = static_cast<int32_t>(static_cast<uint32_t>(range));
    const int64_t count = static_cast<int32_t>(range >> 32);
    bool same = q.index >= first && q.index < first + count;
    for (uint32_t k = 0; same && k < kNameWords; ++k) same = Get(item.name[k]) == q.name[k];
    if (!same) {
      offset += static_cast<int32_t>(shape >> 32);
      continue;
    }
    p.rc = err::kOk;
    p.k = static_cast<int64_t>(q.index) - first;
    p.flags = static_cast<uint8_t>(shape);
    p.width = static_cast<uint8_t>(shape >> 8);
    const bool whole_int = p.width == 64 || p.width == 32 || p.width == 16 || p.width == 8;
    p.at = offset + ((p.flags & kFlagFloat) || whole_int ? p.k * p.width / 8 : p.k / 8);
    return p;
  }
  return p;
}

// The element at `p` of the bytes read from the block.
Element Convert(const Place &p, const uint8_t *element) {
  Element out;
  const uint8_t w = p.width;
  if (p.flags & kFlagFloat) {
    if (w == 64) {
      std::memcpy(&out.real, element, 8);
    } else {
      float f;
      std::memcpy(&f, element, 4);
      out.real = f;
    }
    out.integer = CycleUp_ClampToInt(out.real);
    return out;
  }
  const bool whole_int = w == 64 || w == 32 || w == 16 || w == 8;
  if (!whole_int) {
    out.integer = (*element >> (p.k % 8)) & 1;
    out.real = out.integer;
    return out;
  }
  const bool is_unsigned = p.flags & kFlagUnsigned;
  uint64_t raw = 0;
  std::memcpy(&raw, element, w / 8);
  if (!is_unsigned && w < 64 && (raw >> (w - 1)) & 1) raw |= ~uint64_t{0} << w;  // sign-extend
  out.real = is_unsigned ? static_cast<double>(raw) : static_cast<double>(static_cast<int64_t>(raw));
  out.integer = static_cast<int32_t>(static_cast<uint32_t>(raw));  // wide integers: their low 32 bits
  return out;
}

// One channel: its layout and the element from one block, both whole and
// belonging together (a layout changed meanwhile reads both again).
int32_t ReadChannel(const ChannelView &c, const Query &q, Element &out) {
  struct Found {
    Place place;
    uint8_t element[8] = {};
  };
  const Found f = c.layout.ReadLatest([&](const LayoutCopy &copy) {
    Found found;
    found.place = Find(copy, q);
    const Place &p = found.place;
    if (p.rc != err::kOk) return found;
    const bool whole_int = p.width == 64 || p.width == 32 || p.width == 16 || p.width == 8;
    const uint32_t bytes = (p.flags & kFlagFloat) ? (p.width == 64 ? 8 : 4) : whole_int ? p.width / 8 : 1;
    // Cannot happen for a layout an enable checked; a layout half read before a retry may say anything.
    if (p.at < 0 || p.at + bytes > static_cast<int64_t>(kMbBufferSize)) {
      found.place.rc = err::kNoSuchItem;
      return found;
    }
    LoadBytes(c, static_cast<uint32_t>(p.at), bytes, found.element);
    return found;
  });
  if (f.place.rc == err::kOk) out = Convert(f.place, f.element);
  return f.place.rc;
}

// The handle's channels: 20009 unless it names an open link. Reads write
// nothing any other thread reads: no reference is taken on the link, and
// the channels (kept per slot, never freed under a reader) tell by their
// owner whether they are this link's.
int32_t Read(ConnHandle handle, int32_t channel, const char *name, int32_t index, Element &out) {
  const int32_t slot = Conn_OpenSlot(handle);
  if (slot < 0) return err::kHandle;
  if (!name) return err::kArgument;
  const SlotChannels *view = g_views.At(static_cast<uint32_t>(slot));
  if (!view) return err::kArgument;  // no channel was ever enabled there
  Query q;
  q.owner = TokenOf(handle);
  q.channel = channel;
  q.name_fits = NameWords(name, q.name);
  q.index = index;
  int32_t last = err::kArgument;
  for (const ChannelView &c : view->channels) {
    const int32_t rc = ReadChannel(c, q, out);
    if (rc == err::kOk) return rc;
    if (rc == err::kArgument) continue;
    if (channel != kCycleAll) return rc;  // the channel of that number, without the item
    last = rc;
  }
  return last;
}

// Takes the channel out of use: readers find it free, the receiving thread
// stores no more blocks in it. Caller holds cycle_config.
void Withdraw(ChannelView &c, uint64_t owner, int32_t number) {
  CycleLayout none;
  none.number = number;
  PublishLayout(c, owner, false, none);
  c.rx_length.store(-1);
}

// The channel, out of use, made `owner`'s for `number`: no items, a block
// of zeros, nothing received. Caller holds cycle_config.
void Reset(ChannelView &c, uint64_t owner, int32_t number) {
  Withdraw(c, owner, number);
  c.rx_owner.store(owner);
  c.rx_number.store(number);
  std::lock_guard<WriterLock> store(c.store_lock);
  ClearBlock(c);
  c.receive_count.store(0);
}

// The channel to (re)use for `number`, taken out of use; null when all
// four are in use for other numbers. Caller holds cycle_config.
ChannelView *Choose(SlotChannels &view, uint64_t owner, int32_t number) {
  for (ChannelView &c : view.channels) {
    if (InUseAs(c, owner, number)) {
      Withdraw(c, owner, number);
      return &c;
    }
  }
  for (ChannelView &c : view.channels) {
    const Use u = c.layout.ReadLatest([&](const LayoutCopy &copy) { return UseIn(copy, owner); });
    if (!u.in_use) return &c;
  }
  return nullptr;
}

}  // namespace

void CycleUp_AfterForkInChild() { g_views.RenewInForkChild(); }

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
  const uint64_t owner = TokenOf(rec.handle);
  ChannelView *c = Choose(g_views.Make(rec.slot), owner, channel);
  if (!c) return Trace_Fail(err::kTooMany, "cycle upload", rec.connect_string, "no free channel for %d", channel);
  if (!items) return err::kNullArgument;
  const size_t length = std::strlen(items);
  if (length > kCycleMaxList) return err::kPacketTooLong;
  Reset(*c, owner, channel);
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
  PublishLayout(*c, owner, true, *parsed);
  c->rx_length.store(parsed->block_length);
  return err::kOk;
}

int32_t CycleUp_Disable(ConnRecord &rec, int32_t channel) {
  if (channel != kCycleAll && !FitsChannelByte(channel)) return err::kArgument;
  std::lock_guard<std::mutex> config(rec.cycle_config);  // two enables never pick one free channel
  if (SlotChannels *view = ViewOf(rec)) {
    const uint64_t owner = TokenOf(rec.handle);
    for (ChannelView &c : view->channels) {
      const Use u = c.layout.ReadLatest([&](const LayoutCopy &copy) { return UseIn(copy, owner); });
      if (u.in_use && (channel == kCycleAll || u.number == channel)) {
        Withdraw(c, owner, u.number);
        if (channel != kCycleAll) break;
      }
    }
  }
  ReplyPacket reply;
  return SendSet(rec, channel, false, 0, "", 0, &reply);
}

int32_t CycleUp_GetRecvTimes(ConnRecord &rec, int32_t channel) {
  if (SlotChannels *view = ViewOf(rec)) {
    for (ChannelView &c : view->channels)
      if (InUseAs(c, TokenOf(rec.handle), channel)) return static_cast<int32_t>(c.receive_count.load());
  }
  return 0;
}

int32_t CycleUp_ForceOnce(ConnRecord &rec, int32_t channel) {
  SlotChannels *view = ViewOf(rec);
  const uint64_t owner = TokenOf(rec.handle);
  if (channel == kCycleAll) {
    int32_t numbers[kConnCycleChannels];
    size_t n = 0;
    if (view)
      for (ChannelView &c : view->channels) {
        const Use u = c.layout.ReadLatest([&](const LayoutCopy &copy) { return UseIn(copy, owner); });
        if (u.in_use) numbers[n++] = u.number;
      }
    for (size_t i = 0; i < n; ++i) {
      const int32_t rc = CycleUp_ForceOnce(rec, numbers[i]);
      if (rc != err::kOk) return rc;
    }
    return err::kOk;
  }
  bool found = false;
  if (view)
    for (ChannelView &c : view->channels) found = found || InUseAs(c, owner, channel);
  if (!found) return err::kArgument;
  CommandPacket packet;
  packet.Start(kReqCycleOnce, 1);
  packet.Arguments()[0] = static_cast<uint8_t>(channel);
  ReplyPacket reply;
  const int32_t rc = Req_Raw(rec, &packet, &reply);
  if (rc == err::kOk) CycleUp_OnBlock(rec, reply.bytes, reply.Length());
  return rc;
}

int32_t CycleUp_ReadBuff(ConnHandle handle, int32_t channel, const char *name, int32_t index, double *out) {
  if (Conn_OpenSlot(handle) < 0) return err::kHandle;
  if (!out) return err::kArgument;
  Element e;
  const int32_t rc = Read(handle, channel, name, index, e);
  if (rc == err::kOk) *out = e.real;
  return rc;
}

int32_t CycleUp_ReadBuffInt(ConnHandle handle, int32_t channel, const char *name, int32_t index, int32_t *out) {
  if (Conn_OpenSlot(handle) < 0) return err::kHandle;
  if (!out) return err::kArgument;
  Element e;
  const int32_t rc = Read(handle, channel, name, index, e);
  if (rc == err::kOk) *out = e.integer;
  return rc;
}

// Runs on the link's reader thread for every block: it takes only the
// channel's store lock, which no reading caller takes, and touches nothing
// a reading caller writes.
void CycleUp_OnBlock(ConnRecord &rec, const uint8_t *packet, uint32_t length) {
  if (!packet || length < kBlockHead || length > kReqAreaSize) return;
  SlotChannels *view = ViewOf(rec);
  if (!view) return;
  const uint64_t owner = TokenOf(rec.handle);
  const int32_t number = packet[10];
  const uint32_t data = length - kBlockHead;
  auto mine = [&](const ChannelView &c) {
    return c.rx_owner.load(std::memory_order_relaxed) == owner && c.rx_number.load(std::memory_order_relaxed) == number &&
           c.rx_length.load(std::memory_order_relaxed) >= 0;
  };
  for (ChannelView &c : view->channels) {
    if (!mine(c)) continue;
    std::lock_guard<WriterLock> store(c.store_lock);
    if (!mine(c)) return;  // reset meanwhile
    if (static_cast<int32_t>(data) == c.rx_length.load(std::memory_order_relaxed)) {
      StoreBlock(c, packet + kBlockHead, data);
      // One writer at a time: no locked add, which would wait for the
      // block's stores to reach the readers' caches.
      c.receive_count.store(c.receive_count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    return;
  }
}

}  // namespace quelvo
