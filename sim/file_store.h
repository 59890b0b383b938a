// The controller's file stores as the simulator keeps them, and the bulk
// transfers that fill and read them: downloads in numbered chunks with an
// acknowledgement window and resume after a lost chunk, uploads piece by
// piece, directory enumeration. Parsed on its own from the wire bytes.
//
// Per connection a TransferDesk holds the transfer in progress; the stores
// and the test settings (proposal, injected faults) are the controller's.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qmcsim {

struct CommandRequest;
struct CommandReply;

constexpr uint32_t kStatusResume = 213;      // a chunk went missing: ask for the resume state
constexpr uint32_t kStatusNoSuchFile = 2085; // an upload of a file the store lacks
constexpr uint32_t kStatusTransfer = 2086;   // a chunk or read outside any transfer

// What the controller answers a download start with.
struct TransferProposal {
  bool bare = false;      // a 10-byte reply: the library keeps its defaults
  uint16_t chunk = 1024;
  uint16_t window = 1;
  bool answer_all = false;  // a switch between: every chunk is answered
};

// Misbehaviour for tests of the library's side.
struct TransferFaults {
  std::vector<uint16_t> lose_chunks;  // chunk numbers dropped once each, as if never received
  bool resume_wrong_code = false;
  bool resume_wrong_total = false;
  bool resume_no_last = false;        // resume state names no chunk (0xFFFF)
  bool resume_held_all = false;       // resume state holds the whole total
  bool resume_short = false;          // a 148 reply under 28 bytes
  int32_t upload_size_delta = 0;      // added to the size an upload start reports
  bool upload_count_past_data = false;// a piece whose count exceeds its data
  bool prefix_count_past_data = false;// request 169: a count past the reply's data
};

// Firmware and maintenance requests as the simulator saw them.
struct BlockStart {
  int32_t index = 0;
  uint32_t word = 0;
  uint32_t argument = 0;
  std::string name;
};
struct FirmwareState {
  uint32_t hard_id = 0x5EC0AB17;        // request 114
  uint32_t check_status = 0;            // what request 199 answers (0, 3205 or another status)
  std::vector<uint8_t> checked_header;  // the 32 bytes request 199 carried
  std::map<uint16_t, uint16_t> start_arguments;  // download code -> start argument of its last start
  std::vector<BlockStart> blocks;       // request 198 block starts, in order
  std::vector<uint16_t> requests;       // 137, 221, 224, 225, 226 in order
  std::vector<uint32_t> run_values;     // request 137: its two values
  uint32_t new_baud = 0;                // request 226
};

class FileStore {
 public:
  // Stores are named by the download code that fills them.
  void Put(uint16_t store, const std::string &name, std::vector<uint8_t> bytes);
  std::optional<std::vector<uint8_t>> Get(uint16_t store, const std::string &name) const;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> List(uint16_t store) const;
  void Remove(uint16_t store, const std::string &name);

  void SetProposal(TransferProposal p);
  TransferProposal Proposal() const;
  void SetFaults(TransferFaults f);
  TransferFaults &FaultsLocked() { return faults_; }  // caller holds Mutex()
  std::mutex &Mutex() const { return mu_; }
  void SetPieceMax(uint32_t bytes);
  uint32_t PieceMax() const;
  FirmwareState MaintenanceState() const;
  uint32_t NewBaud() const;  // the rate the last request 226 named, 0 before any
  FirmwareState &MaintenanceLocked() { return maintenance_; }  // caller holds Mutex()
  void ClearStore(uint16_t store);

 private:
  mutable std::mutex mu_;
  std::map<std::pair<uint16_t, std::string>, std::vector<uint8_t>> files_;
  TransferProposal proposal_;
  TransferFaults faults_;
  uint32_t piece_max_ = 1000;
  FirmwareState maintenance_;
};

// Which store a code reads or lists, 0 for none.
uint16_t StoreOfUpload(uint16_t code);
uint16_t StoreOfListing(uint16_t code);
bool IsDownloadCode(uint16_t code);

class TransferDesk {
 public:
  TransferDesk(FileStore &store, bool windowed) : store_(store), windowed_(windowed) {}
  bool Serves(uint16_t code) const;
  CommandReply Handle(const CommandRequest &req);
  CommandReply ResumeState();

 private:
  CommandReply Start(const CommandRequest &req);
  CommandReply Chunk(const CommandRequest &req);
  CommandReply UploadStart(const CommandRequest &req);
  CommandReply UploadRead(const CommandRequest &req);
  CommandReply Enumerate(const CommandRequest &req);
  CommandReply RamDownload(const CommandRequest &req);
  CommandReply StoreRequest(const CommandRequest &req);
  bool TakeLoss(uint16_t n);  // true once for each injected lost chunk number

  FileStore &store_;
  const bool windowed_;  // a stream link: the window applies (a serial line acknowledges every chunk)

  struct Download {
    bool active = false;
    uint16_t code = 0;
    uint32_t total = 0;
    std::string name;
    std::vector<uint8_t> data;
    uint16_t last = 0;      // last chunk taken (0: none yet)
    uint32_t window = 1;
    bool broken = false;    // a chunk went missing: discard until last + 1
    uint16_t stream = 0;    // request 138: the download's stream value
    bool answer_all = false;
  } down_;
  struct Upload {
    bool active = false;
    std::vector<uint8_t> data;
    size_t at = 0;
  } up_;
  struct Listing {
    uint16_t store = 0;
    size_t index = 0;
  } list_;
};

}  // namespace qmcsim
