// Controller library files (QLB from program text, PLB from a QPC program
// file), the reading of QPC program files, program text normalisation and
// the extraction of a library's global definitions.
//
// Qlib file, plain form (every 32-byte block then enciphered):
//   0 magic "QLB\0" or "PLB\0" | 4 u32 body length B | 8 u32 body hash | 12 u32 0
//   16 body (B bytes) | zeros up to 16 + B rounded up to 32
// QPC file (".plc", at least 68 bytes): block 0 enciphered, bytes 32.. reflected;
//   0 "QPC\0" | 26 u16 non-zero | 36 4 x u32 section lengths | 52 u32 program length P
//   68 + the four lengths: the program section.
//
// The *Bytes forms take the file's bytes in memory; the path forms read the
// file and call them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "pack/pack_files.h"

namespace quelvo {

constexpr size_t kQlibHeader = 16;
constexpr size_t kQpcMinSize = 68;

// Normalises program text in place: CRs, leading blanks, runs of blanks and
// tabs (down to their first character), blanks after a closing quote and
// comments from an apostrophe outside quotes to the line end go. Stops at
// length or a zero byte; returns the new length and writes a zero after the
// text when it got shorter.
size_t Text_Normalise(char *text, size_t length);

// The program section of a QPC file held in memory (deciphered and decoded
// here, on a copy). 20012 under 68 bytes, 20011 bad magic or a section past
// the end, 20016 when the u16 at offset 26 is 0.
int32_t Qpc_ReadBytes(const uint8_t *file, size_t size, ByteVec *outSection, uint32_t *outHash);
// The same from a file (20014 missing, 20006 short read). outBody gets the
// section and a terminating zero (not counted in outLength).
int32_t Qpc_Read(const char *plcPath, ByteVec *outBody, uint32_t *outLength, uint32_t *outHash);

// Deciphers a library file in place and checks it: 20015 when its size is
// not a non-zero multiple of 32 or the magic is neither QLB nor PLB.
int32_t Qlib_Decode(ByteVec *file);
// The deciphered body of a library file (file size - 16 bytes, padding
// included) with a terminating zero not counted in outLength, and the
// header's hash. 20014, 20006, 20015.
int32_t Qlib_Read(const char *libPath, ByteVec *outBody, uint32_t *outLength, uint32_t *outHash);
// From the first 32 bytes only: 2 for QLB, 3 for PLB; body length = file size
// - 16. Any output may be null. 20014, 20006 (fewer than 32 bytes readable),
// 20015.
int32_t Qlib_TypeOfBytes(const uint8_t *first32, uint64_t fileSize, uint32_t *outBodyLength,
                         uint32_t *outHash, int32_t *outType);
int32_t Qlib_FileType(const char *libPath, uint32_t *outBodyLength, uint32_t *outHash, int32_t *outType);

// Writes a QLB library from a ".bas" file, or a PLB one from a ".plc" file.
int32_t Qlib_Build(const char *basPath, const char *libPath);
int32_t Qlib_BuildPlc(const char *plcPath, const char *libPath);
// The enciphered library file for a plain body (QLB or PLB magic).
ByteVec Qlib_Compose(const char magic[4], const uint8_t *body, size_t length, uint32_t hash,
                     size_t bodyLength);

// The global definitions of a library: QLB, every line whose first word is
// "global" (any case), without its leading white space, with its LF; PLB,
// one "LBL L<n>\r\n" or "LBL @<name>\r\n" per label record. The result is cut
// to outSize - 1 characters and always zero-terminated within outSize.
// 20002 null outText; 20015 wrong size or magic.
int32_t Qlib_GlobalDefineBytes(const uint8_t *file, size_t size, char *outText, size_t outSize);
int32_t Qlib_GlobalDefine(const char *libPath, char *outText, size_t outSize);

}  // namespace quelvo
