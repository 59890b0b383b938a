// Cycle upload on one session: request 427 subscribes a list of values to
// a channel (cycle_list.h says how items name their elements and types),
// pushed as 399 blocks every `parameter` ms (0: only on request 428).
#include <algorithm>

#include "session.h"

namespace qmcsim {
namespace {

// A block travels as a pushed packet: its head, the channel byte, the data.
constexpr size_t kMaxBlock = kMaxFrame - 8 - 11;

// Element k of an item as the controller reads it now.
uint32_t ElementValue(const Controller &c, const CycleChannel::Item &item, int k, double *out) {
  return c.Value(item.name, item.global ? -1 : item.first + k, out);
}

}  // namespace

std::vector<uint8_t> Session::BlockData(const CycleChannel &ch) const {
  std::vector<uint8_t> d{ch.number};
  for (const CycleChannel::Item &item : ch.items) {
    const size_t at = d.size();
    d.resize(at + CycleBytes(item.type, item.count), 0);
    for (int k = 0; k < item.count; ++k) {
      double v = 0;
      ElementValue(c_, item, k, &v);
      PutCycleElement(item.type, k, v, d.data() + at);
    }
  }
  return d;
}

CommandReply Session::CycleEnable(const std::vector<uint8_t> &args) {
  if (args.size() < 6) return CommandReply{true, kStatusParamRange, {}};
  uint8_t number = args[0];
  bool enable = args[1] != 0;
  int32_t param = static_cast<int32_t>(Le32(&args[2]));
  std::lock_guard<std::mutex> lock(tick_mu_);
  if (!enable) {
    for (CycleChannel &ch : cycle_)
      if (number == 0xFF || ch.number == number) ch.active = false;
    return CommandReply{};
  }
  std::string text(args.begin() + 6, std::find(args.begin() + 6, args.end(), 0));
  std::vector<CycleItem> parsed;
  switch (ParseCycleList(text, parsed)) {
    case CycleParse::kOk: break;
    case CycleParse::kTooMany: return CommandReply{true, kStatusParamOverMax, {}};
    default: return CommandReply{true, kStatusSyntax, {}};
  }
  std::vector<CycleChannel::Item> items;
  size_t block = 0;
  double v;
  for (const CycleItem &p : parsed) {
    CycleChannel::Item item;
    static_cast<CycleItem &>(item) = p;
    item.global = !p.indexed && c_.Value(p.name, -1, &v) == 0;
    if (item.type == CycleType::kDefault) item.type = item.global ? CycleType::kF64 : CycleType::kF32;
    block += CycleBytes(item.type, item.count);
    items.push_back(item);
  }
  if (block > kMaxBlock) return CommandReply{true, kStatusParamOverMax, {}};
  // Every element must be there now; pushes read 0 for any that goes later.
  for (const CycleChannel::Item &item : items) {
    if (item.first < 0) return CommandReply{true, kStatusIndexOver, {}};
    for (int k = 0; k < item.count; ++k)
      if (uint32_t st = ElementValue(c_, item, k, &v)) return CommandReply{true, st, {}};
  }
  CycleChannel *slot = nullptr;
  for (CycleChannel &ch : cycle_)
    if (ch.active && ch.number == number) slot = &ch;
  for (CycleChannel &ch : cycle_)
    if (!slot && !ch.active) slot = &ch;
  if (!slot) return CommandReply{true, kStatusParamOverMax, {}};
  slot->active = true;
  slot->number = number;
  slot->period_ms = std::max(0, param);
  slot->items = items;
  slot->next = Clock::now() + std::chrono::milliseconds(slot->period_ms);
  CommandReply r;
  PutLe16(r.data, static_cast<uint16_t>(items.size()));
  PutLe16(r.data, static_cast<uint16_t>(block));
  for (const auto &item : items) {
    PutLe16(r.data, static_cast<uint16_t>(item.first));  // the low 16 bits of a larger index
    PutLe16(r.data, static_cast<uint16_t>(item.count));
    r.data.push_back(CycleTypeFlags(item.type));
    r.data.push_back(CycleTypeWidth(item.type));
  }
  return r;
}

CommandReply Session::CycleForce(const std::vector<uint8_t> &args) {
  if (args.empty()) return CommandReply{true, kStatusParamRange, {}};
  std::lock_guard<std::mutex> lock(tick_mu_);
  for (const CycleChannel &ch : cycle_)
    if (ch.active && ch.number == args[0]) return CommandReply{true, 0, BlockData(ch)};
  return CommandReply{true, kStatusParamRange, {}};
}

}  // namespace qmcsim
