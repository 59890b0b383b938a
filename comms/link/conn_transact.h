// Locked exchanges on a link, the auto-close rule and the command lock. Each
// takes the record its caller resolved and pinned (ConnRef); an exchange on a
// record that is no longer open gives 20009.
#pragma once
#include <cstdint>

#include "link/conn_record.h"

namespace quelvo {

// One request and its reply (`reply` is a 2048-byte area).
int32_t Conn_Transact(ConnRecord &rec, const uint8_t *packet, uint8_t *reply);
int32_t Conn_SendNoReply(ConnRecord &rec, const uint8_t *packet);
int32_t Conn_ModbusSetBits(ConnRecord &rec, uint16_t start, uint32_t count, const uint8_t *bits);
int32_t Conn_ModbusGetBits(ConnRecord &rec, uint16_t start, uint32_t count, uint8_t *dest);
int32_t Conn_ModbusGetWords(ConnRecord &rec, uint16_t start, uint32_t count, int16_t *dest);
int32_t Conn_ModbusSetWords(ConnRecord &rec, uint16_t start, uint32_t count, const int16_t *values);

// The command lock around a multi-request job (QMC_Signal_BasicP / V); both
// work on a record that has closed meanwhile.
int32_t Conn_CommandLock(ConnRecord &rec);
int32_t Conn_CommandUnlock(ConnRecord &rec);
// True on the thread that took the command lock through Conn_CommandLock
// and has not given it back (a close from there would wait for itself).
bool Conn_HoldsCommandLock(const ConnRecord &rec);

}  // namespace quelvo
