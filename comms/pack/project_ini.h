// The text form of a project (".qpj", an INI file), read with the rules of
// private-profile files: section and key names compared without regard to
// ASCII case, the first matching section and the first matching key in it,
// names and values trimmed of blanks, one pair of enclosing quotes ('...' or
// "...") stripped from a value, lines starting with ';' ignored, CR LF or LF
// line ends, a UTF-8 byte-order mark before the first line skipped. A
// missing file, section or key gives the default.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quelvo {

class ProjectIni {
 public:
  // Replaces the path by a copy (null empties it); the file is read on the
  // first lookup after.
  void SetPath(const char *path);
  // Takes the file's text directly (as if read from the path).
  void SetText(const char *text, size_t length);

  // A new zero-terminated buffer that the caller frees with free(): the
  // value, or a copy of def (empty when def is null) when section or key is
  // null or the value is missing. Null only when memory fails.
  char *GetText(const char *section, const char *key, const char *def) const;
  std::string GetString(const char *section, const char *key, const char *def) const;

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
  };
  void Load() const;
  void Parse(const char *text, size_t length) const;
  const std::string *Find(const char *section, const char *key) const;

  std::string path_;
  mutable bool loaded_ = false;
  mutable std::vector<Section> sections_;
};

// The decimal at the start of a value as the C library reads it (leading
// blanks, a sign, digits; 0 when there are none), held to the 32-bit range.
int32_t Ini_Decimal(const std::string &value);

}  // namespace quelvo
