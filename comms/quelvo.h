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
 *
 * What a caller may and may not do, whatever the export:
 *  - A callback (the auto-upload callback, the remote display's event) must
 *    not throw: the library does not pass exceptions on, and one that leaves
 *    a callback ends the process (std::terminate).
 *  - A callback may end the process (exit). The library's unload then ends
 *    every other call under way as an unload always does, and does not wait
 *    for the call the callback runs in, which never returns. A callback must
 *    not unload the library (dlclose): its call would return into it.
 *  - A thread waiting in a call must not be cancelled (pthread_cancel): the
 *    cancellation cannot unwind through the library and ends the process.
 *    To end a wait, close the link from another thread (QMC_Close) or give
 *    the link a shorter time-out.
 *  - fork: a child is no party to the links of its parent. At the fork the
 *    child lets go of its copies of their descriptors, with no word to the
 *    controller and no effect on the parent, whose links go on. There a
 *    handle the parent opened is a closed one: every call on it returns
 *    20009 (QMC_Close too; queries give their neutral value). Calls the
 *    parent's other threads had under way hold nothing up (the child's exit
 *    does not wait for them). The child may open links of its own, but a
 *    serial port the parent holds stays locked to the parent: the child's
 *    open of it gets 20007 (busy), as any second open of a held port does.
 *    A child forked inside a callback may only exec or _exit.
 *
 * Loading: the library keeps a few dozen bytes of thread-local storage in
 * the initial-exec model, which the loader must find room for in the static
 * TLS block. Linked to a program, it always gets it. A dlopen into a process
 * whose static TLS space is used up (by other libraries loaded the same way)
 * fails, and dlerror() gives the loader's message; on glibc the tunable
 * glibc.rtld.optional_static_tls sets how much room there is.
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
#define QMC_ERR_TRANSFER_RESUME 213 /* a bulk transfer that could not be resumed after a lost chunk */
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
 * not fit: the text read so far is in the buffer. Any other failure leaves
 * the buffer as it was. reply may be null with reply_size 0: the reply is
 * read and dropped.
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

/* ---- Controller files and firmware ------------------------------------- */

/* Progress of a running transfer is QMC_GetProgress (0 when none runs). Name
 * buffers of the enumerations hold QMC_TEXT_OUT_MAX bytes; past the last
 * entry the name is empty. A lost chunk that cannot be resumed gives 213. */

/* Program file store: enumeration, check (exists 0 for an absent file, the
 * value left alone), delete, download, upload. The names of a check or a
 * delete (QMC_Check3File, QMC_Delete3File, QMC_DeleteFile) travel as the
 * request's data: at most 2044 bytes (else 20002), and no more than the
 * link carries in one request, 192 bytes on a serial link and 992 on others
 * (else 20035). */
QMC_API int32_t QMC_FindFirst3File(QMC_HANDLE handle, char *name, int32_t *value);
QMC_API int32_t QMC_FindNext3File(QMC_HANDLE handle, char *name, int32_t *value);
QMC_API int32_t QMC_GetCur3File(QMC_HANDLE handle, char *name, int32_t *value);
QMC_API int32_t QMC_Check3File(QMC_HANDLE handle, const char *name, uint8_t *exists, int32_t *value);
QMC_API int32_t QMC_RemoveAll3Files(QMC_HANDLE handle);
QMC_API int32_t QMC_Delete3File(QMC_HANDLE handle, const char *name);
QMC_API int32_t QMC_Down3File(QMC_HANDLE handle, const char *pc_path, const char *name);
QMC_API int32_t QMC_DownMem3File(QMC_HANDLE handle, const void *data, uint32_t length, const char *name);
QMC_API int32_t QMC_Up3File(QMC_HANDLE handle, const char *pc_path, const char *name);
QMC_API int32_t QMC_Up3FileToMem(QMC_HANDLE handle, void *buffer, uint32_t size, const char *name,
                                 uint32_t *out_length);

/* The store's RAM part: download under a run number (names of at most 127
 * characters, else 20013), run, free space, and the piecewise download of
 * begin, parts (text, or whole binary segments: `offsets` holds segments + 1
 * increasing positions in `data`) and end. */
QMC_API int32_t QMC_Down3FileRam(QMC_HANDLE handle, const char *pc_path, const char *name, int32_t run);
QMC_API int32_t QMC_DownMem3FileRam(QMC_HANDLE handle, const void *data, uint32_t length, const char *name,
                                    int32_t run);
QMC_API int32_t QMC_Run3FileRam(QMC_HANDLE handle, uint16_t first, uint16_t second);
QMC_API int32_t QMC_3FileRamGetRemainSpace(QMC_HANDLE handle, uint16_t selector, int32_t *space);
QMC_API int32_t QMC_3FileRamDownBegin(QMC_HANDLE handle, uint16_t stream, int32_t argument, const char *name,
                                      int32_t *value);
QMC_API int32_t QMC_3FileRamDownPart(QMC_HANDLE handle, uint16_t stream, const char *data, uint32_t length,
                                     int32_t *value);
QMC_API int32_t QMC_3FileRamDownPart_Bin(QMC_HANDLE handle, uint16_t stream, uint32_t segments,
                                         const uint32_t *offsets, const void *data, int32_t *value);
QMC_API int32_t QMC_3FileRamDownEnd(QMC_HANDLE handle, uint16_t stream);

/* The binary prefix of a command into `out` (QMC_TEXT_OUT_MAX bytes),
 * zero-terminated. */
QMC_API int32_t QMC_ReadCmdBinPrefix(QMC_HANDLE handle, const char *command, uint8_t *out, uint32_t *out_length);

/* Flash blocks of floats (block 0 to 65535, count > 0, else 20002); the
 * count read is stored even when the read fails. */
QMC_API int32_t QMC_FlashWritef(QMC_HANDLE handle, int32_t block, int32_t count, const float *values);
QMC_API int32_t QMC_FlashReadf(QMC_HANDLE handle, int32_t block, int32_t count, float *values, int32_t *read);

/* General file system. */
QMC_API int32_t QMC_FindFirstFile(QMC_HANDLE handle, char *name, int32_t *value);
QMC_API int32_t QMC_FindNextFile(QMC_HANDLE handle, char *name, int32_t *value);
QMC_API int32_t QMC_DownFile(QMC_HANDLE handle, const char *pc_path, const char *name);
QMC_API int32_t QMC_DownMemFile(QMC_HANDLE handle, const void *data, uint32_t length, const char *name);
QMC_API int32_t QMC_UpFile(QMC_HANDLE handle, const char *pc_path, const char *name);
QMC_API int32_t QMC_UpFileToMem(QMC_HANDLE handle, void *buffer, uint32_t size, const char *name,
                                uint32_t *out_length);
QMC_API int32_t QMC_DeleteFile(QMC_HANDLE handle, const char *name);

/* The controller's log and firmware image, uploaded. */
QMC_API int32_t QMC_UpLog(QMC_HANDLE handle, const char *pc_path);
QMC_API int32_t QMC_UpLogToMem(QMC_HANDLE handle, void *buffer, uint32_t size, uint32_t *out_length);
QMC_API int32_t QMC_UpFirmFile(QMC_HANDLE handle, const char *pc_path, const char *name);
QMC_API int32_t QMC_UpFirmToMem(QMC_HANDLE handle, void *buffer, uint32_t size, const char *name,
                                uint32_t *out_length);

/* Firmware packages: whether one fits the controller (20020 when its
 * hardware id differs), and its download after every check passed. */
QMC_API int32_t QMC_CheckFirmWare(QMC_HANDLE handle, const char *package_path);
QMC_API int32_t QMC_DownFirmWare(QMC_HANDLE handle, const char *package_path);
/* Boot maintenance: hardware self-test, jump to the application or to the
 * boot loader, and a new rate on both ends of a serial link (20002 on any
 * other link; the PC side keeps its parity and stop bits). */
QMC_API int32_t QMC_StartHardwareTest(QMC_HANDLE handle);
QMC_API int32_t QMC_JumpApp(QMC_HANDLE handle);
QMC_API int32_t QMC_JumpQbios(QMC_HANDLE handle);
QMC_API int32_t QMC_TempModBaud(QMC_HANDLE handle, int32_t baud);

/* ---- Files, archives, HMI ------------------------------------------------ */

/* Encode or decode an HMI file held in memory, in place (the coding is its
 * own inverse; the two names mark the writing and the reading side).
 * 20002 when buffer is null and length is not 0. */
QMC_API int32_t QMC_HmiFileEncode(uint8_t *buffer, uint32_t length);
QMC_API int32_t QMC_HmiFileDecode(uint8_t *buffer, uint32_t length);

/* Projects and program archives.
 *
 * Project image (QpjImage): a 64-byte QpjHeader and one 36-byte QarEntry per
 * file, QMC_QPJ_MAX_IMAGE (36,064) bytes at most (1000 files). Little-endian.
 *   QpjHeader:  0 "QPJ\0" | 4 "1.0\0" | 8 4 zero bytes | 12 u16 file count
 *               14 u8 0 | 15 u8 hour (UTC) | 16 u8 minute | 17 u8 hour again
 *               18 u8 month | 19 u8 day | 20 u16 year | 22 u16 0 | 24 u32 0
 *               28 u32 picture packing (0: pictures unpacked) | 32 32 zero bytes
 *   QarEntry:   0 file name relative to the project folder, 26 bytes,
 *               zero-terminated (25 bytes at most) | 26 u8 type code
 *               27 u8 auto-run (0xFF: none) | 28 u32 stored length | 32 u32 body hash
 * Program archive (QAR): a 32-byte header, the project image (its u32 at 24
 * zero) with every stored length and hash filled in, then the processed
 * bodies, each a zero byte and padding long.
 *   QarHeader:  0 "QAR\0" | 4 u32 archive size | 8 u8 1: enciphered in
 *               32-byte blocks (size a multiple of 32), 0: byte-transformed
 *               9 u8 1: password digest follows | 10 u16 version 1
 *               12 u32 the caller's value | 16 MD5 of the upper-cased password
 * The password digest and the built-in cipher key are a weak check that an
 * archive came from a known tool, not secrecy: anyone holding the library
 * can read an archive. The key can be replaced (environment variable
 * QUELVO_CIPHER_KEY, 64 hexadecimal digits); files made under one key are
 * readable only under that key. Passwords are upper-cased in ASCII and never
 * logged.
 *
 * File names in projects: '\' and '/' both separate folders; a name that is
 * not found as written is looked up without regard to ASCII letter case; a
 * name that is not valid UTF-8 (a project made on another system) is read as
 * GB18030 to find its file, while the entry keeps the project's bytes. A
 * folder ending in neither '\' nor '/' gets '/'. Our own files are UTF-8.
 * A name that leaves the project folder (a ".." component with either
 * separator, or a leading separator) is refused with 20011 by every export
 * that reads the project's files, before anything is written or sent. */
#define QMC_QPJ_HEADER 64
#define QMC_QAR_ENTRY 36
#define QMC_QPJ_MAX_IMAGE 36064
#define QMC_QAR_HEADER 32
#define QMC_FOLDER_MAX 260 /* outFolder buffers: 259 characters and the zero */

/* Archive from a binary project file (enciphered), written to archivePath.
 * password may be null or empty; value is stored in the header unchanged. */
QMC_API int32_t QMC_MakeQar(const char *projectPath, const char *archivePath, const char *password,
                            uint32_t value);
/* The same from a project image in memory and the folder of its files. */
QMC_API int32_t QMC_MakeQar2(const uint8_t *projectImage, const char *folder, const char *archivePath,
                             const char *password, uint32_t value);
/* Project image of one ".bas" or ".plc" program (100 bytes) into image;
 * outFolder (QMC_FOLDER_MAX bytes, may be null) gets the program's folder. */
QMC_API int32_t QMC_MakeOneFileQpj(uint8_t *image, char *outFolder, const char *programPath);
/* Project image from an INI project file (".qpj") into image, which must
 * hold QMC_QPJ_MAX_IMAGE bytes (the image takes 64 + 36 x count). 20014 when
 * the project file is missing, 20011 not ".qpj" or a listed name that leaves
 * the project folder, 20013 a name over 25 bytes or a folder over 259
 * characters. Empty file places get zeroed entries. */
QMC_API int32_t QMC_MakeMultiFileQpj(uint8_t *image, char *outFolder, const char *projectPath);
/* Reads a binary project file and fills every entry's stored length and
 * hash from its files into outImage (bufferSize bytes): 20030 when the image
 * does not fit (nothing copied). */
QMC_API int32_t QMC_MakeRealQpj(const char *projectPath, uint8_t *outImage, uint32_t bufferSize);
/* Fills the stored lengths and hashes of an image in memory from folder. */
QMC_API int32_t QMC_MakeRealQpjMem(const char *folder, uint8_t *image);
/* Library file from a ".bas" or ".plc" source (20011 for any other). */
QMC_API int32_t QMC_MakeQlib(const char *sourcePath, const char *libPath);
/* A library's global definitions as text, cut to outSize - 1 characters and
 * always zero-terminated within outSize. */
QMC_API int32_t QMC_GetQlibGlobalDefine(const char *libPath, char *outText, uint32_t outSize);
/* 2 for a library made from ".bas", 3 from ".plc". */
QMC_API int32_t QMC_GetQlibFileType(const char *libPath, int32_t *outType);
/* The 32-bit hash the archive entries carry, of length bytes. 20002 for a
 * null outHash, or null data with a length. */
QMC_API int32_t QMC_CalStringHash(const void *data, uint32_t length, uint32_t *outHash);
/* Starts a program of the controller's current project by name (request 103
 * carrying the name without its zero), or, with a null name, the project's
 * auto-run programs. The result is the controller's status. */
QMC_API int32_t QMC_RunQarFile(QMC_HANDLE handle, const char *programName);

/* Archives to the controller. controllerName may be null; password and
 * value as for QMC_MakeQar. Files are read whole first (20014 missing,
 * 20006 read short, 20012 over 4 GiB); null data or length 0 give 20002.
 * To flash (request 110), the archive as it is stored: */
QMC_API int32_t QMC_DownQar(QMC_HANDLE handle, const char *archivePath, const char *controllerName);
QMC_API int32_t QMC_DownMemQar(QMC_HANDLE handle, const void *archive, uint32_t length,
                               const char *controllerName);
/* Into RAM, run at once (request 102, no name). RAM runs always carry the
 * byte-transformed form: an enciphered archive is deciphered and transformed
 * in a copy whose length is rounded up to 32 (the rounding zero-filled) and
 * that rounded length is sent. The file form takes the file as enciphered
 * without looking (20011 when its length is not a multiple of 32 or it does
 * not decipher to an archive); the memory form looks first and sends a
 * transformed archive unchanged (20011 under 32 bytes). */
QMC_API int32_t QMC_DownQarToRamAndRun(QMC_HANDLE handle, const char *archivePath);
QMC_API int32_t QMC_DownMemQarToRamAndRun(QMC_HANDLE handle, const void *archive, uint32_t length);
/* Build an archive (byte-transformed) from a binary project file, or from a
 * project image and the folder of its files, and send it: into RAM to run
 * (102) or as a fresh build (100). A build error is returned before anything
 * is sent. */
QMC_API int32_t QMC_MakeQarAndRamRun(QMC_HANDLE handle, const char *projectPath, const char *password,
                                     uint32_t value);
QMC_API int32_t QMC_MakeQarAndRamRun2(QMC_HANDLE handle, const uint8_t *projectImage, const char *folder,
                                      const char *password, uint32_t value);
QMC_API int32_t QMC_MakeQarAndDown(QMC_HANDLE handle, const char *projectPath, const char *password,
                                   uint32_t value);
QMC_API int32_t QMC_MakeQarAndDown2(QMC_HANDLE handle, const uint8_t *projectImage, const char *folder,
                                    const char *password, uint32_t value);
/* The controller's current project image (request 302) into buffer;
 * outLength (may be null) gets its length. 20030 when it does not fit: the
 * buffer is then full and outLength is bufferSize. */
QMC_API int32_t QMC_UpCurQpjToMem(QMC_HANDLE handle, void *buffer, uint32_t bufferSize, uint32_t *outLength);
/* ---- Identity, I/O and axis state ---------------------------------------- */

/*
 * One request each. Every output is written only on success and only when
 * the reply carries all the bytes it needs (a shorter reply gives 20100);
 * optional outputs may be null and the request is still made. A number that
 * names a target and does not fit its field (axes and axis-state selectors
 * 0-255; points, DA and AD channels 0-65535) gives 20002 and nothing is sent.
 * QMC_GetCurIpAddr: at most QMC_IP_TEXT_SIZE bytes, terminated only when
 *   shorter; a longer reply gives 20100.
 * QMC_GetSoftVersion: number, QMC_VERSION_TEXT_SIZE characters of text (not
 *   terminated when full) and build number, each optional.
 * QMC_SetOutAll, QMC_GetInAll, QMC_GetOutAll: the points first to last (at
 *   most 32, as the controller allows), bit 0 of the word being `first`.
 * QMC_SetDaOut: the value is sent bit for bit.
 * QMC_GetAxisStates: QMC_AXIS_STATE_SIZE bytes of the axis's state.
 * QMC_TestSoftware: block (QMC_TEST_BLOCK_SIZE bytes) may be null: zeros go.
 */
#define QMC_IP_TEXT_SIZE 20
#define QMC_VERSION_TEXT_SIZE 16
#define QMC_AXIS_STATE_SIZE 17
#define QMC_TEST_BLOCK_SIZE 20

QMC_API int32_t QMC_GetCurIpAddr(QMC_HANDLE handle, char *ip);
QMC_API int32_t QMC_GetClientId(QMC_HANDLE handle, int32_t *id);
QMC_API int32_t QMC_GetSoftId(QMC_HANDLE handle, int32_t *id);
QMC_API int32_t QMC_GetHardId(QMC_HANDLE handle, int32_t *id);
QMC_API int32_t QMC_GetSoftVersion(QMC_HANDLE handle, int32_t *version, char *text, int32_t *build);
QMC_API int32_t QMC_GetError(QMC_HANDLE handle, int32_t *error);
QMC_API int32_t QMC_GetAxisFeatures(QMC_HANDLE handle, int32_t axis, int32_t *features);
QMC_API int32_t QMC_GetChipId(QMC_HANDLE handle, int32_t *id);
QMC_API int32_t QMC_SetAxisEnable(QMC_HANDLE handle, int32_t axis, int32_t enable);
QMC_API int32_t QMC_SetOutput(QMC_HANDLE handle, int32_t output, uint8_t state);
QMC_API int32_t QMC_GetIn(QMC_HANDLE handle, int32_t input, uint8_t *state);
QMC_API int32_t QMC_GetOutput(QMC_HANDLE handle, int32_t output, uint8_t *state);
QMC_API int32_t QMC_SetOutAll(QMC_HANDLE handle, int32_t first, int32_t last, uint32_t states);
QMC_API int32_t QMC_GetInAll(QMC_HANDLE handle, int32_t first, int32_t last, int32_t *states);
QMC_API int32_t QMC_GetOutAll(QMC_HANDLE handle, int32_t first, int32_t last, int32_t *states);
QMC_API int32_t QMC_SetDaOut(QMC_HANDLE handle, int32_t channel, float value);
QMC_API int32_t QMC_GetDaOut(QMC_HANDLE handle, int32_t channel, float *value);
QMC_API int32_t QMC_GetAIn(QMC_HANDLE handle, int32_t channel, float *value);
QMC_API int32_t QMC_GetAxisStates(QMC_HANDLE handle, int32_t selector, uint8_t *state);
QMC_API int32_t QMC_TestSoftware(QMC_HANDLE handle, int32_t number, const uint8_t *block);

/* ---- Program run control and debugging ------------------------------------ */

/*
 * Outputs as above: written on success, optional ones only when given, and
 * 20100 when the reply is too short for the outputs asked for. Task, file
 * and card numbers must fit 16 bits (20002). Text fields hold at most the
 * size named below and are not terminated when full.
 * QMC_StepRun: the five values go to the controller as they are, but for
 *   the fourth, of which only the low 8 bits are sent.
 * QMC_GetTaskState: state, second byte, line, position, file text
 *   (QMC_TASK_TEXT_SIZE).
 * QMC_GetFileState: file text (QMC_TASK_TEXT_SIZE); null asks nothing back.
 * QMC_GetTaskStackState: depth byte, line, name (QMC_STACK_TEXT_SIZE).
 * QMC_GetStringType: name of at most QMC_SYMBOL_NAME_MAX - 1 characters
 *   (20002 beyond or when `type` is null); value and pair (two values) optional.
 * QMC_EnumLocal: the name goes into a buffer of QMC_TEXT_OUT_MAX bytes and is
 *   always terminated.
 * QMC_EnumChildCard: one QMC_ChildCard.
 * QMC_ReadMessage: message text appended piece by piece, not terminated;
 *   reading goes on while the controller says more follows and at least
 *   QMC_TEXT_OUT_MAX bytes of room are left (a smaller buffer reads one
 *   piece). 20030 when a piece does not fit: *length gets what was read.
 *   20003 when the controller announces more text but sends none for longer
 *   than the handle's time-out.
 * The controller offers no syntax check, no symbol enumeration and no
 * archive upload: QMC_CheckProgramSyntax returns 3205 for the handle of an
 * open link (20009 for any other) and writes no report; the other exports of
 * this group return 3205 without looking at their arguments or the handle.
 * All of them return a failed start-up first.
 */
#define QMC_TASK_TEXT_SIZE 26
#define QMC_STACK_TEXT_SIZE 23
#define QMC_SYMBOL_NAME_MAX 256

#pragma pack(push, 1)
typedef struct QMC_ChildCard { /* 11 bytes, as the controller sends it */
  uint32_t id;
  int16_t kind;
  uint8_t bytes[5];
} QMC_ChildCard;
#pragma pack(pop)

QMC_API int32_t QMC_Resume(QMC_HANDLE handle);
QMC_API int32_t QMC_Pause(QMC_HANDLE handle);
QMC_API int32_t QMC_Stop(QMC_HANDLE handle);
QMC_API int32_t QMC_StepRun(QMC_HANDLE handle, uint16_t first, uint8_t second, uint8_t third, int32_t fourth,
                            int32_t fifth);
QMC_API int32_t QMC_CancelOnline(QMC_HANDLE handle);
QMC_API int32_t QMC_GetTaskState(QMC_HANDLE handle, int32_t task, uint8_t *state, uint8_t *second, int16_t *line,
                                 int32_t *position, char *file);
QMC_API int32_t QMC_GetFileState(QMC_HANDLE handle, int32_t file, char *name);
QMC_API int32_t QMC_GetTaskStackState(QMC_HANDLE handle, int32_t task, uint16_t level, uint8_t *depth,
                                      int32_t *line, char *name);
QMC_API int32_t QMC_GetStringType(QMC_HANDLE handle, uint16_t scope, const char *name, int16_t *type,
                                  int32_t *value, int32_t *pair);
QMC_API int32_t QMC_EnumLocal(QMC_HANDLE handle, int32_t first, uint16_t second, uint16_t third, int32_t *value,
                              int32_t *value2, int32_t *value3, char *name);
QMC_API int32_t QMC_EnumChildCard(QMC_HANDLE handle, int32_t index, QMC_ChildCard *card);
QMC_API int32_t QMC_ReadMessage(QMC_HANDLE handle, char *buffer, uint32_t size, uint32_t *length);
QMC_API int32_t QMC_CheckProgramSyntax(QMC_HANDLE handle, const char *program, char *report, uint32_t size);
QMC_API int32_t QMC_EnumSub(QMC_HANDLE handle, const char *name, void *out);
QMC_API int32_t QMC_UpQar(QMC_HANDLE handle, const char *name, void *out);
QMC_API int32_t QMC_UpQarToProject(QMC_HANDLE handle, const char *name, void *out);
QMC_API int32_t QMC_EnumVar(QMC_HANDLE handle, const char *name, int32_t first, int32_t second, void *out,
                            uint32_t size);
QMC_API int32_t QMC_ModifyLocal(QMC_HANDLE handle, const char *name, int32_t first, int32_t second, void *out,
                                uint32_t size);
QMC_API int32_t QMC_EnumArray(QMC_HANDLE handle, const char *name, void *out, uint32_t size, uint32_t *length);
QMC_API int32_t QMC_EnumLabel(QMC_HANDLE handle, const char *name, void *out, uint32_t size, uint32_t *length);
QMC_API int32_t QMC_EnumPara(QMC_HANDLE handle, const char *name, void *out, uint32_t size, uint32_t *length);
QMC_API int32_t QMC_UpQarToMem(QMC_HANDLE handle, const char *name, void *out, uint32_t size, uint32_t *length);

/* ---- Remote display and vision images -------------------------------------- */

/*
 * The controller's screen is read as changed regions (at most
 * QMC_ELCD_MAX_REGIONS), each in run-length pieces painted into the
 * caller's pixels: row r, column c of the screen is pixel
 * r * row_length + c, 16 or 32 bits wide (bits). The caller's buffer must
 * hold every row its regions touch. A position word is (row << 16) | column.
 * Painting never writes outside the asked region: a run passing the
 * region's right edge is cut there. 20002: more than 5 regions, a region
 * index at or above the count, a region passing the row length, display
 * or region numbers above 255, a null image record with pixels.
 * 5028: piece data not run-length; 5029: image depth not 16 (QMC_ELcdDataGet,
 * ...2) or 32 (...32); 20100: run data past the reply or above
 * QMC_ELCD_MAX_RUN_DATA bytes (the raw piece keeps kind and length), or a
 * whole read that gets more pieces than its region has pixels.
 * QMC_ELcdDataGet2 paints colour c as ((c >> 5) << 6) | (c & 0x1F).
 * QMC_ELcdSetFeature: three values kept with the link for QMC_ELcdOpen
 *   (0 after every open).
 * QMC_ELcdOpen: info is required (20002, checked before the handle).
 * QMC_ELcdClose: sent without waiting for an answer.
 * QMC_ELcdDataCheck: table and state optional, not both null; 20100 when the
 *   controller reports more than 5 regions.
 * QMC_ELcdDataGet...: next (optional) gets where the following piece
 *   starts; raw (optional) the piece as sent; pixels need image.
 * QMC_ELcdDataGetAll...: every region of image, piece by piece.
 * QMC_ELcdDataCheckAndGetAll...: change check into image's region table,
 *   then the whole read; 0 without reading when nothing changed. Here the
 *   controller names the regions, so on entry the record's regions say
 *   which rows the pixels hold (normally one region: the whole screen):
 *   the pixels hold every row down to the lowest edge of those regions.
 *   A record without a region gives 20002; a changed region the controller
 *   reports below those rows or past the row length gives 20100, with the
 *   record and the pixels untouched. On success the record holds the
 *   changed regions: state the pixels' regions again before the next call.
 * ...WithEvents: event(handle) runs on the caller's thread after every
 *   `every` pieces (every <= 0: 20002); it may call other exports, and end
 *   the process (see the top of this header).
 * Vision images: QMC_QVLatinImgGetInfo gives the description (each output
 *   optional); QMC_QVLatinImgGet/Get2 paint 16-bit pixels, ...Get32 32-bit
 *   ones, row by row across the image's width; the buffer (size bytes) must
 *   hold width x height pixels (20030); 5029 for an image neither 16 nor
 *   32 bits deep; image numbers up to 65535.
 */
#define QMC_ELCD_MAX_REGIONS 5
#define QMC_ELCD_MAX_RUN_DATA 2048

typedef struct QMC_ELcdRegion {
  uint16_t x, y, width, height;
} QMC_ELcdRegion;

typedef struct QMC_ELcdImage {
  int32_t bits;         /* 16 or 32 */
  int32_t row_length;   /* pixels */
  int32_t region_count; /* 0 to QMC_ELCD_MAX_REGIONS */
  QMC_ELcdRegion regions[QMC_ELCD_MAX_REGIONS];
} QMC_ELcdImage;

typedef struct QMC_ELcdRegionTable {
  int32_t count;
  QMC_ELcdRegion regions[QMC_ELCD_MAX_REGIONS];
} QMC_ELcdRegionTable;

/* The change check's state record: reply bytes 0 to 8 and the two flags. */
typedef struct QMC_ELcdState {
  uint8_t byte0, count, byte2, byte3;
  uint16_t word4;
  uint8_t byte6, byte7, byte8, flag0, flag1;
} QMC_ELcdState;

typedef struct QMC_ELcdOpenInfo {
  uint8_t byte0, byte1;
  uint16_t word4, word6;
} QMC_ELcdOpenInfo;

typedef struct QMC_ELcdPiece {
  int32_t kind;   /* 1: run-length */
  int32_t length; /* run data bytes */
  uint8_t data[QMC_ELCD_MAX_RUN_DATA];
} QMC_ELcdPiece;

typedef void (*QMC_ELcdEvent)(QMC_HANDLE handle);

QMC_API int32_t QMC_ELcdSetFeature(QMC_HANDLE handle, int16_t first, int16_t second, int16_t third);
QMC_API int32_t QMC_ELcdOpen(QMC_HANDLE handle, int32_t display, QMC_ELcdOpenInfo *info);
QMC_API int32_t QMC_ELcdClose(QMC_HANDLE handle, int32_t display);
QMC_API int32_t QMC_ELcdDataCheck(QMC_HANDLE handle, int32_t display, QMC_ELcdRegionTable *table,
                                  QMC_ELcdState *state);
QMC_API int32_t QMC_ELcdDataGet(QMC_HANDLE handle, int32_t display, int32_t region, uint32_t position,
                                int32_t *next, QMC_ELcdPiece *raw, const QMC_ELcdImage *image, void *pixels);
QMC_API int32_t QMC_ELcdDataGet2(QMC_HANDLE handle, int32_t display, int32_t region, uint32_t position,
                                 int32_t *next, QMC_ELcdPiece *raw, const QMC_ELcdImage *image, void *pixels);
QMC_API int32_t QMC_ELcdDataGet32(QMC_HANDLE handle, int32_t display, int32_t region, uint32_t position,
                                  int32_t *next, QMC_ELcdPiece *raw, const QMC_ELcdImage *image, void *pixels);
QMC_API int32_t QMC_ELcdDataGetEnd(QMC_HANDLE handle, int32_t display);
QMC_API int32_t QMC_ELcdDataGetAll(QMC_HANDLE handle, int32_t display, const QMC_ELcdImage *image, void *pixels);
QMC_API int32_t QMC_ELcdDataGetAll2(QMC_HANDLE handle, int32_t display, const QMC_ELcdImage *image, void *pixels);
QMC_API int32_t QMC_ELcdDataGetAll32(QMC_HANDLE handle, int32_t display, const QMC_ELcdImage *image, void *pixels);
QMC_API int32_t QMC_ELcdDataCheckAndGetAll(QMC_HANDLE handle, int32_t display, QMC_ELcdImage *image, void *pixels);
QMC_API int32_t QMC_ELcdDataCheckAndGetAll2(QMC_HANDLE handle, int32_t display, QMC_ELcdImage *image,
                                            void *pixels);
QMC_API int32_t QMC_ELcdDataCheckAndGetAll32(QMC_HANDLE handle, int32_t display, QMC_ELcdImage *image,
                                             void *pixels);
QMC_API int32_t QMC_ELcdDataGetAllWithEvents(QMC_HANDLE handle, int32_t display, const QMC_ELcdImage *image,
                                             void *pixels, int32_t every, QMC_ELcdEvent event);
QMC_API int32_t QMC_ELcdDataGetAll2WithEvents(QMC_HANDLE handle, int32_t display, const QMC_ELcdImage *image,
                                              void *pixels, int32_t every, QMC_ELcdEvent event);
QMC_API int32_t QMC_ELcdDataGetAll32WithEvents(QMC_HANDLE handle, int32_t display, const QMC_ELcdImage *image,
                                               void *pixels, int32_t every, QMC_ELcdEvent event);
QMC_API int32_t QMC_ELcdMouseSet(QMC_HANDLE handle, uint8_t first, uint8_t second, int16_t x, int16_t y);
QMC_API int32_t QMC_ELcdMouseSet2(QMC_HANDLE handle, uint8_t first, uint8_t second, int16_t x, int16_t y,
                                  int16_t third);
QMC_API int32_t QMC_ELcdKeySet(QMC_HANDLE handle, uint8_t first, int16_t key, uint8_t state);
QMC_API int32_t QMC_ELcdVKeySet(QMC_HANDLE handle, uint8_t first, int16_t key, uint8_t state);
QMC_API int32_t QMC_ELcdCoderSet(QMC_HANDLE handle, int16_t first, int16_t second, int32_t third, int32_t fourth);
QMC_API int32_t QMC_QVLatinImgGetInfo(QMC_HANDLE handle, int32_t image, uint16_t *width, uint16_t *height,
                                      uint16_t *bits, int32_t *extra);
QMC_API int32_t QMC_QVLatinImgGet(QMC_HANDLE handle, int32_t image, uint16_t *width, uint16_t *height,
                                  uint16_t *bits, void *pixels, uint32_t size);
QMC_API int32_t QMC_QVLatinImgGet2(QMC_HANDLE handle, int32_t image, uint16_t *width, uint16_t *height,
                                   uint16_t *bits, void *pixels, uint32_t size);
QMC_API int32_t QMC_QVLatinImgGet32(QMC_HANDLE handle, int32_t image, uint16_t *width, uint16_t *height,
                                    uint16_t *bits, void *pixels, uint32_t size);

/* ---- Maintenance ------------------------------------------------------------ */

/*
 * QMC_LowFormatNand: formats the controller's store (the argument is the
 *   controller's). QMC_ResetController restarts it. QMC_ReturnDefault
 *   restores defaults; QMC_RomQarDefault is QMC_ReturnDefault(handle, 123).
 * QMC_SetMac: the MAC address text (20002 when null); the controller
 *   decides what it accepts.
 * QMC_GetMac: at most QMC_MAC_TEXT_SIZE bytes, terminated when shorter;
 *   a longer reply gives 20100.
 */
#define QMC_MAC_TEXT_SIZE 14

QMC_API int32_t QMC_LowFormatNand(QMC_HANDLE handle, int32_t argument);
QMC_API int32_t QMC_ResetController(QMC_HANDLE handle);
QMC_API int32_t QMC_SetMac(QMC_HANDLE handle, const char *mac);
QMC_API int32_t QMC_GetMac(QMC_HANDLE handle, char *mac);
QMC_API int32_t QMC_ClearLog(QMC_HANDLE handle);
QMC_API int32_t QMC_ReturnDefault(QMC_HANDLE handle, int32_t argument);
QMC_API int32_t QMC_RomQarDefault(QMC_HANDLE handle);

/* ---- Motion batch, locks, variables and breakpoints ------------------------ */

/*
 * Names that end up in command text or packets (locks, variables, arrays)
 * are identifiers: a letter or '_', then letters, digits or '_', at most
 * QMC_NAME_MAX characters; QMC_GlobalVarGet also takes one "(digits)"
 * after the name ("TABLE(5)"). Anything else, and null, gives 20002 with
 * nothing sent.
 * QMC_MultiLineN: `lines` lines of `axes` values (1 to 255 each), axis
 *   numbers 0-255; the two byte values go to the controller. More than the
 *   link's data per packet (lines x axes x 4 above 192 bytes on a serial
 *   link, 992 on others) gives 20035. result (optional) gets the
 *   controller's answer.
 * QMC_Lock / QMC_UnLock: run "Lock(name)" / "UnLock(name)" as command text
 *   and wait until the controller finished it, within the handle's
 *   time-out: 0 when done, 20003 when still waiting (another link holds the
 *   lock), or the controller's refusal.
 * QMC_GlobalVarGet / QMC_GlobalArrayGet: ask the interpreter for the value;
 *   a reply that is not one number gives 3203, value untouched.
 * QMC_ArrayWritef / QMC_ArrayReadf: count (1 or more) floats from the
 *   array's element `first`; the data limit as for QMC_MultiLineN (20035).
 * QMC_BreakAdd / QMC_BreakDel / QMC_BreakClear: breakpoints by file name.
 */
#define QMC_NAME_MAX 15

QMC_API int32_t QMC_MultiLineN(QMC_HANDLE handle, int32_t first, int32_t second, int32_t lines, int32_t axes,
                               const int32_t *axis_list, const float *values, int32_t *result);
QMC_API int32_t QMC_Lock(QMC_HANDLE handle, const char *name);
QMC_API int32_t QMC_UnLock(QMC_HANDLE handle, const char *name);
QMC_API int32_t QMC_GlobalVarGet(QMC_HANDLE handle, const char *name, float *value);
QMC_API int32_t QMC_GlobalArrayGet(QMC_HANDLE handle, const char *name, int32_t index, float *value);
QMC_API int32_t QMC_ArrayWritef(QMC_HANDLE handle, const char *name, int32_t first, int32_t count,
                                const float *values);
QMC_API int32_t QMC_ArrayReadf(QMC_HANDLE handle, const char *name, int32_t first, int32_t count, float *values);
QMC_API int32_t QMC_BreakAdd(QMC_HANDLE handle, const char *file, int32_t number, uint8_t value);
QMC_API int32_t QMC_BreakDel(QMC_HANDLE handle, const char *file, int32_t number);
QMC_API int32_t QMC_BreakClear(QMC_HANDLE handle);

/* ---- Callbacks and local device calls ------------------------------------ */

/*
 * Only on a link to the local real-time controller (kind 5); every other
 * link answers 20034 (or null, false, 0 for the value results).
 *
 * The controller raises a callback channel by writing its receive mailbox
 * and setting the channel's event; the program answers in the channel's
 * send mailbox. Both mailboxes lie in memory shared with the controller:
 * a QMC_CallbackMailbox head, the zero-terminated text right behind it. A
 * mailbox is half the device's area size long (at least 2048 bytes on any
 * device the library opens), so an answer text holds at most that less 17
 * characters. The pointers QMC_CallBack_GetPtrSend/GetPtrRecv,
 * QMC_Local_GetHmiInfo and QMC_Local_GetQvLatchInfo return stay valid until
 * the link closes; read the flag word before the rest, as the flag is what
 * hands a mailbox over.
 *
 * Channels count from 0; a channel outside 0 <= channel < count gives
 * 20002, false or null. QMC_CallBack_Setup takes 1 to 8 channels (else
 * 20002); a second set-up on the same link gives 20036, also after
 * QMC_CallBack_Close, which ends every wait on the channels (a later wait
 * gives 20002). The wait returns 0 when its time ran out as well.
 */
#define QMC_MAILBOX_FULL 0xAA55AA55u  /* holds a message */
#define QMC_MAILBOX_TAKEN 0x55AA55AAu /* the message was taken */

typedef struct QMC_CallbackMailbox { /* 16 bytes, the text follows */
  uint32_t flag;
  int32_t message_id;
  int32_t value;
  int32_t text_length;
} QMC_CallbackMailbox;

QMC_API int32_t QMC_CallBack_Setup(QMC_HANDLE handle, int32_t channels);
/* A command name of at most 31 characters; the three values are the controller's. */
QMC_API int32_t QMC_CallBack_AddCmd(QMC_HANDLE handle, const char *name, int16_t first, int16_t second,
                                    int16_t third);
QMC_API int32_t QMC_CallBack_InitDown(QMC_HANDLE handle);
QMC_API int32_t QMC_CallBack_GetChannels(QMC_HANDLE handle);
QMC_API int32_t QMC_CallBack_Close(QMC_HANDLE handle);
QMC_API QMC_CallbackMailbox *QMC_CallBack_GetPtrSend(QMC_HANDLE handle, int32_t channel);
QMC_API QMC_CallbackMailbox *QMC_CallBack_GetPtrRecv(QMC_HANDLE handle, int32_t channel);
/* 1 when the channel's receive mailbox holds a message, else 0. */
QMC_API int32_t QMC_Callback_CheckBuff(QMC_HANDLE handle, int32_t channel);
/* Marks the message taken and answers it; a null answer is an empty one. */
QMC_API int32_t QMC_Callback_WriteAck(QMC_HANDLE handle, int32_t channel, int32_t value, const char *answer);
QMC_API int32_t QMC_Callback_CheckandWaitBuff(QMC_HANDLE handle, int32_t channel, int32_t timeout_ms);

/*
 * Direct device calls. A failed call gives 20023 (null for the pointers).
 * QMC_Local_GetHmiInfo and QMC_Local_GetQvLatchInfo return a pointer to a
 * block of QMC_LOCAL_BLOCK_SIZE bytes in the shared memory (null when the
 * device places the block not wholly inside it) and fill the three optional
 * values. QMC_Local_GetRegister
 * reads count elements of a named area (names as for QMC_RegisterRead):
 * width x count / 8 bytes, rounded down, at most 2048 (else 20030).
 * QMC_Local_DirectCommand writes the answer into `reply`, which holds
 * QMC_TEXT_OUT_MAX bytes: a command as long as the device's command size
 * gives 20002, a longer answer 20100 (nothing written). The two latch setters
 * are not available on the device and give 20023.
 */
#define QMC_LOCAL_BLOCK_SIZE 256 /* bytes of the HMI information block and of a vision latch block */

QMC_API void *QMC_Local_GetHmiInfo(QMC_HANDLE handle, uint32_t selector, uint32_t *value1, uint32_t *value2,
                                   uint32_t *value3);
QMC_API int32_t QMC_Local_GetHmiKeyState(QMC_HANDLE handle, uint32_t first, uint32_t second, uint32_t *out1,
                                         uint32_t *out2);
QMC_API int32_t QMC_Local_GetHmiVKeyState(QMC_HANDLE handle, uint32_t first, uint32_t second, uint32_t *out1,
                                          uint32_t *out2);
QMC_API int32_t QMC_Local_GetRegister(QMC_HANDLE handle, const char *area, uint16_t width, uint32_t first,
                                      uint32_t count, void *data);
QMC_API int32_t QMC_Local_DirectCommand(QMC_HANDLE handle, const char *command, char *reply);
QMC_API void *QMC_Local_GetQvLatchInfo(QMC_HANDLE handle, uint32_t latch, uint32_t *value1, uint32_t *value2,
                                       uint32_t *value3);
QMC_API int32_t QMC_Local_SetQvLatchInfo(QMC_HANDLE handle, uint32_t latch, uint32_t value);
QMC_API int32_t QMC_Local_SetQvLatchWrProtect(QMC_HANDLE handle, uint32_t latch, uint32_t protect);

/* ---- Text helpers -------------------------------------------------------- */

/* Case change in place, ASCII letters only (no locale): strupr turns 'a'-'z'
 * into 'A'-'Z', strlwr 'A'-'Z' into 'a'-'z'. Each returns text; null gives
 * null. */
QMC_API char *strupr(char *text);
QMC_API char *strlwr(char *text);

#ifdef __cplusplus
}
#endif

#endif /* QUELVO_H */
