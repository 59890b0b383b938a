/*
 * Keeps the controller's files in a map keyed by store code and name, guarded by one mutex, and
 * serves the bulk-transfer commands through a per-connection TransferDesk. Handle routes each
 * request by code: RAM downloads, single store and maintenance requests, download starts and
 * chunks, upload starts and reads, and otherwise enumeration. The download, upload and listing in
 * progress stay in down_, up_ and list_ between calls, so a chunk or read needs an earlier start
 * or gets kStatusTransfer. Test settings are read under the store's mutex, and FaultsLocked and
 * MaintenanceLocked are only touched while Mutex() is held.
 */
#include "file_store.h"

#include <algorithm>

#include "controller.h"
#include "wire.h"

namespace qmcsim {
namespace {

// Marks a download's final chunk and an upload stop, and in ResumeState means that no chunk was
// taken.
constexpr uint16_t kLastChunk = 0xFFFF;
constexpr size_t kNameMax = 1024;
constexpr uint16_t kBlockStartCode = 198;
constexpr uint16_t kRamCode = 138;
// Free space that each RAM part reports, and the base from which request 139 subtracts the bytes
// held in stores 136 and 138.
constexpr int32_t kRamSpace = 65536;

// A name as the store keys it: up to its zero, control characters refused.
std::optional<std::string> CleanName(const std::vector<uint8_t> &args, size_t at) {
  // An offset at or past the end gives an empty name, not a refusal; otherwise the name runs to
  // the first zero or to the end of the arguments.
  if (at >= args.size()) return std::string();
  auto end = std::find(args.begin() + static_cast<std::ptrdiff_t>(at), args.end(), 0);
  std::string name(args.begin() + static_cast<std::ptrdiff_t>(at), end);
  if (name.size() > kNameMax) return std::nullopt;
  // 0x13 parts a RAM file's name from its run number.
  for (unsigned char ch : name)
    if ((ch < 0x20 && ch != 0x13) || ch == 0x7F) return std::nullopt;
  return name;
}

// A reply that carries only the given status and no data.
CommandReply Status(uint32_t status) { return CommandReply{true, status, {}}; }

// Caps the up-front reservation at 64 MiB whatever total the start claims.
constexpr uint32_t kReserveMost = 64u << 20;

// Chunk numbers wrap from 0xFFFE back to 1, skipping 0 (the start marker) and 0xFFFF (the last
// chunk): 0xFFFD gives 0xFFFE, and 0xFFFE gives 1.
uint16_t NextChunk(uint16_t n) { return n >= 0xFFFE ? 1 : static_cast<uint16_t>(n + 1); }

}  // namespace

// A file with the same store and name is replaced.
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

// The map orders entries by store and then name, so a store's files come out sorted by byte-wise
// name, and Enumerate indexes into that order.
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
  // Clamps to 1..2000 bytes: 0 becomes 1 and 5000 becomes 2000.
  piece_max_ = std::max<uint32_t>(1, std::min<uint32_t>(bytes, 2000));
}

uint32_t FileStore::PieceMax() const {
  std::lock_guard<std::mutex> lock(mu_);
  return piece_max_;
}

// Codes whose downloads fill a store named by that same code.
bool IsDownloadCode(uint16_t code) {
  switch (code) {
    case 100: case 102: case 110: case 134: case 136: case 140: case 198: case 200: case 201: case 209: case 421:
      return true;
    default:
      return false;
  }
}

// Maps an upload code to the download code whose store it reads, so 135 reads what 134 filled.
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

namespace {
// Codes answered by StoreRequest, one request each.
bool IsStoreRequest(uint16_t code) {
  switch (code) {
    case 114: case 130: case 132: case 133: case 137: case 139: case 169: case 199: case 211: case 221:
    case 224: case 225: case 226:
      return true;
    default:
      return false;
  }
}
}  // namespace

bool TransferDesk::TakeLoss(uint16_t n) {
  std::lock_guard<std::mutex> lock(store_.Mutex());
  auto &lost = store_.FaultsLocked().lose_chunks;
  // Only the first matching entry is removed, so a number listed twice is lost twice.
  auto it = std::find(lost.begin(), lost.end(), n);
  if (it == lost.end()) return false;
  lost.erase(it);
  return true;
}

// Handle sends every code that matches no other route to Enumerate, so this test decides which
// codes reach the desk at all.
bool TransferDesk::Serves(uint16_t code) const {
  return IsDownloadCode(code) || StoreOfUpload(code) || StoreOfListing(code) || code == kRamCode ||
         IsStoreRequest(code);
}

uint32_t FileStore::NewBaud() const {
  std::lock_guard<std::mutex> lock(mu_);
  return maintenance_.new_baud;
}

FirmwareState FileStore::MaintenanceState() const {
  std::lock_guard<std::mutex> lock(mu_);
  return maintenance_;
}

void FileStore::ClearStore(uint16_t store) {
  std::lock_guard<std::mutex> lock(mu_);
  // erase returns the following element, so the loop stays valid while it removes entries.
  for (auto it = files_.begin(); it != files_.end();) it = it->first.first == store ? files_.erase(it) : std::next(it);
}

// The RAM code and the single requests are tested first; a download or upload code then splits on
// its leading u16, where 0 is a start and anything else a chunk number.
CommandReply TransferDesk::Handle(const CommandRequest &req) {
  if (req.code == kRamCode) return RamDownload(req);
  if (IsStoreRequest(req.code)) return StoreRequest(req);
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
  // A block start (198) has a 20-byte head with its total at offset 16; other starts have an
  // 8-byte head with the total at 4. At least one name byte must follow the head.
  const bool block = req.code == kBlockStartCode;
  const size_t head = block ? 20 : 8;
  if (req.args.size() < head + 1) return Status(kStatusParamRange);
  std::optional<std::string> name = CleanName(req.args, head);
  if (!name) return Status(kStatusParamRange);
  // A new start discards any unfinished download on this desk.
  down_ = Download{};
  down_.active = true;
  down_.code = req.code;
  down_.total = Le32(&req.args[block ? 16 : 4]);
  // Room for the whole file at once, so that taking chunks is an append
  // (up to a bound: the total is only the library's word).
  down_.data.reserve(std::min<uint32_t>(down_.total, kReserveMost));
  down_.name = *name;
  {
    std::lock_guard<std::mutex> lock(store_.Mutex());
    FirmwareState &m = store_.MaintenanceLocked();
    if (block) {
      m.blocks.push_back(BlockStart{static_cast<int32_t>(Le32(&req.args[8])), Le32(&req.args[12]),
                                    Le32(&req.args[4]), *name});
      down_.name = *name;
    } else {
      m.start_arguments[req.code] = Le16(&req.args[2]);
    }
  }
  // The window is capped at 100, and a bare proposal, a zero window or a serial link acknowledges
  // every chunk. For example, window 250 on a stream link gives 100, and on a serial link gives 1.
  const TransferProposal p = store_.Proposal();
  down_.answer_all = p.answer_all;
  uint32_t window = std::min<uint32_t>(p.window, 100);
  down_.window = p.bare || window == 0 || !windowed_ ? 1 : window;
  CommandReply r;
  // A bare proposal returns no data; otherwise the reply carries the proposal's chunk and window
  // exactly as set.
  if (!p.bare) {
    PutLe16(r.data, p.chunk);
    PutLe16(r.data, p.window);
  }
  return r;
}

// Chunk: u16 number, u16 count, the data. Only the chunks the library
// awaits are answered: the first, every window-th and the last.
CommandReply TransferDesk::Chunk(const CommandRequest &req) {
  // The count field must equal the number of data bytes after the 4-byte head.
  if (req.args.size() < 4 || Le16(&req.args[2]) != req.args.size() - 4) return Status(kStatusParamRange);
  if (!down_.active) return Status(kStatusTransfer);
  const uint16_t n = Le16(req.args.data());
  // With window 4 on a stream link, chunks 1, 4, 8, … and 0xFFFF are answered and the rest stay
  // silent; window 1 answers every chunk.
  const bool awaited = n == kLastChunk || n == 1 || n % down_.window == 0 || down_.answer_all;
  const CommandReply silent{false, 0, {}};
  const bool lose = TakeLoss(n);
  const uint16_t expected = down_.last == 0 ? 1 : NextChunk(down_.last);
  // The final chunk is taken after any chunk as long as none went missing. Example: after chunk 5,
  // 0xFFFF is accepted, but if chunk 6 was lost it is refused.
  const bool in_order = n == expected || (n == kLastChunk && !down_.broken);
  // A lost or out-of-order chunk is not appended. An awaited chunk answers kStatusResume so the
  // library asks for ResumeState, and other chunks stay silent.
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
  // On a size mismatch nothing is stored, and the desk stays inactive, so later chunks get
  // kStatusTransfer.
  if (down_.data.size() != down_.total) return Status(kStatusParamRange);
  store_.Put(down_.code, down_.name, std::move(down_.data));
  down_ = Download{};
  return CommandReply{};
}

// Request 148: held @10, total @14, code @18, stream value @22, last chunk
// taken @26 (0xFFFF: nothing to resume from).
CommandReply TransferDesk::ResumeState() {
  // The faults are copied under the lock and the reply is built without it.
  TransferFaults f;
  {
    std::lock_guard<std::mutex> lock(store_.Mutex());
    f = store_.FaultsLocked();
  }
  CommandReply r;
  // Reply data is held, total, code and stream as u32, then the last chunk as u16, 18 bytes in
  // all. Example: after three 1024-byte chunks, held is 3072 and the last chunk is 3.
  PutLe32(r.data, f.resume_held_all ? down_.total : static_cast<uint32_t>(down_.data.size()));
  PutLe32(r.data, down_.total + (f.resume_wrong_total ? 1 : 0));
  PutLe32(r.data, down_.code + (f.resume_wrong_code ? 1u : 0u));
  PutLe32(r.data, down_.stream);
  PutLe16(r.data, down_.active && down_.last != 0 && !f.resume_no_last ? down_.last : kLastChunk);
  // Cutting to 14 bytes drops the last chunk field and half of the stream value.
  if (f.resume_short) r.data.resize(14);
  // The library goes on from the chunk after the last one taken.
  down_.broken = false;
  return r;
}

// Upload start: u16 0, name. Reply: u32 0, u32 size.
CommandReply TransferDesk::UploadStart(const CommandRequest &req) {
  // The name follows the leading u16 0.
  std::optional<std::string> name = CleanName(req.args, 2);
  if (!name) return Status(kStatusParamRange);
  std::optional<std::vector<uint8_t>> data = store_.Get(StoreOfUpload(req.code), *name);
  if (!data) return Status(kStatusNoSuchFile);
  int32_t delta;
  {
    std::lock_guard<std::mutex> lock(store_.Mutex());
    delta = store_.FaultsLocked().upload_size_delta;
  }
  // A copy of the file is taken, so the upload is unaffected by later changes to the store; a new
  // start replaces any upload in progress.
  up_ = Upload{true, std::move(*data), 0};
  CommandReply r;
  PutLe32(r.data, 0);
  // The size plus the injected delta is computed in 64 bits and then cut to 32.
  PutLe32(r.data, static_cast<uint32_t>(static_cast<int64_t>(up_.data.size()) + delta));
  return r;
}

// Read: u16 chunk number (0xFFFF: stop). Reply: u16 last flag, u16 count, data.
CommandReply TransferDesk::UploadRead(const CommandRequest &req) {
  // A stop is answered OK even when no upload is active.
  if (Le16(req.args.data()) == kLastChunk) {
    up_ = Upload{};
    return CommandReply{};
  }
  if (!up_.active) return Status(kStatusTransfer);
  // Reads are sequential, and the chunk number is not used to seek. Example: a 2500-byte file with
  // pieces of 1000 gives 1000, 1000 and then 500 bytes, the last flagged 0xFFFF. An empty file
  // returns the flag at once with count 0.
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
  // 0 restarts at this store's first entry, 0xFFFF advances only a listing of the same store, and
  // 0xFFFE repeats the current entry, which only code 131 allows.
  if (arg == 0) {
    list_ = Listing{store, 0};
  } else if (arg == 0xFFFF) {
    if (list_.store == store) ++list_.index;
  } else if (arg != 0xFFFE || req.code != 131) {
    return Status(kStatusParamRange);
  }
  // The store is re-read on each call, so files added or removed between calls shift which entry
  // an index names.
  const auto entries = store_.List(store);
  CommandReply r;
  // The end of a listing, or a listing that belongs to another store, is a u32 0 with no name.
  if (list_.store != store || list_.index >= entries.size()) {
    PutLe32(r.data, 0);
    return r;
  }
  const auto &e = entries[list_.index];
  PutLe32(r.data, static_cast<uint32_t>(e.second.size()));
  r.data.insert(r.data.end(), e.first.begin(), e.first.end());
  return r;
}

// Request 138: begin (u16 0, u16 0, u16 stream, i32 argument, name), parts
// (u16 number, u16 count, u16 stream, data), end (u16 0xFFFF, u16 0, u16
// stream). Every part is answered: chunk size, window, the free space.
CommandReply TransferDesk::RamDownload(const CommandRequest &req) {
  if (req.args.size() < 6) return Status(kStatusParamRange);
  const uint16_t n = Le16(req.args.data());
  const uint16_t stream = Le16(&req.args[4]);
  const TransferProposal p = store_.Proposal();
  // Every accepted begin and part gets the same reply: chunk size, window, then the free space.
  CommandReply ok;
  PutLe16(ok.data, p.chunk);
  PutLe16(ok.data, p.window);
  PutLe32(ok.data, static_cast<uint32_t>(kRamSpace));
  if (n == 0) {
    // The name sits at offset 10, after u16 0, u16 0, u16 stream and the i32 argument.
    if (req.args.size() < 11) return Status(kStatusParamRange);
    std::optional<std::string> name = CleanName(req.args, 10);
    if (!name) return Status(kStatusParamRange);
    down_ = Download{};
    down_.active = true;
    down_.code = kRamCode;
    down_.name = *name;
    down_.stream = stream;
    return ok;
  }
  // Parts and the end must belong to the active RAM download with the same stream value.
  if (!down_.active || down_.code != kRamCode || stream != down_.stream) return Status(kStatusTransfer);
  if (n == kLastChunk) {
    // The end stores whatever was collected, since a RAM download declares no total.
    store_.Put(kRamCode, down_.name, std::move(down_.data));
    down_ = Download{};
    return CommandReply{};
  }
  // The count is checked only after the end test, since the end carries no data.
  if (Le16(&req.args[2]) != req.args.size() - 6) return Status(kStatusParamRange);
  const bool lose = TakeLoss(n);
  const uint16_t expected = down_.last == 0 ? 1 : NextChunk(down_.last);
  // Unlike Chunk, every gap answers kStatusResume; there is no silent path and no window.
  if (lose || n != expected) {
    down_.broken = true;
    return Status(kStatusResume);
  }
  down_.broken = false;
  down_.data.insert(down_.data.end(), req.args.begin() + 6, req.args.end());
  down_.last = n;
  return ok;
}

// The store's single requests and the maintenance requests.
CommandReply TransferDesk::StoreRequest(const CommandRequest &req) {
  // Any zero byte the request does carry stays part of this name, so the lookup would miss.
  const std::string bare(req.args.begin(), req.args.end());  // a name sent without its zero
  CommandReply r;
  switch (req.code) {
    case 114: {
      PutLe32(r.data, store_.MaintenanceState().hard_id);
      return r;
    }
    case 130: {
      std::optional<std::vector<uint8_t>> f = store_.Get(134, bare);
      // 0xFFFFFFFF reports that store 134 has no such file.
      PutLe32(r.data, f ? static_cast<uint32_t>(f->size()) : 0xFFFFFFFFu);
      return r;
    }
    case 132:
      // Request 132 empties stores 134 and 136 together.
      store_.ClearStore(134);
      store_.ClearStore(136);
      return r;
    case 133:
      store_.Remove(134, bare);
      return r;
    case 211:
      store_.Remove(209, bare);
      return r;
    case 139: {
      // Free RAM is 65536 minus the bytes held in stores 136 and 138.
      if (req.args.size() != 2) return Status(kStatusParamRange);
      int64_t used = 0;
      for (const auto &f : store_.List(136)) used += static_cast<int64_t>(f.second.size());
      for (const auto &f : store_.List(kRamCode)) used += static_cast<int64_t>(f.second.size());
      PutLe32(r.data, static_cast<uint32_t>(kRamSpace - used));
      return r;
    }
    case 169: {
      // The prefix of a command: its first word, as bytes.
      auto end = std::find(req.args.begin(), req.args.end(), 0);
      std::string text(req.args.begin(), end);
      // "MOVE 10" gives "MOVE"; text without a blank is returned whole.
      std::string word = text.substr(0, text.find(' '));
      std::lock_guard<std::mutex> lock(store_.Mutex());
      const bool past = store_.FaultsLocked().prefix_count_past_data;
      PutLe16(r.data, static_cast<uint16_t>(word.size() + (past ? 1 : 0)));
      r.data.insert(r.data.end(), word.begin(), word.end());
      return r;
    }
    case 199: {
      std::lock_guard<std::mutex> lock(store_.Mutex());
      FirmwareState &m = store_.MaintenanceLocked();
      m.checked_header = req.args;
      // The header is kept for tests, and the configured check status is the reply.
      return Status(m.check_status);
    }
    default: {  // 137, 221, 224, 225, 226
      std::lock_guard<std::mutex> lock(store_.Mutex());
      FirmwareState &m = store_.MaintenanceLocked();
      m.requests.push_back(req.code);
      // Values are recorded only at exactly 4 bytes, but each of these codes is appended to
      // requests whatever its size.
      if (req.code == 137 && req.args.size() == 4) m.run_values = {Le16(req.args.data()), Le16(&req.args[2])};
      if (req.code == 226 && req.args.size() == 4) m.new_baud = Le32(req.args.data());
      return r;
    }
  }
}

}  // namespace qmcsim
