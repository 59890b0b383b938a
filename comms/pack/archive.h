// QAR program archives: a 32-byte QarHeader, the project image with every
// entry's stored length and hash filled in, and the processed bodies one
// after another, the whole enciphered in 32-byte blocks (cipher flag 1,
// padded to a multiple of 32) or passed through the reflect transform (0).
//
// QarHeader: 0 "QAR\0" | 4 u32 archive size | 8 u8 cipher flag | 9 u8 password
//   flag | 10 u16 version 1 | 12 u32 caller's value | 16 MD5 of the upper-cased
//   password (16 zero bytes without one)
// Then: 32 QpjHeader (its u32 at 24 zero) | 96 entries | 96 + 36 x count bodies.
// A body is the processed data, a zero byte and padding up to its stored length.
//
// The builder works in memory; writing the result to a file or handing it to
// the bulk transfer engine is the caller's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pack/pack_files.h"

namespace quelvo {

constexpr size_t kQarHeader = 32;
constexpr uint16_t kQarVersion = 1;

// Builds an archive from an image in memory and the folder of its files. A
// file that is missing (20014), does not fit its type (20011) or is a library
// under 17 bytes (20015) is found before any file is read; a reader's error
// ends the build. Nothing is returned on failure.
int32_t Qar_BuildEx(const uint8_t *projectImage, const char *folder, ByteVec *outArchive,
                    const char *password, uint8_t cipherFlag, uint32_t value);
// The same from a binary project file (20014, 20006, 20011, 20012).
int32_t Qar_Build(const char *projectPath, ByteVec *outArchive, const char *password, uint8_t cipherFlag,
                  uint32_t value);
// Enciphered archive written to archivePath (20014 when it cannot be
// created, 20006 when written short). No file is created when the build fails.
int32_t Qar_WriteFile(const char *projectPath, const char *archivePath, const char *password, uint32_t value);
int32_t Qar_WriteFileEx(const uint8_t *projectImage, const char *folder, const char *archivePath,
                        const char *password, uint32_t value);

// True when the buffer holds at least 32 bytes and its first block deciphers
// to the QAR magic (an enciphered archive).
bool Qar_CheckHeader(const uint8_t *archive, size_t length);
// Turns an enciphered archive of size bytes into the transformed form in
// place, over size rounded up to 32 (the buffer, capacity bytes long, must
// hold that). 20011 under 32 bytes or without the magic after deciphering,
// 20002 when the rounded size does not fit the buffer.
int32_t Qar_PrepareDown(uint8_t *archive, size_t size, size_t capacity);

// An archive read back.
struct QarFileView {
  std::string name;
  uint8_t type = 0, autorun = 0;
  uint32_t stored = 0, hash = 0;
  size_t offset = 0;  // of the body in QarContents::plain
};
struct QarContents {
  ByteVec plain;  // the whole archive deciphered or transformed back
  uint8_t cipherFlag = 0, passwordFlag = 0;
  uint16_t version = 0;
  uint32_t size = 0, value = 0;
  uint8_t digest[16] = {};
  std::vector<QarFileView> files;
  const uint8_t *Image() const { return plain.data() + kQarHeader; }
  const uint8_t *Body(const QarFileView &f) const { return plain.data() + f.offset; }
};
// Decodes either form, walks the entries and checks that the header size,
// the stored lengths and the body hashes agree with the bytes: 20011 for any
// disagreement, 20012 for a wrong file count.
int32_t Qar_Read(const uint8_t *archive, size_t size, QarContents *out);

}  // namespace quelvo
