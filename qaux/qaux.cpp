/*
 * Each qaux entry point checks its arguments, forwards the call to quelvo and returns quelvo's
 * status. For Execute and DirectCommand the result passes through TextResult, so any failure
 * leaves the reply empty. The table read splits a request into TABLE register reads of at most
 * kTableChunk floats, each into a private buffer. The caller's array is written only after every
 * read has succeeded, so a failure part way through leaves it untouched.
 */
#include "qaux.h"

#include <cstring>
#include <vector>


namespace {

// TABLE entries per request: 192 data bytes, what every kind of link carries.
constexpr uint32_t kTableChunk = 48;
// Element width in bits given to QMC_RegisterRead: each TABLE entry is read as a 32-bit float.
constexpr uint16_t kFloatWidth = 32;
// Largest index the signed start argument of QMC_RegisterRead can carry; start + done is cast to
// int32_t.
constexpr uint32_t kMaxIndex = 0x7FFFFFFF;

// A failed call leaves no stale or partial text behind.
int32_t TextResult(int32_t rc, char *reply, uint32_t size) {
  if (rc != QMC_ERR_OK && reply && size) reply[0] = '\0';
  return rc;
}

}  // namespace

extern "C" {

QAUX_API int32_t QAux_Execute(QMC_HANDLE handle, const char *command, char *reply, uint32_t replySize) {
  // A zero replySize with a null reply is accepted, and TextResult then writes nothing.
  if (!command || (replySize && !reply)) return TextResult(QMC_ERR_ARGUMENT, reply, replySize);
  const int32_t rc = QMC_Execute(handle, command, QAUX_EXECUTE_TIMEOUT_MS, reply, replySize);
  return TextResult(rc, reply, replySize);
}

QAUX_API int32_t QAux_DirectCommand(QMC_HANDLE handle, const char *command, char *reply, uint32_t replySize) {
  if (!command || (replySize && !reply)) return TextResult(QMC_ERR_ARGUMENT, reply, replySize);
  const int32_t rc = QMC_DirectCommand(handle, command, reply, replySize);
  return TextResult(rc, reply, replySize);
}

QAUX_API int32_t QAux_Direct_GetTable(QMC_HANDLE handle, uint32_t start, uint32_t count, float *values) {
  if (count == 0) return QMC_ERR_OK;
  // Checking count - 1 > kMaxIndex - start keeps the last index within kMaxIndex without overflow:
  // start 0x7FFFFFF0 with count 32 gives 31 > 15 and is refused.
  if (!values || start > kMaxIndex || count - 1 > kMaxIndex - start) return QMC_ERR_ARGUMENT;
  std::vector<float> read(count);
  for (uint32_t done = 0; done < count;) {
    // n is the smaller of what is left and one chunk: a count of 100 is read as 48, 48, then 4.
    const uint32_t n = count - done < kTableChunk ? count - done : kTableChunk;
    const int32_t rc = QMC_RegisterRead(handle, "TABLE", kFloatWidth, static_cast<int32_t>(start + done),
                                        static_cast<uint16_t>(n), read.data() + done);
    if (rc != QMC_ERR_OK) return rc;
    done += n;
  }
  std::memcpy(values, read.data(), count * sizeof(float));  // bits as read, NaNs included
  return QMC_ERR_OK;
}

QAUX_API int32_t QAux_Close(QMC_HANDLE handle) { return QMC_Close(handle); }

}  // extern "C"
