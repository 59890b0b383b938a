/*
 * Holds a project INI file as a list of sections, each keeping its key-value pairs in file order.
 * SetPath only records the path and clears the list. The first lookup through Find calls Load,
 * which reads and parses the file once; the mutable fields let the const getters do this. SetText
 * parses at once.
 */
#include "pack/project_ini.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "pack/pack_files.h"

namespace quelvo {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The blank set has no newline because Parse has already split the lines.
std::string Trim(const char *b, const char *e) {
  while (b < e && IsBlank(*b)) ++b;
  while (e > b && IsBlank(e[-1])) --e;
  return std::string(b, e);
}

}  // namespace

void ProjectIni::SetPath(const char *path) {
  path_ = path ? path : "";
  loaded_ = false;
  sections_.clear();
}

void ProjectIni::SetText(const char *text, size_t length) {
  path_.clear();
  Parse(text, length);
}

void ProjectIni::Parse(const char *text, size_t length) const {
  sections_.clear();
  loaded_ = true;
  const char *p = text, *end = text + length;
  // Editors that save UTF-8 may put a byte-order mark first.
  if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) p += 3;
  Section *current = nullptr;
  while (p < end) {
    const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
    const char *line_end = nl ? nl : end;
    std::string line = Trim(p, line_end);
    p = nl ? nl + 1 : end;
    // The test comes after trimming, so indented ';' comments are skipped as well.
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // A header without ']' takes the rest of the line as its name: "[FileList" gives FileList.
      std::string name = close == std::string::npos ? line.substr(1) : line.substr(1, close - 1);
      sections_.push_back({Trim(name.data(), name.data() + name.size()), {}});
      current = &sections_.back();
      continue;
    }
    size_t eq = line.find('=');
    // Pairs before any section header, and lines without '=', are dropped.
    if (!current || eq == std::string::npos) continue;
    std::string key = Trim(line.data(), line.data() + eq);
    std::string value = Trim(line.data() + eq + 1, line.data() + line.size());
    // A pair is stripped only when the quotes match: "ab" gives ab, while "ab' or a lone quote
    // stays as it is.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    current->keys.emplace_back(std::move(key), std::move(value));
  }
}

void ProjectIni::Load() const {
  if (loaded_) return;
  ByteVec bytes;
  if (!path_.empty() && File_ReadAll(path_, &bytes) == 0)
    Parse(reinterpret_cast<const char *>(bytes.data()), bytes.size());
  // Set even when the file cannot be read, so a missing file is tried only once; lookups return
  // defaults until the next SetPath.
  loaded_ = true;
}

const std::string *ProjectIni::Find(const char *section, const char *key) const {
  Load();
  for (const Section &s : sections_) {
    if (::strcasecmp(s.name.c_str(), section) != 0) continue;
    for (const auto &kv : s.keys)
      if (::strcasecmp(kv.first.c_str(), key) == 0) return &kv.second;
    return nullptr;  // only the first section of a name counts
  }
  return nullptr;
}

char *ProjectIni::GetText(const char *section, const char *key, const char *def) const {
  const std::string *value = section && key ? Find(section, key) : nullptr;
  return ::strdup(value ? value->c_str() : def ? def : "");
}

std::string ProjectIni::GetString(const char *section, const char *key, const char *def) const {
  const std::string *value = section && key ? Find(section, key) : nullptr;
  return value ? *value : std::string(def ? def : "");
}

// "12abc" gives 12, "abc" gives 0, and "9999999999" gives INT32_MAX.
int32_t Ini_Decimal(const std::string &value) {
  errno = 0;
  long long v = std::strtoll(value.c_str(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

}  // namespace quelvo
