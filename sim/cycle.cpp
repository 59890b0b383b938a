// Cycle upload on one session: request 427 subscribes a list of values to
// a channel, pushed as 399 blocks every `parameter` ms (0: only on request
// 428); every item is one float32 (type flags 0x80, width 32).
#include <algorithm>
#include <cctype>
#include <cstring>

#include "session.h"

namespace qmcsim {
namespace {

constexpr uint8_t kFloatFlags = 0x80;
constexpr uint8_t kFloatWidth = 32;
constexpr size_t kMaxItems = 32;

// name [ "(" number ")" ] { [","] name [ "(" number ")" ] }
bool ParseItems(const std::string &text, std::vector<CycleChannel::Item> &items) {
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == ',')) ++i;
  };
  for (skip(); i < text.size(); skip()) {
    if (!(std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_')) return false;
    CycleChannel::Item item;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
      item.name += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i++])));
    if (item.name.size() > 47) return false;
    size_t j = i;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j < text.size() && text[j] == '(') {
      size_t close = text.find(')', j);
      if (close == std::string::npos) return false;
      item.first = std::atoi(text.substr(j + 1, close - j - 1).c_str());
      i = close + 1;
    }
    if (items.size() == kMaxItems) return false;
    items.push_back(item);
  }
  return true;
}

}  // namespace

std::vector<uint8_t> Session::BlockData(const CycleChannel &ch) const {
  std::vector<uint8_t> d{ch.number};
  for (const CycleChannel::Item &item : ch.items) {
    for (int k = 0; k < item.count; ++k) {
      double v = 0;
      c_.Value(item.name, item.first + k, &v);
      float f = static_cast<float>(v);
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      PutLe32(d, bits);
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
  std::vector<CycleChannel::Item> items;
  if (!ParseItems(text, items)) return CommandReply{true, kStatusSyntax, {}};
  for (const auto &item : items) {
    double v;
    if (uint32_t st = c_.Value(item.name, item.first, &v)) return CommandReply{true, st, {}};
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
  PutLe16(r.data, static_cast<uint16_t>(items.size() * kFloatWidth / 8));
  for (const auto &item : items) {
    PutLe16(r.data, static_cast<uint16_t>(item.first));
    PutLe16(r.data, static_cast<uint16_t>(item.count));
    r.data.push_back(kFloatFlags);
    r.data.push_back(kFloatWidth);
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
