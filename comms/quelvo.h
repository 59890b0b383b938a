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

/* Opaque connection handle. */
typedef struct ConnRecord *QMC_HANDLE;

/* ---- Connection ---------------------------------------------------------- */

/* ---- Link signalling ----------------------------------------------------- */

/* ---- Errors -------------------------------------------------------------- */

/* ---- Command text -------------------------------------------------------- */

/* ---- Registers and Modbus ------------------------------------------------ */

/* ---- Cycle upload -------------------------------------------------------- */

/* ---- Files, archives, HMI ------------------------------------------------ */

/* ---- Text helpers -------------------------------------------------------- */

#ifdef __cplusplus
}
#endif

#endif /* QUELVO_H */
