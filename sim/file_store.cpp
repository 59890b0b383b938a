#include "file_store.h"

#include <algorithm>

#include "controller.h"
#include "wire.h"

namespace qmcsim {
namespace {

constexpr uint16_t kLastChunk = 0xFFFF;
constexpr size_t kNameMax = 1024;
constexpr uint16_t kBlockStartCode = 198;

// A name as the store keys it: up to its zero, control characters refused.
std::optional<std::string> CleanName(const std::vector<uint8_t> &args, size_t at) {
  if (at >= args.size()) return std::string();
  auto end = std::find(args.begin() + static_cast<std::ptrdiff_t>(at), args.end(), 0);
  std::string name(args.begin() + static_cast<std::ptrdiff_t>(at), end);
  if (name.size() > kNameMax) return std::nullopt;
  for (unsigned char ch : name)
    if (ch < 0x20 || ch == 0x7F) return std::nullopt;
  return name;
}

CommandReply Status(uint32_t status) { return CommandReply{true, status, {}}; }

uint16_t NextChunk(uint16_t n) { return n >= 0xFFFE ? 1 : static_cast<uint16_t>(n + 1); }

}  // namespace

void FileStore::Put(uint16_t store, const std::string &name, std::vector<uint8_t> bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  files_[{store, name}] = std::move(bytes);
}

std::optional<std::vector<uint8_t>> FileStore::Get(uint16_t store, const std::string &name) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = files_.find({store, name});
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> FileStore::List(uint16_t store) const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  for (const auto &f : files_)
    if (f.first.first == store) out.emplace_back(f.first.second, f.second);
  return out;
}

void FileStore::Remove(uint16_t store, const std::string &name) {
  std::lock_guard<std::mutex> lock(mu_);
  files_.erase({store, name});
}

void FileStore::SetProposal(TransferProposal p) {
  std::lock_guard<std::mutex> lock(mu_);
  proposal_ = p;
}

TransferProposal FileStore::Proposal() const {
  std::lock_guard<std::mutex> lock(mu_);
  return proposal_;
}

void FileStore::SetFaults(TransferFaults f) {
  std::lock_guard<std::mutex> lock(mu_);
  faults_ = std::move(f);
}

void FileStore::SetPieceMax(uint32_t bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  piece_max_ = std::max<uint32_t>(1, std::min<uint32_t>(bytes, 2000));
}

uint32_t FileStore::PieceMax() const {
  std::lock_guard<std::mutex> lock(mu_);
  return piece_max_;
}

bool IsDownloadCode(uint16_t code) {
  switch (code) {
    case 100: case 102: case 110: case 134: case 140: case 198: case 200: case 201: case 209: case 421:
      return true;
    default:
      return false;
  }
}

uint16_t StoreOfUpload(uint16_t code) {
  switch (code) {
    case 135: return 134;
    case 141: return 140;
    case 210: return 209;
    case 202: case 222: case 302: return code;  // filled by tests
    default: return 0;
  }
}

uint16_t StoreOfListing(uint16_t code) {
  switch (code) {
    case 131: return 134;
    case 208: return 209;
    default: return 0;
  }
}

bool TransferDesk::Serves(uint16_t code) const {
  return IsDownloadCode(code) || StoreOfUpload(code) || StoreOfListing(code);
}

CommandReply TransferDesk::Handle(const CommandRequest &req) {
  if (IsDownloadCode(req.code)) {
    if (req.args.size() < 2) return Status(kStatusParamRange);
    return Le16(req.args.data()) == 0 ? Start(req) : Chunk(req);
  }
  if (StoreOfUpload(req.code)) {
    if (req.args.size() < 2) return Status(kStatusParamRange);
    // A read names its chunk (1 ...); a start carries 0 and a name.
    return Le16(req.args.data()) == 0 ? UploadStart(req) : UploadRead(req);
  }
  return Enumerate(req);
}

// Start: u16 0, u16 start argument, u32 total, name. The firmware block
// start: u16 0, u16 0, u32 argument, i32 index, u32 word, u32 length, name.
CommandReply TransferDesk::Start(const CommandRequest &req) {
  const bool block = req.code == kBlockStartCode;
  const size_t head = block ? 20 : 8;
  if (req.args.size() < head + 1) return Status(kStatusParamRange);
  std::optional<std::string> name = CleanName(req.args, head);
  if (!name) return Status(kStatusParamRange);
  down_ = Download{};
  down_.active = true;
  down_.code = req.code;
  down_.total = Le32(&req.args[block ? 16 : 4]);
  down_.name = *name;
  const TransferProposal p = store_.Proposal();
  uint32_t window = std::min<uint32_t>(p.window, 100);
  down_.window = p.bare || window == 0 || !windowed_ ? 1 : window;
  CommandReply r;
  if (!p.bare) {
    PutLe16(r.data, p.chunk);
    PutLe16(r.data, p.window);
  }
  return r;
}

// Chunk: u16 number, u16 count, the data. Only the chunks the library
// awaits are answered: the first, every window-th and the last.
CommandReply TransferDesk::Chunk(const CommandRequest &req) {
  if (req.args.size() < 4 || Le16(&req.args[2]) != req.args.size() - 4) return Status(kStatusParamRange);
  if (!down_.active) return Status(kStatusTransfer);
  const uint16_t n = Le16(req.args.data());
  const bool awaited = n == kLastChunk || n == 1 || n % down_.window == 0;
  const CommandReply silent{false, 0, {}};
  bool lose = false;
  {
    std::lock_guard<std::mutex> lock(store_.Mutex());
    auto &lost = store_.FaultsLocked().lose_chunks;
    auto it = std::find(lost.begin(), lost.end(), n);
    if (it != lost.end()) {
      lost.erase(it);
      lose = true;
    }
  }
  const uint16_t expected = down_.last == 0 ? 1 : NextChunk(down_.last);
  const bool in_order = n == expected || (n == kLastChunk && !down_.broken);
  if (lose || !in_order) {
    down_.broken = true;
    return awaited ? Status(kStatusResume) : silent;
  }
  down_.broken = false;
  down_.data.insert(down_.data.end(), req.args.begin() + 4, req.args.end());
  if (n != kLastChunk) {
    down_.last = n;
    return awaited ? CommandReply{} : silent;
  }
  down_.active = false;
  if (down_.data.size() != down_.total) return Status(kStatusParamRange);
  store_.Put(down_.code, down_.name, std::move(down_.data));
  down_ = Download{};
  return CommandReply{};
}

// Request 148: held @10, total @14, code @18, stream value @22, last chunk
// taken @26 (0xFFFF: nothing to resume from).
CommandReply TransferDesk::ResumeState() {
  TransferFaults f;
  {
    std::lock_guard<std::mutex> lock(store_.Mutex());
    f = store_.FaultsLocked();
  }
  CommandReply r;
  PutLe32(r.data, f.resume_held_all ? down_.total : static_cast<uint32_t>(down_.data.size()));
  PutLe32(r.data, down_.total + (f.resume_wrong_total ? 1 : 0));
  PutLe32(r.data, down_.code + (f.resume_wrong_code ? 1u : 0u));
  PutLe32(r.data, 0);
  PutLe16(r.data, down_.active && down_.last != 0 && !f.resume_no_last ? down_.last : kLastChunk);
  if (f.resume_short) r.data.resize(14);
  // The library goes on from the chunk after the last one taken.
  down_.broken = false;
  return r;
}

// Upload start: u16 0, name. Reply: u32 0, u32 size.
CommandReply TransferDesk::UploadStart(const CommandRequest &req) {
  std::optional<std::string> name = CleanName(req.args, 2);
  if (!name) return Status(kStatusParamRange);
  std::optional<std::vector<uint8_t>> data = store_.Get(StoreOfUpload(req.code), *name);
  if (!data) return Status(kStatusNoSuchFile);
  int32_t delta;
  {
    std::lock_guard<std::mutex> lock(store_.Mutex());
    delta = store_.FaultsLocked().upload_size_delta;
  }
  up_ = Upload{true, std::move(*data), 0};
  CommandReply r;
  PutLe32(r.data, 0);
  PutLe32(r.data, static_cast<uint32_t>(static_cast<int64_t>(up_.data.size()) + delta));
  return r;
}

// Read: u16 chunk number (0xFFFF: stop). Reply: u16 last flag, u16 count, data.
CommandReply TransferDesk::UploadRead(const CommandRequest &req) {
  if (Le16(req.args.data()) == kLastChunk) {
    up_ = Upload{};
    return CommandReply{};
  }
  if (!up_.active) return Status(kStatusTransfer);
  const size_t n = std::min<size_t>(store_.PieceMax(), up_.data.size() - up_.at);
  const bool last = up_.at + n == up_.data.size();
  bool past;
  {
    std::lock_guard<std::mutex> lock(store_.Mutex());
    past = store_.FaultsLocked().upload_count_past_data;
  }
  CommandReply r;
  PutLe16(r.data, last ? kLastChunk : 0);
  PutLe16(r.data, static_cast<uint16_t>(n + (past ? 1 : 0)));
  r.data.insert(r.data.end(), up_.data.begin() + static_cast<std::ptrdiff_t>(up_.at),
                up_.data.begin() + static_cast<std::ptrdiff_t>(up_.at + n));
  up_.at += n;
  if (last) up_ = Upload{};
  return r;
}

// Enumeration: u16 argument (0 first, 0xFFFF next, 0xFFFE current). Reply:
// u32 the entry's size, its name; an empty name past the last entry.
CommandReply TransferDesk::Enumerate(const CommandRequest &req) {
  if (req.args.size() < 2) return Status(kStatusParamRange);
  const uint16_t arg = Le16(req.args.data());
  const uint16_t store = StoreOfListing(req.code);
  if (arg == 0) {
    list_ = Listing{store, 0};
  } else if (arg == 0xFFFF) {
    if (list_.store == store) ++list_.index;
  } else if (arg != 0xFFFE || req.code != 131) {
    return Status(kStatusParamRange);
  }
  const auto entries = store_.List(store);
  CommandReply r;
  if (list_.store != store || list_.index >= entries.size()) {
    PutLe32(r.data, 0);
    return r;
  }
  const auto &e = entries[list_.index];
  PutLe32(r.data, static_cast<uint32_t>(e.second.size()));
  r.data.insert(r.data.end(), e.first.begin(), e.first.end());
  return r;
}

}  // namespace qmcsim
