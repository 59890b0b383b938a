#include "core/cycle_upload.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/errors.h"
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

// What a channel holds besides the flag, lock, block and count of the
// record's CycleChannel. Written and read only under the channel lock.
struct CycleLayout {
  int32_t number = 0;
  int32_t item_count = 0;
  int32_t block_length = 0;
  CycleItem items[kCycleMaxItems];
};

// Enables and disables of one link are serialised, so two of them never
// pick the same free channel. A slot holds one record at a time and a
// record in use is never evicted, so the slot's mutex is the record's.
std::mutex g_config[CONN_TABLE_SIZE];

class ChannelLock {
 public:
  explicit ChannelLock(CycleChannel &c) : c_(c) { c_.lock.Acquire(); }
  ~ChannelLock() { c_.lock.Release(); }
  ChannelLock(const ChannelLock &) = delete;
  ChannelLock &operator=(const ChannelLock &) = delete;

 private:
  CycleChannel &c_;
};

// Caller holds the channel lock.
CycleLayout *LayoutOf(CycleChannel &c) { return static_cast<CycleLayout *>(c.state.get()); }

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
  const uint32_t framing = r.engine.mode == MB_MODE_TCP ? 8 : 4;  // MBAP+unit+function, or unit+function+CRC
  return static_cast<int32_t>(MB_BUFFER_SIZE - framing - kBlockHead);
}

int32_t SendSet(ConnRecord &rec, int32_t channel, bool enable, int32_t parameter, const char *list, size_t length,
                ReplyPacket *reply) {
  CommandPacket packet;
  packet.Start(REQ_CYCLE_SET, static_cast<uint32_t>(length + 7));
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
  if (reply.DataLength() < 4) return err::kReplyLength;
  if (Mb_ReadLE16(d) != layout.item_count) return err::kItemCount;
  if (reply.DataLength() < 4 + kItemRecord * static_cast<uint32_t>(layout.item_count)) return err::kReplyLength;
  layout.block_length = Mb_ReadLE16(d + 2);
  if (layout.block_length > MaxBlockLength(r)) return err::kReplyLength;
  int64_t total = 0;
  for (int32_t i = 0; i < layout.item_count; ++i) {
    const uint8_t *rec = d + 4 + kItemRecord * static_cast<uint32_t>(i);
    CycleItem &item = layout.items[i];
    const uint16_t first = Mb_ReadLE16(rec);
    // An index past 16 bits comes back cut to its low bits: the caller's stays.
    if (!(item.first > 0xFFFF && (item.first & 0xFFFF) == first)) item.first = first;
    item.count = Mb_ReadLE16(rec + 2);
    item.flags = rec[4];
    item.width = rec[5];
    item.size = (item.count * item.width + 7) / 8;
    total += item.size;
  }
  return total > layout.block_length ? err::kReplyLength : err::kOk;
}

struct Element {
  double real = 0;
  int32_t integer = 0;
};

// Caller holds the channel lock. 20039 when no item has the name and index.
int32_t ReadElement(const CycleChannel &c, const CycleLayout &l, const char *name, int32_t index, Element &out) {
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
  if (at + bytes > static_cast<int64_t>(c.block.size())) return err::kNoSuchItem;  // cannot happen for a checked layout
  const uint8_t *p = c.block.data() + at;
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
int32_t ReadChannel(CycleChannel &c, int32_t channel, const char *name, int32_t index, Element &out) {
  ChannelLock lock(c);
  CycleLayout *l = LayoutOf(c);
  if (!c.active.load() || !l || (channel != kCycleAll && l->number != channel)) return err::kArgument;
  return ReadElement(c, *l, name, index, out);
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
      c.active.store(false);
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
  if (!c.state) c.state = std::make_shared<CycleLayout>();
  CycleLayout &l = *LayoutOf(c);
  l.number = number;
  l.item_count = 0;
  l.block_length = 0;
  c.receive_count = 0;
  c.block.assign(MB_BUFFER_SIZE, 0);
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
  std::lock_guard<std::mutex> config(g_config[rec.slot]);
  CycleChannel *c = Choose(rec, channel);
  if (!c) return err::kTooMany;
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
  *LayoutOf(*c) = *parsed;
  c->active.store(true);
  return err::kOk;
}

int32_t CycleUp_Disable(ConnRecord &rec, int32_t channel) {
  if (channel != kCycleAll && !FitsChannelByte(channel)) return err::kArgument;
  std::lock_guard<std::mutex> config(g_config[rec.slot]);
  for (CycleChannel &c : rec.cycle) {
    ChannelLock lock(c);
    if (c.active.load() && (channel == kCycleAll || InUseAs(c, channel))) {
      c.active.store(false);
      if (channel != kCycleAll) break;
    }
  }
  ReplyPacket reply;
  return SendSet(rec, channel, false, 0, "", 0, &reply);
}

int32_t CycleUp_GetRecvTimes(ConnRecord &rec, int32_t channel) {
  for (CycleChannel &c : rec.cycle) {
    ChannelLock lock(c);
    if (InUseAs(c, channel)) return static_cast<int32_t>(c.receive_count);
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
  packet.Start(REQ_CYCLE_ONCE, 1);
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

void CycleUp_OnBlock(ConnRecord &rec, const uint8_t *packet, uint32_t length) {
  if (!packet || length < kBlockHead || length > REQ_AREA_SIZE) return;
  const int32_t number = packet[10];
  const uint32_t data = length - kBlockHead;
  for (CycleChannel &c : rec.cycle) {
    ChannelLock lock(c);
    if (!InUseAs(c, number)) continue;
    if (static_cast<int32_t>(data) == LayoutOf(c)->block_length) {
      std::memcpy(c.block.data(), packet + kBlockHead, data);
      ++c.receive_count;
    }
    return;
  }
}

}  // namespace quelvo
