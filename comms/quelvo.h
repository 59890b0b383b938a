/*
 * quelvo: motion controller communication library.
 *
 * Every export returns an int32_t error code (0 = success) unless its comment
 * says otherwise. Handles are opaque; 0 is never a valid handle. Outputs are
 * written only when the call succeeds. Nothing is thrown across this boundary.
 *
 * Threads: callbacks registered with the library run on the link's reader
 * thread. See each callback's comment for what it may call.
 */
#ifndef QUELVO_H
#define QUELVO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define QMC_API __attribute__((visibility("default")))
#else
#define QMC_API
#endif

/* Opaque connection handle: a token, never dereferenced by the caller. */
typedef struct QmcConnection *QMC_HANDLE;

/* ---- Connection ---------------------------------------------------------- */

/* ---- Link signalling ----------------------------------------------------- */

/*
 * The link's command lock, held around a job of several requests that must
 * not interleave with other callers' jobs (a command text and its reply
 * pieces). P waits without a time limit; pair every P with one V on the same
 * thread of work. Both work on a link that has closed meanwhile, as long as
 * the handle came from this library and its record was not reclaimed (else
 * 20009). When requests inside the job timed out often enough to close the
 * link, the close happens at V.
 *
 * Callbacks (the auto-upload callback) run on the link's reader thread. A
 * callback must not make requests, take the command lock or close the link
 * on the handle it was called for: the reply could only be delivered by the
 * thread that is running the callback. Such calls return 20001 at once
 * instead of hanging. Calls on other handles are allowed.
 */
QMC_API int32_t QMC_Signal_BasicP(QMC_HANDLE handle);
QMC_API int32_t QMC_Signal_BasicV(QMC_HANDLE handle);

/* ---- Errors -------------------------------------------------------------- */

/* The fixed English text of an error code, or null when the code has none
 * (most of the library's own codes have none). The text lives as long as the
 * library; do not free or change it. Any thread, no handle, no lock. */
QMC_API const char *QMC_GetErrcodeDescription(int32_t code);

/* ---- Command text -------------------------------------------------------- */

/* ---- Registers and Modbus ------------------------------------------------ */

/* ---- Cycle upload -------------------------------------------------------- */

/* ---- Files, archives, HMI ------------------------------------------------ */

/* Encode or decode an HMI file held in memory, in place (the coding is its
 * own inverse; the two names mark the writing and the reading side).
 * 20002 when buffer is null and length is not 0. */
QMC_API int32_t QMC_HmiFileEncode(uint8_t *buffer, uint32_t length);
QMC_API int32_t QMC_HmiFileDecode(uint8_t *buffer, uint32_t length);

/* ---- Text helpers -------------------------------------------------------- */

#ifdef __cplusplus
}
#endif

#endif /* QUELVO_H */
