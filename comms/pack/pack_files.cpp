/*
 * Reads and writes whole files and turns names listed in a project into paths on this system.
 * Pack_LocalName is the common step: a name that is not valid UTF-8 is converted from GB18030
 * through iconv, and each '\' becomes '/'. Pack_NameStaysInFolder checks that decoded form, so the
 * check sees the name as Pack_ResolvePath will open it. Pack_ResolvePath tries the exact path
 * first, then rebuilds it one component at a time, folding ASCII case through directory listings.
 */
#include "pack/pack_files.h"

#include <dirent.h>
#include <iconv.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "base/errors.h"
#include "base/file_bytes.h"
#include "base/trace.h"

namespace quelvo {
namespace {

// Lets early returns close the file; File_WriteAll releases it before closing so that it can check
// what fclose returns.
struct FileCloser {
  void operator()(FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

const char *LastSeparator(const char *path) {
  const char *last = nullptr;
  for (const char *p = path; *p; ++p)
    if (IsSeparator(*p)) last = p;
  return last;
}

bool Exists(const std::string &path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// GB18030 to UTF-8; the bytes unchanged when they are not GB18030 either.
std::string FromGb18030(const char *name) {
  std::string in(name);
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  // Room for four output bytes for each input byte, plus slack.
  std::string out(in.size() * 4 + 4, '\0');
  char *src = &in[0];
  size_t src_left = in.size();
  char *dst = &out[0];
  size_t dst_left = out.size();
  size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  // An invalid or cut-off sequence leaves the original bytes, so a name that is in neither
  // encoding passes through unchanged.
  if (r == size_t(-1) || src_left != 0) return in;
  out.resize(out.size() - dst_left);
  return out;
}

// The entry of dir whose name equals want without regard to ASCII case.
bool FindFolded(const std::string &dir, const std::string &want, std::string *found) {
  // An empty folder means the current one, as Path_FolderWithSeparator gives it; the first match
  // in readdir's order wins.
  DIR *d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool ok = false;
  while (struct dirent *e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, want.c_str()) == 0) {
      *found = e->d_name;
      ok = true;
      break;
    }
  }
  ::closedir(d);
  return ok;
}

}  // namespace

int32_t File_ReadAll(const std::string &path, ByteVec *out) {
  const FileRead r = File_ReadBytes(path.c_str(), out);
  const char *p = path.c_str();
  // kRead falls through: a nonzero errno is reported as it is, and none means the file gave fewer
  // bytes than its size.
  switch (r.fault) {
    case FileFault::kNone: return err::kOk;
    case FileFault::kOpen: return Trace_Errno(err::kFileNotExist, "open", p, r.error);
    case FileFault::kNotRegular:
    case FileFault::kTooLarge: return Trace_Fail(err::kFileNotExist, "open", p, "not a regular file");
    case FileFault::kMemory: return Trace_Errno(err::kOs, "new", p, r.error);
    case FileFault::kRead: break;
  }
  if (r.error) return Trace_Errno(err::kOs, "read", p, r.error);
  return Trace_Fail(err::kOs, "read", p, "fewer bytes than its size");
}

int32_t File_WriteAll(const std::string &path, const uint8_t *data, size_t size) {
  FilePtr f(std::fopen(path.c_str(), "wb"));
  if (!f) return Trace_Errno(err::kFileNotExist, "create", path.c_str(), errno);
  // A zero size skips fwrite, so null data with size 0 still creates an empty file.
  if (size && std::fwrite(data, 1, size, f.get()) != size) return Trace_Errno(err::kOs, "write", path.c_str(), errno);
  // Released first so the deleter cannot close it a second time; a failing close can mean buffered
  // bytes never reached the file.
  if (std::fclose(f.release()) != 0) return Trace_Errno(err::kOs, "close", path.c_str(), errno);
  return err::kOk;
}

void Path_Split(const char *path, std::string *outFolder) {
  outFolder->clear();
  if (!path) return;
  const char *last = LastSeparator(path);
  // "a\\b/c.txt" gives "a\\b/", keeping the separator.
  if (last) outFolder->assign(path, size_t(last - path) + 1);
}

int32_t Path_FileName(const char *path, std::string *outName) {
  if (!path || !*path) return err::kArgument;
  const char *last = LastSeparator(path);
  outName->assign(last ? last + 1 : path);
  return err::kOk;
}

std::string Path_FolderWithSeparator(const char *folder) {
  std::string f = folder ? folder : "";
  if (!f.empty() && !IsSeparator(f.back())) f += '/';
  return f;
}

bool Text_IsUtf8(const char *text, size_t length) {
  const auto *p = reinterpret_cast<const uint8_t *>(text);
  size_t i = 0;
  while (i < length) {
    uint8_t c = p[i];
    size_t more;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // The lead byte needs `more` bytes after it; a two-byte lead as the last byte has length - i
    // == 1 == more and is refused.
    if (length - i <= more) return false;
    for (size_t k = 1; k <= more; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Refuses overlong forms, values past U+10FFFF and surrogates: C0 80 decodes to 0 with more =
    // 1, below 0x80.
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}

std::string Pack_LocalName(const char *name) {
  std::string rel = name ? name : "";
  if (!Text_IsUtf8(rel.data(), rel.size())) rel = FromGb18030(rel.c_str());
  for (char &c : rel)
    if (c == '\\') c = '/';
  return rel;
}

bool Pack_NameStaysInFolder(const char *name) {
  // Judged as the name is opened: a GB18030 character whose second byte is
  // 0x5C is no separator, and either separator splits the decoded name.
  const std::string rel = Pack_LocalName(name);
  // Also catches a leading '\', which Pack_LocalName has already turned into '/'.
  if (!rel.empty() && rel[0] == '/') return false;
  for (size_t start = 0;;) {
    size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    // Only a component that is exactly ".." fails; "..a" and the empty components of "a//b" pass.
    if (rel.compare(start, end - start, "..") == 0) return false;
    if (end == rel.size()) return true;
    start = end + 1;
  }
}

std::string Pack_ResolvePath(const std::string &folder, const char *name) {
  const std::string rel = Pack_LocalName(name);
  std::string exact = folder + rel;
  // An empty name gives the folder itself.
  if (rel.empty() || Exists(exact)) return exact;

  // Walk the name one component at a time, taking the first entry that
  // matches without regard to case where the exact one is missing.
  std::string base = folder;
  size_t start = 0;
  // Using <= lets a name that ends in '/' take one last, empty component.
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    std::string part = rel.substr(start, end - start);
    bool last = end == rel.size();
    if (!part.empty()) {
      std::string found;
      // Only a component that is missing is folded, so a component that exists exactly is kept
      // even when another entry differs only in case.
      if (!Exists(base + part) && FindFolded(base, part, &found)) part = found;
      base += part;
    }
    if (last) break;
    base += '/';
    start = end + 1;
  }
  // When even the folded path is missing, the exact one is returned, so opening it fails as a
  // missing file.
  return Exists(base) ? base : exact;
}

}  // namespace quelvo
