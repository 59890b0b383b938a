// A whole file read into memory, and a file's size. A read leaves it to
// each caller to turn a fault into its own error code and trace line: the
// same short read is a bad package to one and a system fault to another. A
// file that cannot be sized is a missing file to every caller.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace quelvo {

enum class FileFault {
  kNone,
  kOpen,        // could not be opened (errno says why)
  kNotRegular,  // a folder, device or pipe: no size to read up to
  kTooLarge,    // larger than the caller's limit
  kMemory,      // no room for its bytes
  kRead,        // a read failed (errno) or the file ended before its size
};

struct FileRead {
  FileFault fault = FileFault::kNone;
  int error = 0;  // errno of an open or read that failed, else 0
};

// Reads the regular file at path whole into *out (emptied on a fault).
FileRead File_ReadBytes(const char *path, std::vector<uint8_t> *out, uint64_t max_size = UINT64_MAX);

// Size of a regular file; 20014 (traced) when there is none at path.
int32_t File_Size(const std::string &path, uint64_t *out);

}  // namespace quelvo
