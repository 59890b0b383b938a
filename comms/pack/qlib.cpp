/*
 * Reads, builds and inspects the library files (QLB for program text, PLB for program sections)
 * and QPC program files. A library is a header holding the magic, the body length at offset 4 and
 * the hash at offset 8, followed by the body. It is padded with zeros to whole kQsecureBlock
 * blocks, each enciphered with Qsecure. Qlib_Build and Qlib_BuildPlc make that form through
 * Qlib_Compose; Qlib_Read, Qlib_TypeOfBytes and Qlib_GlobalDefineBytes undo it.
 */
#include "pack/qlib.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "base/errors.h"
#include "base/file_bytes.h"
#include "base/trace.h"
#include "pack/byte_transforms.h"
#include "pack/hashes.h"
#include "pack/qsecure.h"

namespace quelvo {
namespace {

constexpr char kQlbMagic[4] = {'Q', 'L', 'B', 0};
constexpr char kPlbMagic[4] = {'P', 'L', 'B', 0};
constexpr char kQpcMagic[4] = {'Q', 'P', 'C', 0};

constexpr uint8_t kPlbRecordMark = 17;
constexpr uint8_t kPlbLabelRecord = 28;
constexpr uint8_t kLabelNumbered = 11;
constexpr uint8_t kLabelNamed = 50;

int32_t NotBlocks(uint64_t size) {
  return Trace_Fail(err::kQlbFile, "library file", nullptr, "%llu bytes, not whole %u-byte blocks",
                    static_cast<unsigned long long>(size), unsigned(kQsecureBlock));
}

int32_t NoLibraryMagic() { return Trace_Fail(err::kQlbFile, "library file", nullptr, "no QLB or PLB magic"); }

// Only whole blocks are deciphered; every caller has already checked that the size is a multiple
// of the block.
void DecipherAll(uint8_t *p, size_t size) {
  for (size_t i = 0; i + kQsecureBlock <= size; i += kQsecureBlock) Qsecure_DecryptBlock(p + i);
}

// Appends to a zero-terminated text that may never exceed cap - 1 characters.
class BoundedText {
 public:
  // Keeps len_ <= cap_ - 1, so room never underflows and the text always ends in a zero. With cap
  // 8, at most 7 characters are kept and longer appends are cut; a cap of 0 writes nothing.
  BoundedText(char *out, size_t cap) : out_(out), cap_(cap) {
    if (cap_) out_[0] = '\0';
  }
  void Append(const char *s, size_t n) {
    if (!cap_) return;
    size_t room = cap_ - 1 - len_;
    if (n > room) n = room;
    std::memcpy(out_ + len_, s, n);
    len_ += n;
    out_[len_] = '\0';
  }

 private:
  char *out_;
  size_t cap_;
  size_t len_ = 0;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Copies each line whose first word after leading blanks is "global" in any ASCII case, followed
// by a space or tab, from that word through the line's LF. OR-ing 0x20 lowers the letters for the
// compare.
void QlbGlobals(const char *body, size_t length, BoundedText *out) {
  size_t start = 0;
  while (start < length) {
    const char *lf = static_cast<const char *>(std::memchr(body + start, '\n', length - start));
    size_t end = lf ? size_t(lf - body) : length;
    size_t b = start;
    while (b < end && IsSpace(body[b])) ++b;
    size_t word = b;
    while (word < end && body[word] != ' ' && body[word] != '\t') ++word;
    static const char kGlobal[] = "global";
    bool match = word < end && word - b == 6;
    for (size_t i = 0; match && i < 6; ++i)
      match = (body[b + i] | 0x20) == kGlobal[i];
    if (match) out->Append(body + b, (lf ? end + 1 : end) - b);
    start = end + 1;
  }
}

// Walks records made of mark byte 17, a kind byte and a 16-bit length counted from the record's
// start. The walk stops at any other byte, at a zero length that would never advance, or at a
// length past the body. Label records (kind 28) give "LBL L<n>" with n signed from offset 12, or
// "LBL @<name>" with the name from offset 12 to its zero.
void PlbGlobals(const uint8_t *body, size_t length, BoundedText *out) {
  size_t at = 0;
  while (length - at >= 4 && body[at] == kPlbRecordMark) {
    const uint8_t *rec = body + at;
    size_t rec_len = GetLe16(rec + 2);
    if (rec_len == 0 || rec_len > length - at) break;
    if (rec[1] == kPlbLabelRecord) {
      // Each length check comes before the bytes it guards: the kind at 9, the number at 12..15,
      // and the name's zero inside the record.
      if (rec_len < 10) break;
      char line[64];
      if (rec[9] == kLabelNumbered) {
        if (rec_len < 16) break;
        int n = std::snprintf(line, sizeof line, "LBL L%d\r\n", int32_t(GetLe32(rec + 12)));
        out->Append(line, size_t(n));
      } else if (rec[9] == kLabelNamed) {
        if (rec_len < 13) break;
        const void *zero = std::memchr(rec + 12, 0, rec_len - 12);
        if (!zero) break;
        size_t name_len = size_t(static_cast<const uint8_t *>(zero) - (rec + 12));
        out->Append("LBL @", 5);
        out->Append(reinterpret_cast<const char *>(rec + 12), name_len);
        out->Append("\r\n", 2);
      }
    }
    at += rec_len;
  }
}

}  // namespace

// Rewrites BASIC text in place and returns its new length. CR and leading blanks go, runs of
// blanks outside quotes shrink to their first, and a ' outside quotes cuts the line; an unclosed
// quote ends at LF. For example, "  A  =  1 ' c" + CR LF becomes "A = 1 " + LF.
size_t Text_Normalise(char *text, size_t length) {
  bool after_blank = true, in_quote = false, in_comment = false;
  size_t r = 0, w = 0;
  for (; r < length && text[r] != '\0'; ++r) {
    char c = text[r];
    if (c == '\r') continue;
    if (c == '\n') {
      text[w++] = c;
      after_blank = true, in_quote = false, in_comment = false;
      continue;
    }
    if (in_comment) continue;
    if (c == '"') {
      text[w++] = c;
      if (in_quote) after_blank = true;
      in_quote = !in_quote;
      continue;
    }
    if (in_quote) {
      text[w++] = c;
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (!after_blank) {
        text[w++] = c;
        after_blank = true;
      }
      continue;
    }
    after_blank = false;
    if (c == '\'') {
      in_comment = true;
      continue;
    }
    text[w++] = c;
  }
  // The zero is written only when the text shrank, so it never lands past the buffer.
  if (w < r) text[w] = '\0';
  return w;
}

// The header is deciphered in a copy: its first Qsecure block, then its bytes from 32 by reflect
// decoding. The section starts after the header plus the four lengths at 36..48 (for example, 100,
// 0, 20 and 0 put it 120 bytes on) and runs for the length at 52. It is copied out, decoded and
// hashed.
int32_t Qpc_ReadBytes(const uint8_t *file, size_t size, ByteVec *outSection, uint32_t *outHash) {
  if (size < kQpcMinSize)
    return Trace_Fail(err::kFileLength, "program file", nullptr, "%zu bytes, fewer than its %u-byte header", size,
                      unsigned(kQpcMinSize));
  uint8_t head[kQpcMinSize];
  std::memcpy(head, file, kQpcMinSize);
  Qsecure_DecryptBlock(head);
  Bytes_ReflectDecode(head + 32, kQpcMinSize - 32);
  if (!HasMagic(head, kQpcMagic)) return Trace_Fail(err::kFile, "program file", nullptr, "no QPC magic");
  if (GetLe16(head + 26) == 0) return Trace_Fail(err::kProgramHeader, "program file", nullptr, "a header of version 0");
  // 64-bit sum: five 32-bit lengths may not wrap past the file's end.
  uint64_t start = kQpcMinSize;
  for (int i = 0; i < 4; ++i) start += GetLe32(head + 36 + 4 * i);
  uint64_t length = GetLe32(head + 52);
  if (start + length > size)
    return Trace_Fail(err::kFile, "program file", nullptr, "its section ends at %llu, beyond its %zu bytes",
                      static_cast<unsigned long long>(start + length), size);
  try {
    outSection->assign(file + start, file + start + length);
  } catch (const std::bad_alloc &) {
    return Trace_Errno(err::kOs, "new", nullptr, ENOMEM);
  }
  Bytes_ReflectDecode(outSection->data(), outSection->size());
  if (outHash) *outHash = Str_Hash5(outSection->data(), outSection->size());
  return err::kOk;
}

int32_t Qpc_Read(const char *plcPath, ByteVec *outBody, uint32_t *outLength, uint32_t *outHash) {
  if (!plcPath || !outBody) return err::kArgument;
  const TraceScope about(plcPath);
  ByteVec file;
  int32_t rc = File_ReadAll(plcPath, &file);
  if (rc) return rc;
  rc = Qpc_ReadBytes(file.data(), file.size(), outBody, outHash);
  if (rc) return rc;
  // The length leaves out the zero appended after it.
  if (outLength) *outLength = uint32_t(outBody->size());
  try {
    outBody->push_back(0);
  } catch (const std::bad_alloc &) {
    return Trace_Errno(err::kOs, "new", plcPath, ENOMEM);
  }
  return err::kOk;
}

// Deciphers in place, so a failed magic check leaves the buffer deciphered.
int32_t Qlib_Decode(ByteVec *file) {
  if (file->empty() || file->size() % kQsecureBlock) return NotBlocks(file->size());
  DecipherAll(file->data(), file->size());
  if (!HasMagic(file->data(), kQlbMagic) && !HasMagic(file->data(), kPlbMagic)) return NoLibraryMagic();
  return err::kOk;
}

int32_t Qlib_Read(const char *libPath, ByteVec *outBody, uint32_t *outLength, uint32_t *outHash) {
  if (!libPath || !outBody) return err::kArgument;
  const TraceScope about(libPath);
  ByteVec file;
  int32_t rc = File_ReadAll(libPath, &file);
  if (rc) return rc;
  rc = Qlib_Decode(&file);
  if (rc) return rc;
  // The length counts everything after the header, block padding included, not the body length
  // stored at offset 4.
  if (outHash) *outHash = GetLe32(file.data() + 8);
  if (outLength) *outLength = uint32_t(file.size() - kQlibHeader);
  file.erase(file.begin(), file.begin() + kQlibHeader);
  file.push_back(0);
  *outBody = std::move(file);
  return err::kOk;
}

int32_t Qlib_TypeOfBytes(const uint8_t *first32, uint64_t fileSize, uint32_t *outBodyLength,
                         uint32_t *outHash, int32_t *outType) {
  // Only the first block is read, so the size bounds come from the fileSize passed in; the type is
  // 2 for QLB and 3 for PLB.
  if (fileSize < kQsecureBlock || fileSize % kQsecureBlock || fileSize > UINT32_MAX) return NotBlocks(fileSize);
  uint8_t block[kQsecureBlock];
  std::memcpy(block, first32, kQsecureBlock);
  Qsecure_DecryptBlock(block);
  int32_t type;
  if (HasMagic(block, kQlbMagic))
    type = 2;
  else if (HasMagic(block, kPlbMagic))
    type = 3;
  else
    return NoLibraryMagic();
  if (outBodyLength) *outBodyLength = uint32_t(fileSize - kQlibHeader);
  if (outHash) *outHash = GetLe32(block + 8);
  if (outType) *outType = type;
  return err::kOk;
}

int32_t Qlib_FileType(const char *libPath, uint32_t *outBodyLength, uint32_t *outHash, int32_t *outType) {
  if (!libPath) return err::kArgument;
  const TraceScope about(libPath);
  uint64_t size = 0;
  int32_t rc = File_Size(libPath, &size);
  if (rc) return rc;
  std::unique_ptr<FILE, int (*)(FILE *)> f(std::fopen(libPath, "rb"), &std::fclose);
  if (!f) return Trace_Errno(err::kFileNotExist, "open", libPath, errno);
  uint8_t block[kQsecureBlock];
  if (std::fread(block, 1, sizeof block, f.get()) != sizeof block)
    return Trace_Fail(err::kOs, "read", libPath, "fewer than %u bytes", unsigned(kQsecureBlock));
  return Qlib_TypeOfBytes(block, size, outBodyLength, outHash, outType);
}

// The file is kQlibHeader + bodyLength rounded up to whole blocks and zero-filled, so any bytes
// between length and bodyLength, and the padding, are zeros before enciphering.
ByteVec Qlib_Compose(const char magic[4], const uint8_t *body, size_t length, uint32_t hash,
                     size_t bodyLength) {
  ByteVec file(RoundUp(kQlibHeader + bodyLength, kQsecureBlock), 0);
  std::memcpy(file.data(), magic, 4);
  PutLe32(file.data() + 4, uint32_t(bodyLength));
  PutLe32(file.data() + 8, hash);
  if (length) std::memcpy(file.data() + kQlibHeader, body, length);
  for (size_t i = 0; i < file.size(); i += kQsecureBlock) Qsecure_EncryptBlock(file.data() + i);
  return file;
}

namespace {

int32_t WriteLibrary(const char *libPath, const char magic[4], const uint8_t *body, size_t length, uint32_t hash,
                     size_t bodyLength) {
  ByteVec file;
  try {
    file = Qlib_Compose(magic, body, length, hash, bodyLength);
  } catch (const std::bad_alloc &) {
    return Trace_Errno(err::kOs, "new", libPath, ENOMEM);
  }
  return File_WriteAll(libPath, file.data(), file.size());
}

}  // namespace

int32_t Qlib_Build(const char *basPath, const char *libPath) {
  if (!basPath || !libPath) return err::kArgument;
  ByteVec text;
  int32_t rc = File_ReadAll(basPath, &text);
  if (rc) return rc;
  // Both the stored body and its hash are the normalised text, without the zero Text_Normalise may
  // write after it.
  size_t n = Text_Normalise(reinterpret_cast<char *>(text.data()), text.size());
  return WriteLibrary(libPath, kQlbMagic, text.data(), n,
                      Program_TextHash(reinterpret_cast<const char *>(text.data()), n), n);
}

int32_t Qlib_BuildPlc(const char *plcPath, const char *libPath) {
  if (!plcPath || !libPath) return err::kArgument;
  ByteVec section;
  uint32_t length = 0, hash = 0;
  int32_t rc = Qpc_Read(plcPath, &section, &length, &hash);
  if (rc) return rc;
  // A bodyLength of length + 1 keeps a zero after the section inside the stored body.
  return WriteLibrary(libPath, kPlbMagic, section.data(), length, hash, size_t(length) + 1);
}

int32_t Qlib_GlobalDefineBytes(const uint8_t *file, size_t size, char *outText, size_t outSize) {
  if (!outText) return err::kArgument;
  // Works on a deciphered copy, so the caller's bytes stay unchanged.
  if (size < kQlibHeader || size % kQsecureBlock) return NotBlocks(size);
  ByteVec plain;
  try {
    plain.assign(file, file + size);
  } catch (const std::bad_alloc &) {
    return Trace_Errno(err::kOs, "new", nullptr, ENOMEM);
  }
  DecipherAll(plain.data(), plain.size());
  size_t body_len = GetLe32(plain.data() + 4);
  // A stored body length that runs past the file's end is cut to the bytes that follow the header.
  if (body_len > size - kQlibHeader) body_len = size - kQlibHeader;
  const uint8_t *body = plain.data() + kQlibHeader;
  BoundedText out(outText, outSize);
  if (HasMagic(plain.data(), kQlbMagic)) {
    const void *zero = std::memchr(body, 0, body_len);
    // QLB text is scanned only up to its first zero.
    if (zero) body_len = size_t(static_cast<const uint8_t *>(zero) - body);
    QlbGlobals(reinterpret_cast<const char *>(body), body_len, &out);
  } else if (HasMagic(plain.data(), kPlbMagic)) {
    PlbGlobals(body, body_len, &out);
  } else {
    return NoLibraryMagic();
  }
  return err::kOk;
}

int32_t Qlib_GlobalDefine(const char *libPath, char *outText, size_t outSize) {
  if (!outText) return err::kArgument;
  if (!libPath) return err::kArgument;
  const TraceScope about(libPath);
  ByteVec file;
  int32_t rc = File_ReadAll(libPath, &file);
  if (rc) return rc;
  return Qlib_GlobalDefineBytes(file.data(), file.size(), outText, outSize);
}

}  // namespace quelvo
