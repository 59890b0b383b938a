/*
 * quelvo: motion controller communication library.
 *
 * Every export returns an int32_t error code (0 = success) unless its comment
 * says otherwise; the library's own codes are named QMC_ERR_... below. When
 * the library's start-up failed (a QUELVO_CIPHER_KEY that is not a key), every
 * export that returns a code returns that failure, and those that return a
 * count or a value give 0 (or their neutral value). Handles are opaque; 0 is
 * never a valid handle. Outputs are written only when the call succeeds.
 * Nothing is thrown across this boundary.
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

/* Link kinds (QMC_Open's kind, QMC_GetConnectType's result). */
#define QMC_CONN_COM 1   /* serial port, Modbus RTU */
#define QMC_CONN_ETH 2   /* Ethernet, Modbus TCP */
#define QMC_CONN_PCI 4   /* PCI or PCIe card */
#define QMC_CONN_LOCAL 5 /* real-time controller on this PC */

/* Receives the packets the controller pushes after QMC_SetAutoUpCallBack:
 * the handle, the packet's value, the data length and the data, followed by
 * a zero byte so that text can be read in place. Runs on the link's reader
 * thread; the data are valid only during the call. */
typedef void (*QMC_AutoUpCallBack)(QMC_HANDLE handle, int32_t value, int32_t length, uint8_t *data);

/*
 * Opening. Every open writes *handle only on success. After the link is up
 * it reads the controller's system capability record (a failure there closes the
 * link and is returned), switches cyclic upload off and asks for the
 * extended capability record (whose failure does not fail the open).
 * Connect texts by kind:
 *   COM    "COM<n>", blanks allowed before n; serial port n (1 to 1024) is
 *          the tty named by the environment variable QUELVO_COM<n>, else
 *          /dev/ttyS<n-1>.
 *   ETH    "a.b.c.d" or "a.b.c.d:port" (port 502 when none is given).
 *   PCI    "PCI<n>" (n from 1, PCI cards first, then PCIe cards) or
 *          "PCIE<n>" (the n-th PCIe card); 20028 when there is no such card.
 *   LOCAL  "LOCAL<n>" (n from 1; "LOCAL", "LOCAL0" and any other text mean
 *          the first); stored as "LOCAL<n>".
 * Errors: 20002 null pointer or malformed text, 20005 table full,
 * 20007 serial port absent, busy or refusing the serial defaults,
 * 20008 Ethernet connection failed, 20021 capability reply too short,
 * 20026/20028 device not present, 3402 the controller did not answer.
 */
QMC_API int32_t QMC_Open(int32_t kind, const char *connect, QMC_HANDLE *handle);
/* As QMC_Open with timeout_ms (>= 0, else 20002) as the link's reply
 * time-out from the start. */
QMC_API int32_t QMC_FastOpen(int32_t kind, const char *connect, int32_t timeout_ms, QMC_HANDLE *handle);
/* Serial port `port` ("COM" and the number right-aligned in four places). */
QMC_API int32_t QMC_OpenCom(int32_t port, QMC_HANDLE *handle);
/* As QMC_OpenCom with a reply time-out: probes a port. */
QMC_API int32_t QMC_PeakCom(int32_t port, int32_t timeout_ms, QMC_HANDLE *handle);
/* Probes ports first..last (300 ms each) and opens the first that answers;
 * 20007 when none does (also when first > last). `reserved` is ignored. */
QMC_API int32_t QMC_SearchAndOpenCom(uint32_t first, uint32_t last, uint32_t *found_port, int32_t reserved,
                                     QMC_HANDLE *handle);
QMC_API int32_t QMC_OpenEth(const char *connect, QMC_HANDLE *handle);
/* IPv4 address in network byte order, port 502. */
QMC_API int32_t QMC_OpenEth2(uint32_t address, QMC_HANDLE *handle);
/* Card number counted from 0. */
QMC_API int32_t QMC_OpenPci(int32_t card, QMC_HANDLE *handle);
/* PCI plus PCIe cards present; local real-time controllers present (0 or 1). */
QMC_API int32_t QMC_GetMaxPciCards(void);
QMC_API int32_t QMC_GetMaxLocalRTes(void);

/*
 * Discovery: the UDP query "Get IPAddr" to port 502. The environment
 * variables QUELVO_DISCOVERY_PORT (1 to 65535) and QUELVO_DISCOVERY_BROADCAST
 * (dotted IPv4) replace the port and the broadcast address 255.255.255.255.
 * QMC_SearchEth broadcasts from every up IPv4 interface, waits wait_ms and
 * writes the addresses that answered, each followed by a blank, grouped by
 * interface; an interface's list that does not fit into `size` is left out.
 * 3206 null text, 20002 negative wait, -1 no socket.
 * QMC_SearchAndOpenEth sends the query to the address part of `address`
 * and, when that address answers within wait_ms, opens `address` as
 * QMC_OpenEth does; 20008 when it does not answer.
 */
QMC_API int32_t QMC_SearchEth(char *text, uint32_t size, int32_t wait_ms);
QMC_API int32_t QMC_SearchAndOpenEth(const char *address, uint32_t wait_ms, QMC_HANDLE *handle);

/* Closes the link (after telling the controller to stop pushing when a
 * callback is installed). 20009 when the handle is not open; 20001 from the
 * thread that holds the link's command lock (QMC_Signal_BasicP without V)
 * or from a callback on its own link. */
QMC_API int32_t QMC_Close(QMC_HANDLE handle);

/* Reply time-out in ms (>= 0, else 20002) and the number of consecutive
 * time-outs that close the link (>= 0, 0 = never; 3 after open; 3402 each).
 * A link whose TCP connection breaks or whose serial line hangs up closes at
 * its next request instead: a request waiting at that moment gets 3402 at
 * once, a request made later 20010; the handle then gives 20009. */
QMC_API int32_t QMC_SetTimeOut(QMC_HANDLE handle, int32_t timeout_ms);
QMC_API int32_t QMC_GetTimeOut(QMC_HANDLE handle, int32_t *timeout_ms);
QMC_API int32_t QMC_SetTimeOutAutoClose(QMC_HANDLE handle, int32_t count);
QMC_API int32_t QMC_GetTimeOutAutoClose(QMC_HANDLE handle, int32_t *count);

/* Serial defaults for later opens (38400 baud, 8 data bits, parity 0 none,
 * 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 2 two; unit 254). Values
 * the port refuses make those opens fail with 20007. Always 0. */
QMC_API int32_t QMC_SetComDefaultBaud(int32_t baud, int32_t data_bits, int32_t parity, int32_t stop_bits);
/* Unit address (low byte; 0 means 254) for later serial opens. */
QMC_API int32_t QMC_SetComDefaultID(int32_t unit);
/* Unit address of an open link, at once (0 means 254). */
QMC_API int32_t QMC_SetComCurID(QMC_HANDLE handle, int32_t unit);

/* The controller's 60-byte system capability record (little-endian;
 * the i16 at offset 4 is the axis count). 20002 null record, 20021 reply
 * shorter than the record. */
QMC_API int32_t QMC_GetSysSpecification(QMC_HANDLE handle, uint8_t *record60);
/* The controller's state byte; polling it detects a dead link. */
QMC_API int32_t QMC_GetState(QMC_HANDLE handle, uint8_t *state);
/* The task that caused the last stop or pause. */
QMC_API int32_t QMC_GetStopPauseTaskid(QMC_HANDLE handle, uint8_t *task);

/* Queries that return their value (neutral values for a handle that is not
 * open: 0, 0xFF, null, 0.0). The text belongs to the library and stays
 * valid while the link's record exists. */
QMC_API uint8_t QMC_GetAxises(QMC_HANDLE handle);
QMC_API uint8_t QMC_GetConnectType(QMC_HANDLE handle);
QMC_API const char *QMC_GetConnectString(QMC_HANDLE handle);
QMC_API float QMC_GetProgress(QMC_HANDLE handle);

/* Installs (or, with null, removes) the receiver of pushed packets; the
 * controller is told to start or stop pushing first, and the callback is
 * changed only when it agreed. */
QMC_API int32_t QMC_SetAutoUpCallBack(QMC_HANDLE handle, QMC_AutoUpCallBack callback);

/*
 * The local real-time controller's manager: a Unix-domain stream socket at
 * $QUELVO_KINERT_SOCKET, else $XDG_RUNTIME_DIR/quelvo/kinert.sock, else
 * /run/quelvo/kinert.sock, served by a process of the same user (or root).
 * The library sends the command as a little-endian i32 and returns the
 * manager's little-endian i32 answer; 20033 when no manager answers within
 * 5 s. The handle is not used.
 */
QMC_API int32_t QMC_LocalRTManage(QMC_HANDLE handle, int32_t command);
QMC_API int32_t QMC_GetLocalRTState(QMC_HANDLE handle);

/* "major.minor.patch.0" of this library into text (at least 16 bytes). */
QMC_API int32_t QMC_GetDllVersion(char *text);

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

/*
 * The library's own result codes. Any other non-zero result is a status the
 * controller reported, passed on unchanged (see QMC_GetErrcodeDescription).
 */
#define QMC_ERR_OK 0
#define QMC_ERR_UNKNOWN 20001 /* send on a gone port or socket; a callback calling its own link */
#define QMC_ERR_ARGUMENT 20002 /* a null, empty, negative, too long or out-of-range argument */
#define QMC_ERR_COMMAND_TIMEOUT 20003 /* command text not accepted or not finished within the time-out */
#define QMC_ERR_TOO_MANY 20005 /* connection table full, or all four cycle-upload channels in use */
#define QMC_ERR_OS 20006 /* a system object (thread, socket, memory, file) cannot be created */
#define QMC_ERR_COM 20007 /* a serial port cannot be opened or its number is out of range */
#define QMC_ERR_ETH 20008 /* the Ethernet connection cannot be made */
#define QMC_ERR_HANDLE 20009 /* the handle is not an open connection */
#define QMC_ERR_SEND 20010 /* a send failed (the link closes) */
#define QMC_ERR_FILE 20011 /* a file's content or header is not what its format requires */
#define QMC_ERR_FILE_LENGTH 20012 /* a file's or package's length does not add up */
#define QMC_ERR_FILE_NAME_TOO_LONG 20013 /* a file name longer than 1024 characters */
#define QMC_ERR_FILE_NOT_EXIST 20014 /* a file cannot be opened for reading */
#define QMC_ERR_QLB_FILE 20015 /* a library file is malformed */
#define QMC_ERR_PROGRAM_HEADER 20016 /* a program file with a bad header */
#define QMC_ERR_FIRMWARE_SHORT 20018 /* a firmware file shorter than its header or stated length */
#define QMC_ERR_FIRMWARE_MISMATCH 20020 /* a firmware package that does not fit the controller */
#define QMC_ERR_NOT_SUPPORTED 20021 /* the system capability reply is too short */
#define QMC_ERR_DEVICE_SILENT 20022 /* the local device does not answer its first call */
#define QMC_ERR_DEVICE_CALL 20023 /* a device call failed, or the operation is not available there */
#define QMC_ERR_DEVICE_OPEN 20024 /* a device file cannot be opened */
#define QMC_ERR_DEVICE_ENUM 20025 /* the device class cannot be listed */
#define QMC_ERR_DEVICE_INTERFACE 20026 /* the requested device interface does not exist */
#define QMC_ERR_DEVICE_PATH 20027 /* a device path unreadable, or a packet size outside 16 to 4096 */
#define QMC_ERR_CARD_NUMBER 20028 /* a card number beyond the cards present */
#define QMC_ERR_CARD_INDEX 20029 /* the card reports a negative card index */
#define QMC_ERR_BUFFER_TOO_SMALL 20030 /* the caller's buffer is too small for the data */
#define QMC_ERR_CONTROLLER_LOCKED 20031 /* the controller is locked (controller status) */
#define QMC_ERR_NO_LOCAL_WINDOW 20033 /* the local real-time controller's manager is not present */
#define QMC_ERR_NEED_LOCAL_LINK 20034 /* the operation needs a link to the local real-time controller */
#define QMC_ERR_PACKET_TOO_LONG 20035 /* the data of one request exceed what the link carries */
#define QMC_ERR_CALLBACKS_SET 20036 /* callback channels are already set up on this connection */
#define QMC_ERR_TOO_MANY_ITEMS 20037 /* a cycle-upload item list names more than 32 items */
#define QMC_ERR_ITEM_COUNT 20038 /* the controller accepted another number of cycle-upload items */
#define QMC_ERR_NO_SUCH_ITEM 20039 /* the named item is not in the channel's list */
#define QMC_ERR_REPLY_LENGTH 20100 /* reply data longer than allowed or shorter than the request implies */
#define QMC_ERR_WORD_TOO_LONG 3201 /* a word or number in parsed text is too long */
#define QMC_ERR_TEXT_END 3202 /* the parsed text ended */
#define QMC_ERR_BAD_CHAR 3203 /* a character that cannot start the expected word or number */
#define QMC_ERR_CONTROLLER_STATE 3204 /* the controller's state does not allow it (controller status) */
#define QMC_ERR_CONTROLLER_NOT_SUPPORT 3205 /* the operation is not supported */
#define QMC_ERR_NULL_ARGUMENT 3206 /* a null text to a parser or search routine */
#define QMC_ERR_BAD_HEX_KEY 3212 /* a key text that is not 64 hexadecimal digits */
#define QMC_ERR_MODBUS_BUILD 3401 /* a Modbus request that cannot be built (too long, unit 0) */
#define QMC_ERR_MODBUS_TIMEOUT 3402 /* no reply within the handle's time-out */
#define QMC_ERR_MODBUS_MALFORMED 3403 /* a reply that is malformed or answers another request */
#define QMC_ERR_MODBUS_UNIT_OR_CRC 3404 /* a reply from another unit, or a bad CRC */
#define QMC_ERR_MODBUS_OVERFLOW 3405 /* a received frame longer than the receive buffer */
#define QMC_ERR_MODBUS_FUNCTION 3407 /* a reply with another function code */
#define QMC_ERR_MODBUS_EXCEPTION 3420 /* plus n: a Modbus exception reply with exception code n */
#define QMC_ERR_IMAGE_NOT_PACKED 5028 /* screen or image data not in run-length form */
#define QMC_ERR_IMAGE_DEPTH 5029 /* an image depth the reader cannot fill */

/* The size, zero byte included, that one text output of the controller can
 * reach: a caller's buffer of this size holds the reply text of one request. */
#define QMC_TEXT_OUT_MAX 2048

/* The fixed English text of an error code, or null when the code has none
 * (most of the library's own codes have none). The text lives as long as the
 * library; do not free or change it. Any thread, no handle, no lock; it
 * answers after a failed start-up too. */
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
 * beyond; one frame holds 2033 on an Ethernet link and 2037 on a serial
 * link, longer texts give 3401 there) is executed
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
