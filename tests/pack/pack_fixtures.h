// Files the packaging tests build by hand: a scratch folder, plain files,
// QPC program files and binary projects, laid out field by field from the
// file formats so that a test never borrows the code it checks. Only the
// cipher is the library's own (it has its own oracle test).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bytes.h"
#include "pack/byte_transforms.h"
#include "pack/qsecure.h"

namespace packtest {

using testsupport::Bytes;
using testsupport::Le16;
using testsupport::Le32;

// A scratch folder removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/qpack_XXXXXX";
    path_ = mkdtemp(tmpl) ? tmpl : "";
  }
  ~TempDir() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  std::string Path(const std::string &name = "") const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string &path, const Bytes &b) {
  FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  if (!b.empty()) {
    ASSERT_EQ(std::fwrite(b.data(), 1, b.size(), f), b.size());
  }
  std::fclose(f);
}

inline void WriteText(const std::string &path, const std::string &text) {
  WriteBytes(path, Bytes(text.begin(), text.end()));
}

inline Bytes ReadBytes(const std::string &path) {
  Bytes b;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return b;
  int c;
  while ((c = std::fgetc(f)) != EOF) b.push_back(uint8_t(c));
  std::fclose(f);
  return b;
}

inline bool Exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

inline void Append(Bytes &b, const std::string &s) { testsupport::Append(b, s.data(), s.size()); }
inline void Zeros(Bytes &b, size_t n) { b.insert(b.end(), n, 0); }

inline void EncipherAll(Bytes &b) {
  for (size_t i = 0; i + 32 <= b.size(); i += 32) quelvo::Qsecure_EncryptBlock(b.data() + i);
}
inline void DecipherAll(Bytes &b) {
  for (size_t i = 0; i + 32 <= b.size(); i += 32) quelvo::Qsecure_DecryptBlock(b.data() + i);
}

// A QPC program file: 68-byte header (magic, u16 at 26, four section
// lengths at 36, program length at 52), the four sections, the program.
// Block 0 enciphered, everything from offset 32 reflected.
inline Bytes MakeQpc(const std::vector<std::string> &sections, const std::string &program,
                     uint16_t at26 = 1, const char *magic = "QPC") {
  Bytes b;
  Append(b, magic);
  b.push_back(0);
  Zeros(b, 22);
  Le16(b, at26);
  Zeros(b, 8);
  for (size_t i = 0; i < 4; ++i) Le32(b, uint32_t(i < sections.size() ? sections[i].size() : 0));
  Le32(b, uint32_t(program.size()));
  Zeros(b, 12);
  for (size_t i = 0; i < 4 && i < sections.size(); ++i) Append(b, sections[i]);
  Append(b, program);
  quelvo::Qsecure_EncryptBlock(b.data());
  quelvo::Bytes_ReflectEncode(b.data() + 32, b.size() - 32);
  return b;
}

// A project header as the format lays it out (count, packing value; the
// time stamp left zero) and its entries.
inline Bytes ProjectHeader(uint16_t count, uint32_t pic_pack = 0) {
  Bytes b;
  Append(b, "QPJ");
  b.push_back(0);
  Append(b, "1.0");
  b.push_back(0);
  Zeros(b, 4);
  Le16(b, count);
  Zeros(b, 14);
  Le32(b, pic_pack);
  Zeros(b, 32);
  return b;
}

inline void AddEntry(Bytes &image, const std::string &name, uint8_t type, uint8_t autorun = 0) {
  Bytes e(26, 0);
  std::memcpy(e.data(), name.data(), name.size() < 26 ? name.size() : 26);
  image.insert(image.end(), e.begin(), e.end());
  image.push_back(type);
  image.push_back(autorun);
  Zeros(image, 8);
}

inline uint32_t At32(const uint8_t *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t At16(const uint8_t *p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace packtest
