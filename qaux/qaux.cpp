#include "qaux.h"

#include <cstring>
#include <new>
#include <vector>


namespace {

// TABLE entries per request: 192 data bytes, what every kind of link carries.
constexpr uint32_t kTableChunk = 48;
constexpr uint16_t kFloatWidth = 32;
constexpr uint32_t kMaxIndex = 0x7FFFFFFF;

// A failed call leaves no stale or partial text behind; a successful one is
// always terminated (the text was given at most size - 1 bytes).
int32_t TextResult(int32_t rc, char *reply, uint32_t size) {
  if (reply && size) reply[rc == QMC_ERR_OK ? size - 1 : 0] = '\0';
  return rc;
}

// Nothing is thrown across the C boundary: an allocation failure is 20006.
template <typename Fn>
int32_t Guarded(Fn &&fn) noexcept {
  try {
    return fn();
  } catch (const std::bad_alloc &) {
    return QMC_ERR_OS;
  }
}

int32_t Execute(QMC_HANDLE handle, const char *command, char *reply, uint32_t size) {
  if (!command || (size && !reply)) return TextResult(QMC_ERR_ARGUMENT, reply, size);
  const int32_t rc = QMC_Execute(handle, command, QAUX_EXECUTE_TIMEOUT_MS, reply, size ? size - 1 : 0);
  return TextResult(rc, reply, size);
}

int32_t DirectCommand(QMC_HANDLE handle, const char *command, char *reply, uint32_t size) {
  if (!command || (size && !reply)) return TextResult(QMC_ERR_ARGUMENT, reply, size);
  int32_t rc;
  if (size == 1) {
    // Room for the terminator only: just an empty reply fits (a size of 0
    // would have quelvo drop the reply unread).
    char probe[1] = {1};
    rc = QMC_DirectCommand(handle, command, probe, 1);
    if (rc == QMC_ERR_OK && probe[0] != '\0') rc = QMC_ERR_REPLY_LENGTH;
  } else {
    rc = QMC_DirectCommand(handle, command, reply, size ? size - 1 : 0);
  }
  return TextResult(rc, reply, size);
}

int32_t GetTable(QMC_HANDLE handle, uint32_t start, uint32_t count, float *values) {
  if (count == 0) return QMC_ERR_OK;
  if (!values || count > QAUX_TABLE_MAX || start > kMaxIndex || count - 1 > kMaxIndex - start)
    return QMC_ERR_ARGUMENT;
  std::vector<float> read(count);
  for (uint32_t done = 0; done < count;) {
    const uint32_t n = count - done < kTableChunk ? count - done : kTableChunk;
    const int32_t rc = QMC_RegisterRead(handle, "TABLE", kFloatWidth, static_cast<int32_t>(start + done),
                                        static_cast<uint16_t>(n), read.data() + done);
    if (rc != QMC_ERR_OK) return rc;
    done += n;
  }
  std::memcpy(values, read.data(), count * sizeof(float));  // bits as read, NaNs included
  return QMC_ERR_OK;
}

}  // namespace

extern "C" {

QAUX_API int32_t QAux_Execute(QMC_HANDLE handle, const char *command, char *reply, uint32_t replySize) {
  return Guarded([&] { return Execute(handle, command, reply, replySize); });
}

QAUX_API int32_t QAux_DirectCommand(QMC_HANDLE handle, const char *command, char *reply, uint32_t replySize) {
  return Guarded([&] { return DirectCommand(handle, command, reply, replySize); });
}

QAUX_API int32_t QAux_Direct_GetTable(QMC_HANDLE handle, uint32_t start, uint32_t count, float *values) {
  return Guarded([&] { return GetTable(handle, start, count, values); });
}

QAUX_API int32_t QAux_Close(QMC_HANDLE handle) {
  return Guarded([&] { return QMC_Close(handle); });
}

}  // extern "C"
