/*
 * Accept checks a downloaded archive with the library's reader, copies its files out under
 * sanitised names and optionally writes them to the store folder. Only then does it swap them in
 * as the current project under the lock. Run and the getters use the same mutex and return copies
 * of the state.
 */
#include "archive_store.h"

#include <cstdio>

#include "pack/archive.h"
#include "pack/project.h"

namespace qmcsim {

std::string SanitiseName(const std::string &name) {
  std::string out;
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up pass through, so non-ASCII UTF-8 characters survive, while '/', '\\',
    // control bytes and other punctuation become '_'.
    bool plain = c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                 c == '.' || c == '-' || c == '_' || c == ' ';
    out += plain ? ch : '_';
  }
  // An empty name, or one starting with '.', gets a leading '_': ".." becomes "_..".
  if (out.empty() || out[0] == '.') out.insert(out.begin(), '_');
  return out;
}

ArchiveStore::ArchiveStore(std::string folder) : folder_(std::move(folder)) {}

uint32_t ArchiveStore::Accept(uint16_t code, const std::vector<uint8_t> &archive) {
  // 100 and 102 carry the transformed form only.
  if (code != 110 && quelvo::Qar_CheckHeader(archive.data(), archive.size())) return kStatusBadArchive;
  quelvo::QarContents c;
  if (quelvo::Qar_Read(archive.data(), archive.size(), &c) != 0) return kStatusBadArchive;
  std::vector<StoredFile> files;
  for (const quelvo::QarFileView &f : c.files) {
    StoredFile s;
    s.name = SanitiseName(f.name);
    s.type = f.type;
    s.autorun = f.autorun;
    s.body.assign(c.Body(f), c.Body(f) + f.stored);
    files.push_back(std::move(s));
  }
  // Files are written before the lock is taken and before the project is replaced. A failed write
  // therefore returns kStatusBadArchive with the previous project, files and running list
  // untouched, although files already written stay on disk.
  for (const StoredFile &s : files) {
    if (folder_.empty()) continue;
    FILE *out = std::fopen((folder_ + "/" + s.name).c_str(), "wb");
    if (!out) return kStatusBadArchive;
    bool ok = std::fwrite(s.body.data(), 1, s.body.size(), out) == s.body.size();
    if (std::fclose(out) != 0 || !ok) return kStatusBadArchive;
  }
  std::lock_guard<std::mutex> lock(mu_);
  // The image length comes from the entry count in the image's own header, not from the archive
  // size.
  const size_t image_size = quelvo::Qpj_ImageSize(quelvo::Qpj_Count(c.Image()));
  image_.assign(c.Image(), c.Image() + image_size);
  files_ = std::move(files);
  running_.clear();
  last_code_ = code;
  // Only a 102 download starts programs, running every file whose autorun is not 0xFF; 100 and 110
  // leave the running list empty.
  if (code == 102) {
    for (const StoredFile &s : files_)
      if (s.autorun != 0xFF) running_.push_back(s.name);
  }
  return 0;
}

uint32_t ArchiveStore::Run(const std::string &name) {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::string> run;
  for (const StoredFile &s : files_)
    if (name.empty() ? s.autorun != 0xFF : s.name == SanitiseName(name)) run.push_back(s.name);
  // When nothing matches, the running list stays as it was.
  if (run.empty()) return kStatusNoProgram;
  running_ = run;
  return 0;
}

std::vector<uint8_t> ArchiveStore::ProjectImage() const {
  std::lock_guard<std::mutex> lock(mu_);
  return image_;
}

std::vector<StoredFile> ArchiveStore::Files() const {
  std::lock_guard<std::mutex> lock(mu_);
  return files_;
}

std::vector<std::string> ArchiveStore::Running() const {
  std::lock_guard<std::mutex> lock(mu_);
  return running_;
}

uint16_t ArchiveStore::LastCode() const {
  std::lock_guard<std::mutex> lock(mu_);
  return last_code_;
}

}  // namespace qmcsim
