// Cycle upload: up to four subscriptions per link to lists of controller
// values that the controller pushes as one binary block per period. Reads of
// single elements are answered from the latest block, without a request.
#pragma once
#include <cstdint>

#include "link/conn_record.h"

namespace quelvo {

constexpr uint16_t kReqCycleSet = 427;
constexpr uint16_t kReqCycleOnce = 428;
constexpr int32_t kCycleAll = -1;          // every channel (sent as 0xFF)
constexpr uint32_t kCycleMaxItems = 32;
constexpr uint32_t kCycleMaxList = 2025;   // characters of an item list

int32_t CycleUp_Enable(ConnRecord &rec, int32_t channel, int32_t parameter, const char *items);
int32_t CycleUp_Disable(ConnRecord &rec, int32_t channel);
// The receive count, 0 when no channel in use has the number, 20009 for a bad handle.
int32_t CycleUp_GetRecvTimes(ConnRecord &rec, int32_t channel);
int32_t CycleUp_ForceOnce(ConnRecord &rec, int32_t channel);
// Reads take the handle, not a record: they answer from the channels kept
// for the link's slot of the table without taking a reference on the link,
// so that no number of readers writes anything another reader or the
// receiving thread reads. 20009 when the handle names no open link.
int32_t CycleUp_ReadBuff(ConnHandle handle, int32_t channel, const char *name, int32_t index, double *out);
int32_t CycleUp_ReadBuffInt(ConnHandle handle, int32_t channel, const char *name, int32_t index, int32_t *out);

// A pushed block (or a request-428 reply): stored in the channel it names
// when its length is the one the channel expects. Runs on the reader thread.
void CycleUp_OnBlock(ConnRecord &rec, const uint8_t *packet, uint32_t length);

// In a child after fork, alone: the channels' locks may have been held by
// threads of the parent (a reader thread storing a block).
void CycleUp_AfterForkInChild();

// A double as a 32-bit integer: truncated, clamped to the range, NaN as 0.
int32_t CycleUp_ClampToInt(double v);

}  // namespace quelvo
