// Motion batches, named float arrays, global variables read through the
// interpreter, named locks and program breakpoints.
#pragma once
#include <cstddef>
#include <cstdint>

#include "link/conn_record.h"

namespace quelvo {

enum MotionBatchRequest : uint16_t {
  kReqMultiLine = 7,
  kReqArrayWrite = 146,
  kReqArrayRead = 147,
  kReqBreakAdd = 331,
  kReqBreakDel = 332,
  kReqBreakClear = 333,
};

constexpr size_t kNameMax = 15;         // lock, variable and array names
constexpr size_t kQueryMax = 64;        // a variable query's text, "?" and line feed included
constexpr uint32_t kQueryReplySize = 511;

// Names that become command text or packet names: an identifier of at most
// 15 characters; `indexed` also lets one "(digits)" follow it.
bool Batch_IsName(const char *name, bool indexed);
// A reply of the interpreter as one number in the C locale, blanks and line
// ends around it allowed; false for anything else.
bool Batch_ParseNumber(const char *text, float *out);

// Request 7. Axis numbers must fit a byte; lines and axes 1 to 255.
int32_t Batch_MultiLine(ConnRecord &rec, int32_t first, int32_t second, int32_t lines, int32_t axes,
                        const int32_t *axis_list, const float *values, int32_t *out);
// "Lock(name)" / "UnLock(name)" run as command text, waiting until the
// controller finished the line within the handle's time-out (20003).
int32_t Batch_Lock(ConnRecord &rec, const char *name, bool lock);
// "?name\n" or "?name(index)\n" as a direct command, the reply parsed.
int32_t Batch_GlobalGet(ConnRecord &rec, const char *name, const int32_t *index, float *value);
int32_t Batch_ArrayWrite(ConnRecord &rec, const char *name, int32_t first, int32_t count, const float *values);
int32_t Batch_ArrayRead(ConnRecord &rec, const char *name, int32_t first, int32_t count, float *values);
int32_t Batch_BreakAdd(ConnRecord &rec, const char *file, int32_t number, uint8_t value);
int32_t Batch_BreakDel(ConnRecord &rec, const char *file, int32_t number);

// The most data bytes one packet carries on this link, and the largest packet.
uint32_t Batch_DataLimit(ConnRecord &rec);
uint32_t Batch_PacketLimit(ConnRecord &rec);

}  // namespace quelvo
