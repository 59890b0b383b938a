// The local real-time controller transport: Modbus RTU frames through two
// byte rings in memory shared with the controller's device, a ring thread
// reading what the device writes, and the device calls that wake the other
// side, register events and answer a few direct queries. Also the callback
// channels' mailboxes in that memory.
//
// Everything the device reports as an address is an offset into the shared
// mapping here, and every offset and size is checked against the mapping
// before it is used; ring indices read from the mapping must be below 2040
// (else the link's fault is set to 20023 and it closes).
#pragma once
#include <cstdint>

#include "link/conn_record.h"

namespace quelvo {

extern const LinkTransport kLocalTransport;

enum LocalCall : uint32_t {
  kLocalOpen = 0x48004,        // out: 32-byte open reply
  kLocalClose = 0x48008,       // in: u32 driver index
  kLocalKick = 0x48010,        // in: u32 driver index, u32 argument
  kLocalDirect = 0x48028,      // in: command text and its zero; out: reply text
  kLocalPrepare = 0x48040,
  kLocalHmiInfo = 0x48050,    // in: u32 selector, 12 bytes; out: four u32
  kLocalLatchInfo = 0x48054,  // the same for a vision latch
  kLocalHmiKeys = 0x48058,    // in: two u32; out: two u32
  kLocalRegister = 0x48060,    // in: area code, bits, start, count (u32 each); out: the data
};

constexpr uint32_t kLocalOpenReply = 32;
constexpr uint32_t kLocalRingHead = 8;     // write index, read index
constexpr uint32_t kLocalRingData = 2040;
constexpr uint32_t kLocalRingSize = kLocalRingHead + kLocalRingData;
constexpr uint32_t kLocalRegisterMax = 2048;
constexpr int32_t kLocalMaxChannels = 8;
constexpr uint32_t kMailboxFull = 0xAA55AA55u;
constexpr uint32_t kMailboxTaken = 0x55AA55AAu;
constexpr uint32_t kMailboxHead = 16;  // flag, message id, value, text length

// Free bytes for the writer of a ring: two always stay free. Indices one
// apart the wrong way (2039 bytes pending, which no writer that keeps the gap
// leaves) count as full, never as a wrapped-around huge room.
inline uint32_t Local_RingFree(uint32_t write, uint32_t read) {
  const int64_t room = write < read ? int64_t{read} - write - 2 : int64_t{read} - write + (kLocalRingData - 2);
  return room > 0 ? static_cast<uint32_t>(room) : 0;
}

// What an open reply holds, checked against a mapping of `mapped` bytes:
// 0, the device's own error (or 20022) when it refuses, 20022 for an area
// that does not fit the mapping or whose half is below one ring.
struct LocalOpenReply {
  int32_t device_index = 0;
  uint32_t area_size = 0;
  uint32_t ring_offset = 0;
  uint32_t shared_base = 0;
  int32_t error = 0;
};
int32_t Local_ParseOpenReply(const uint8_t *reply, uint32_t returned, uint64_t mapped, LocalOpenReply *out);

// Reads what a receive ring holds, indices checked: 0 and the bytes copied
// to `out` (room for kLocalRingData) with the new read index, or 20023 for
// an index at or above 2040. `ring` is kLocalRingSize bytes.
int32_t Local_RingTake(const uint8_t *ring, uint8_t *out, uint32_t *taken, uint32_t *new_read);

// The device-call layer; 20034 on a link that is not a local one.
bool Local_HasSharedMemory(ConnRecord &rec);
int32_t Local_Kick(ConnRecord &rec, uint32_t argument);
int32_t Local_Prepare(ConnRecord &rec);
int32_t Local_GetHmiInfo(ConnRecord &rec, uint32_t selector, uint32_t out[4]);
int32_t Local_GetLatchInfo(ConnRecord &rec, uint32_t latch, uint32_t out[4]);
int32_t Local_GetHmiKeys(ConnRecord &rec, uint32_t first, uint32_t second, uint32_t out[2]);
// count x bits / 8 bytes (rounded down), computed in 64 bits: above 2048
// gives 20030; a shorter answer 20100. `*bytes` gets the length.
int32_t Local_GetRegister(ConnRecord &rec, uint32_t area, uint32_t bits, uint32_t start, uint32_t count,
                          uint8_t *dest, uint32_t *bytes);
// The reply text into `reply` (QMC_TEXT_OUT_MAX bytes): 20002 for a text
// as long as the device's command size, 20100 for a longer answer (nothing
// written), 20023 for a failed call.
int32_t Local_DirectCommand(ConnRecord &rec, const char *text, char *reply);
// A pointer to `length` bytes (at least one) of the shared memory at its
// base + `offset`; null unless they all lie inside the mapping.
uint8_t *Local_SharedAt(ConnRecord &rec, uint32_t offset, uint32_t length);

// Where `count` channel areas of `area` bytes start, from the offset the
// controller gave for them: 0, or 20100 when they do not lie whole and
// aligned inside a mapping of `mapped` bytes.
int32_t Local_MailboxBase(uint32_t shared_base, uint32_t area, int32_t count, int32_t offset, uint64_t mapped,
                          uint64_t *base);

// Callback channels. Begin checks and creates the events (20034, 20036,
// 20002, 20006); Commit takes the controller's answer to set-up (20100 for
// mailboxes outside the mapping) and Abort undoes Begin.
int32_t Local_CallbacksBegin(ConnRecord &rec, int32_t count);
int32_t Local_CallbacksCommit(ConnRecord &rec, uint16_t id, int32_t send_offset);
void Local_CallbacksAbort(ConnRecord &rec);
// The id the controller gave (0 before set-up) and the channel count.
uint16_t Local_CallbackId(ConnRecord &rec);
int32_t Local_CallbackCount(ConnRecord &rec);
// Closes the channel events; waits still running end at once.
void Local_CallbacksClosed(ConnRecord &rec);
// The channel's send or receive mailbox; null unless set up and
// 0 <= channel < count.
uint8_t *Local_Mailbox(ConnRecord &rec, int32_t channel, bool receive);
bool Local_MailboxFull(ConnRecord &rec, int32_t channel);
int32_t Local_WriteAck(ConnRecord &rec, int32_t channel, int32_t value, const char *text);
// Registers the channel's event and waits up to `ms`: 0 (signalled or
// not), 20002 for a bad channel or closed events, 20001 when the device
// refuses the event, 20009 when the link closed during the wait.
int32_t Local_WaitChannel(ConnRecord &rec, int32_t channel, uint32_t ms);

}  // namespace quelvo
