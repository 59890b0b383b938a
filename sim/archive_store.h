// The simulated controller's program store: the project that the last
// archive download brought, its files, and which programs run.
//
// Archives arrive whole (the transfer front end collects the chunks) by
// request 110 (to flash: enciphered with the library's key, or in the
// transformed form), 100 (a fresh build) or 102 (into RAM, run at once);
// 100 and 102 carry the transformed form whatever the header's cipher flag
// says. Each is checked with the library's own archive reader: the reader
// has been checked against hand-built archives and the cipher against an
// independent implementation, so sharing them does not hide a misreading.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qmcsim {

constexpr uint32_t kStatusBadArchive = 2070;   // an archive that does not check out
constexpr uint32_t kStatusNoProgram = 2033;    // nothing of that name (or nothing to run)

struct StoredFile {
  std::string name;  // sanitised: a plain file name, never a path
  uint8_t type = 0, autorun = 0xFF;
  std::vector<uint8_t> body;  // as the archive stores it (stored length)
};

class ArchiveStore {
 public:
  // folder: where files are also written under their sanitised names;
  // empty keeps them in memory only.
  explicit ArchiveStore(std::string folder = "");

  // A complete archive of a download with command code 100, 102 or 110:
  // 0, or the status for the reply to the download's last chunk.
  uint32_t Accept(uint16_t code, const std::vector<uint8_t> &archive);
  // Request 103: run the stored program of that name, or (empty name) the
  // project's auto-run programs.
  uint32_t Run(const std::string &name);

  // The project image (header and entries) of the current project; empty
  // when none has arrived.
  std::vector<uint8_t> ProjectImage() const;
  std::vector<StoredFile> Files() const;
  std::vector<std::string> Running() const;
  uint16_t LastCode() const;

 private:
  const std::string folder_;
  mutable std::mutex mu_;
  std::vector<uint8_t> image_;
  std::vector<StoredFile> files_;
  std::vector<std::string> running_;
  uint16_t last_code_ = 0;
};

// A project's file name as a plain file name of this system: separators,
// control characters and other characters a shell or path would read
// specially become '_', and a name that would mean a folder gets a leading '_'.
std::string SanitiseName(const std::string &name);

}  // namespace qmcsim
