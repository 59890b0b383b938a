#include "base/file_bytes.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

namespace quelvo {

FileRead File_ReadBytes(const char *path, std::vector<uint8_t> *out, uint64_t max_size) {
  out->clear();
  std::unique_ptr<std::FILE, int (*)(std::FILE *)> f(std::fopen(path, "rb"), &std::fclose);
  if (!f) return {FileFault::kOpen, errno};
  struct stat st;
  if (::fstat(fileno(f.get()), &st) != 0) return {FileFault::kOpen, errno};
  if (!S_ISREG(st.st_mode)) return {FileFault::kNotRegular, 0};
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size > max_size) return {FileFault::kTooLarge, 0};
  try {
    out->assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc &) {
    return {FileFault::kMemory, ENOMEM};
  }
  if (!out->empty() && std::fread(out->data(), 1, out->size(), f.get()) != out->size()) {
    const int error = std::ferror(f.get()) ? errno : 0;
    out->clear();
    return {FileFault::kRead, error};
  }
  return {};
}

}  // namespace quelvo
