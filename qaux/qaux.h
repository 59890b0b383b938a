/*
 * qaux: the auxiliary command library the Orvanta viewer uses beside quelvo.
 * It works on quelvo's connection handles, passed in unchanged.
 *
 * Every call returns 0 or an error code of quelvo. On failure a text reply
 * buffer is left empty (its first byte 0) and a value array is not written.
 * All calls block until the controller has answered or the link gave up.
 */
#ifndef QAUX_H
#define QAUX_H

#include <stdint.h>

#include "quelvo.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define QAUX_API __attribute__((visibility("default")))
#else
#define QAUX_API
#endif

/* Time-out in ms that QAux_Execute gives quelvo for the whole exchange
 * (each single request is further bounded by the handle's own time-out). */
#define QAUX_EXECUTE_TIMEOUT_MS 5000

/* Sends a command text through the command buffer and collects the whole
 * reply text, zero-terminated, in at most replySize bytes: the text itself
 * may use replySize - 1 of them (a longer reply gives 20030). */
QAUX_API int32_t QAux_Execute(QMC_HANDLE handle, const char *command, char *reply, uint32_t replySize);

/* The same for queries the controller answers at once (one request); the
 * text may use replySize - 1 bytes (a longer reply gives 20100). */
QAUX_API int32_t QAux_DirectCommand(QMC_HANDLE handle, const char *command, char *reply, uint32_t replySize);

/* The most TABLE entries one QAux_Direct_GetTable call reads (16 MiB of
 * values): a larger count cannot name TABLE memory, only an allocation. */
#define QAUX_TABLE_MAX 4194304u

/* Reads count entries of TABLE memory from index start as 32-bit floats.
 * Up to QAUX_TABLE_MAX entries are read, in as many requests as it takes;
 * the values are written only when every request succeeded. A larger count
 * or an index beyond 2^31 - 1 gives 20002, a failed allocation 20006. */
QAUX_API int32_t QAux_Direct_GetTable(QMC_HANDLE handle, uint32_t start, uint32_t count, float *values);

/* Closes the link; the handle is invalid afterwards. */
QAUX_API int32_t QAux_Close(QMC_HANDLE handle);

#ifdef __cplusplus
}
#endif

#endif /* QAUX_H */
