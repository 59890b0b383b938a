/*
 * Reads a regular file whole into a vector and reports the first fault as a FileFault with its
 * errno, so each caller picks its own code. Also sizes a file, tracing any failure as a missing
 * file.
 */
#include "base/file_bytes.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "base/errors.h"
#include "base/trace.h"

namespace quelvo {

FileRead File_ReadBytes(const char *path, std::vector<uint8_t> *out, uint64_t max_size) {
  out->clear();
  std::unique_ptr<std::FILE, int (*)(std::FILE *)> f(std::fopen(path, "rb"), &std::fclose);
  if (!f) return {FileFault::kOpen, errno};
  struct stat st;
  if (::fstat(fileno(f.get()), &st) != 0) return {FileFault::kOpen, errno};
  // Only a regular file has a size worth reading up to, so anything else is refused before any
  // memory is taken.
  if (!S_ISREG(st.st_mode)) return {FileFault::kNotRegular, 0};
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size > max_size) return {FileFault::kTooLarge, 0};
  try {
    out->assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc &) {
    return {FileFault::kMemory, ENOMEM};
  }
  // An empty file skips fread. A short count means a read error (ferror, so errno holds the cause)
  // or a file that shrank after fstat; in that second case error stays 0.
  if (!out->empty() && std::fread(out->data(), 1, out->size(), f.get()) != out->size()) {
    const int error = std::ferror(f.get()) ? errno : 0;
    out->clear();
    return {FileFault::kRead, error};
  }
  return {};
}

int32_t File_Size(const std::string &path, uint64_t *out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Trace_Errno(err::kFileNotExist, "stat", path.c_str(), errno);
  if (!S_ISREG(st.st_mode)) return Trace_Fail(err::kFileNotExist, "stat", path.c_str(), "not a regular file");
  *out = uint64_t(st.st_size);
  return err::kOk;
}

}  // namespace quelvo
