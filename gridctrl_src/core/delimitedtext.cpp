#include "delimitedtext.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

bool AtRecordEnd(const std::string& t, size_t i) {
  return i >= t.size() || t[i] == '\n' || (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n');
}

// A quoted field starting at the quote at i: its text and the position
// after the closing quote, or false when the quote does not open one.
// lastQuote: the text's last quote, so an unclosed quote is seen at once.
bool ReadQuoted(const std::string& t, size_t i, char sep, size_t lastQuote, std::string* field, size_t* end) {
  if (i >= lastQuote) return false;
  std::string value;
  size_t j = i + 1;
  for (;;) {
    const size_t q = t.find('"', j);
    if (q == std::string::npos) return false;
    value.append(t, j, q - j);
    if (q + 1 < t.size() && t[q + 1] == '"') {
      value.push_back('"');
      j = q + 2;
      continue;
    }
    if (q + 1 < t.size() && t[q + 1] != sep && !AtRecordEnd(t, q + 1)) return false;
    *field = std::move(value);
    *end = q + 1;
    return true;
  }
}

}  // namespace

void ParseDelimitedText(const std::string& t, char sep,
                        const std::function<void(std::vector<std::string>& fields)>& onRecord) {
  const void* quote = memrchr(t.data(), '"', t.size());
  const size_t lastQuote = quote ? static_cast<size_t>(static_cast<const char*>(quote) - t.data()) : std::string::npos;
  const size_t n = t.size();
  // The strings of the record before are reused: most records have as many
  // fields as the one before, so a file is split without an allocation per
  // field.
  std::vector<std::string> fields;
  size_t count = 0;
  auto next = [&]() -> std::string& {
    if (count == fields.size()) fields.emplace_back();
    return fields[count++];
  };
  size_t i = 0;
  while (i < n) {
    // One field from i.
    std::string quoted;
    size_t end = 0;
    if (t[i] == '"' && ReadQuoted(t, i, sep, lastQuote, &quoted, &end)) {
      next() = std::move(quoted);
      i = end;
    } else {
      size_t j = i;
      for (;;) {
        while (j < n && t[j] != sep && t[j] != '\n' && t[j] != '\r') ++j;
        // A carriage return not followed by a line feed is part of the field.
        if (j < n && t[j] == '\r' && !AtRecordEnd(t, j)) {
          ++j;
          continue;
        }
        break;
      }
      next().assign(t, i, j - i);
      i = j;
    }
    if (i < n && t[i] == sep) {
      ++i;
      // A separator at the very end of the text has no field after it.
      if (i < n) continue;
    } else if (i < n) {
      i += t[i] == '\r' ? 2 : 1;
    }
    fields.resize(count);
    onRecord(fields);
    count = 0;
  }
}

void AppendDelimitedField(std::string* out, const std::string& field, char sep) {
  if (field.find_first_of(std::string{sep, '"', '\r', '\n'}) == std::string::npos) {
    out->append(field);
    return;
  }
  out->push_back('"');
  for (char c : field) {
    if (c == '"') out->push_back('"');
    out->push_back(c);
  }
  out->push_back('"');
}

bool IsValidUtf8(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    // Plain ASCII, the common case, eight bytes at a time.
    if (i + 8 <= n) {
      uint64_t eight;
      std::memcpy(&eight, p + i, sizeof eight);
      if (!(eight & 0x8080808080808080ull)) {
        i += 8;
        continue;
      }
    }
    const unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    unsigned min;
    unsigned cp;
    if ((c & 0xE0) == 0xC0) len = 2, min = 0x80, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) len = 3, min = 0x800, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) len = 4, min = 0x10000, cp = c & 0x07;
    else return false;
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::string DecodeTextFileBytes(const std::string& bytes) {
  if (IsValidUtf8(bytes)) return bytes;
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;
  std::string out;
  out.reserve(bytes.size() * 3 / 2 + 16);
  char buffer[4096];
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* o = buffer;
    size_t oLeft = sizeof buffer;
    const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buffer, static_cast<size_t>(o - buffer));
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // A byte that starts no character (or a sequence cut off at the end).
    out.append("\xEF\xBF\xBD");
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}
