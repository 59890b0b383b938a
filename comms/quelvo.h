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

/*
 * The controller's interpreter takes command lines as text. Execute, NoAck,
 * WaitDown and GetReceive hold the link's command lock for their whole run
 * (one text exchange per link at a time; a second caller waits); each single
 * request inside uses the link's time-out, and timeout_ms bounds the whole
 * exchange (20003 when it runs out). Texts are sent byte for byte; a text
 * that does not end with a line feed is followed by a zero byte, which
 * executes it; an empty text sends the zero byte alone.
 *
 * QMC_Execute: waits for the end of an earlier command, sends the text in
 * slices that fit the controller's free buffer space, collects the whole
 * reply text into reply and zero-terminates it when room is left (a reply
 * that fills the buffer exactly is not terminated). 20030 when the reply does
 * not fit: the text read so far stays in the buffer. reply may be null with
 * reply_size 0: the reply is read and dropped.
 * QMC_ExecuteNoAck: sends the text only; its reply text stays with the
 * controller for QMC_ExecuteGetReceive or the next QMC_Execute.
 * QMC_ExecuteWaitDown: waits until the pending command has finished,
 * dropping its reply text.
 * QMC_ExecuteGetReceive: the reply text ready now; length (required) gets
 * its length, finished (optional) 1 when the command has finished.
 * QMC_ExecuteGetRemainBuffSpace returns a count, not an error code: the free
 * bytes of the controller's command buffer, 0 when the request fails, 20009
 * for a bad handle (so a free space of exactly 20009 cannot be told apart).
 * QMC_DirectCommand: one request; the text (at most 2039 characters, 20002
 * beyond; an Ethernet frame holds 2033, longer texts give 3401) is executed
 * at once and its reply copied to reply and zero-terminated when
 * room is left; 20100 when the reply is longer than reply_size; reply_size
 * 0 takes no reply text. It does not take the command lock.
 */
QMC_API int32_t QMC_Execute(QMC_HANDLE handle, const char *command, uint32_t timeout_ms, char *reply,
                            uint32_t reply_size);
QMC_API int32_t QMC_ExecuteNoAck(QMC_HANDLE handle, const char *command, uint32_t timeout_ms);
QMC_API int32_t QMC_ExecuteWaitDown(QMC_HANDLE handle, uint32_t timeout_ms);
QMC_API int32_t QMC_ExecuteGetReceive(QMC_HANDLE handle, char *buffer, uint32_t size, uint32_t *length,
                                      uint8_t *finished);
QMC_API int32_t QMC_ExecuteGetRemainBuffSpace(QMC_HANDLE handle);
QMC_API int32_t QMC_DirectCommand(QMC_HANDLE handle, const char *command, char *reply, uint32_t reply_size);

/* ---- Registers and Modbus ------------------------------------------------ */

/*
 * Named register areas, read and written in bulk. Area names are exact and
 * case-sensitive:
 *   "D" 16 bits, "M" 1, "V" 16, "Z" 16, "S" 1, "X" 1 (read-only), "Y" 1,
 *   "C" and "T" 1, 16 or 32 as `width` asks (any other width: 20002),
 *   "VR" 32, "VR_INT" 32, "TABLE" 32 (floats), "DA" 32, "AD" 32 (read-only),
 *   "DT" 64 when `width` is 64, else 32.
 * For the other areas `width` is ignored. `data` holds the elements packed,
 * (width x count + 7) / 8 bytes, little-endian, 1-bit elements eight to a
 * byte with the first in bit 0. At most 192 data bytes on a serial link and
 * 992 on any other (else 20035). Unknown area, or a write to "X" or "AD":
 * 20002. A read reply of another length: 20100.
 */
QMC_API int32_t QMC_RegisterRead(QMC_HANDLE handle, const char *area, uint16_t width, int32_t first,
                                 uint16_t count, void *data);
QMC_API int32_t QMC_RegisterWrite(QMC_HANDLE handle, const char *area, uint16_t width, int32_t first,
                                  uint16_t count, const void *data);

/*
 * Standard Modbus access with the handle's time-out. Coils are packed eight
 * to a byte, the first coil in bit 0 of the first byte; a read clears the
 * unused high bits of the last byte. Registers are 16-bit values in host
 * order. The Long and IEEE forms move 32-bit values as raw words, two
 * registers each, the first register holding the low 16 bits (so `count`
 * values take 2 x count registers). A count of 0 sends nothing and returns 0.
 * Results: 0, 20009, or the Modbus link codes (3401 to 3407, 3420 + the
 * exception code of an exception reply).
 */
QMC_API int32_t QMC_Modbus_Set0x(QMC_HANDLE handle, uint16_t start, uint16_t count, const uint8_t *bits);
QMC_API int32_t QMC_Modbus_Get0x(QMC_HANDLE handle, uint16_t start, uint16_t count, uint8_t *bits);
QMC_API int32_t QMC_Modbus_Get4x(QMC_HANDLE handle, uint16_t start, uint16_t count, uint16_t *values);
QMC_API int32_t QMC_Modbus_Set4x(QMC_HANDLE handle, uint16_t start, uint16_t count, const uint16_t *values);
QMC_API int32_t QMC_Modbus_GetLong(QMC_HANDLE handle, uint16_t start, uint16_t count, int32_t *values);
QMC_API int32_t QMC_Modbus_GetIEEE(QMC_HANDLE handle, uint16_t start, uint16_t count, float *values);
QMC_API int32_t QMC_Modbus_SetLong(QMC_HANDLE handle, uint16_t start, uint16_t count, const int32_t *values);
QMC_API int32_t QMC_Modbus_SetIEEE(QMC_HANDLE handle, uint16_t start, uint16_t count, const float *values);

/* ---- Cycle upload -------------------------------------------------------- */

/*
 * Subscriptions to lists of controller values that the controller pushes,
 * unasked, as one block per period; reads of single elements are answered
 * from the latest block held in memory (no request, safe from any thread).
 * Four channels per link; a channel is named by the caller's number 0..255.
 *
 * items: names, each with an optional index, separated by commas or blanks,
 * e.g. "DPOS(0),DPOS(1) MPOS(0)"; names are matched without regard to case;
 * "_" at the end of a line continues the list on the next line. At most 32
 * items and 2025 characters. parameter goes to the controller unchanged (its
 * push period or mode).
 * Enable: 20005 when four other numbers are in use (an in-use number is
 * re-enabled with the new list); 20035 list too long; 20037 more than 32
 * items; 3201/3203 a malformed list; 20038 the controller accepted another
 * number of items; 20100 a reply that does not describe a block the link can
 * carry (the library then disables the channel again).
 * Disable: channel -1 disables every channel; returns the controller's status.
 * GetRecvTimes returns the channel's count of blocks received (not an error
 * code): 0 when no channel in use has the number, 20009 for a bad handle.
 * ForceOnce asks for one block now (-1: for every channel in use).
 * ReadBuff / ReadBuffInt: one element of an item (channel -1: the first
 * channel in use that has it); 20002 no such channel, 20039 no such item or
 * index. Until the first block arrives values read as 0. ReadBuffInt
 * truncates floating values toward zero and clamps them to the 32-bit range;
 * 64-bit integers give their low 32 bits.
 */
QMC_API int32_t QMC_CycleUpEnable(QMC_HANDLE handle, int32_t channel, int32_t parameter, const char *items);
QMC_API int32_t QMC_CycleUpDisable(QMC_HANDLE handle, int32_t channel);
QMC_API int32_t QMC_CycleUpGetRecvTimes(QMC_HANDLE handle, int32_t channel);
QMC_API int32_t QMC_CycleUpForceOnce(QMC_HANDLE handle, int32_t channel);
QMC_API int32_t QMC_CycleUpReadBuff(QMC_HANDLE handle, int32_t channel, const char *name, int32_t index,
                                    double *value);
QMC_API int32_t QMC_CycleUpReadBuffInt(QMC_HANDLE handle, int32_t channel, const char *name, int32_t index,
                                       int32_t *value);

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
