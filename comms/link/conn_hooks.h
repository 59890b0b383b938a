// The engine hooks that are the same for every transport, and what a pushed
// packet is handed to.
#pragma once
#include <deque>
#include <mutex>
#include <vector>

#include "link/conn_record.h"

namespace quelvo {

// Receives pushed sub-type 399 blocks (the cycle-upload layer installs it).
using CycleBlockReceiver = void (*)(ConnRecord &rec, const uint8_t *packet, uint32_t len);
void Conn_SetCycleUpReceiver(CycleBlockReceiver receiver);

void Conn_StampRx(ModbusEngine &e, RxAssembler &rx);
bool Conn_IsRxIdle(ModbusEngine &e, RxAssembler &rx);
void Conn_SignalReply(ModbusEngine &e);
// Waits for the reply event (serial and Ethernet links): spins briefly first,
// because on a fast link the reply is usually back before a sleeping thread
// could even be woken.
int32_t Conn_WaitReplyEvent(ModbusEngine &e, uint32_t timeout_ms);
void Conn_OnPushed(ModbusEngine &e, uint8_t *packet, uint32_t len);

// Pushes a requester completed inside its wait hook, in stream order, kept
// for the link's reader thread: callbacks run there, after the exchange
// that read them has let go of its locks.
class PushQueue {
 public:
  void Add(const uint8_t *packet, uint32_t len);
  // A push the engine completed: handed on at once on the link's reader
  // thread, else queued; true when it was queued (the caller wakes that thread).
  bool Offer(ModbusEngine &e, uint8_t *packet, uint32_t len);
  // Hands what waits to Conn_OnPushed, oldest first (on the reader thread).
  void Deliver(ConnRecord &rec);

 private:
  std::mutex mu_;
  std::deque<std::vector<uint8_t>> pushes_;
};

// Fills the four shared hooks of a transport's record.
constexpr MbHooks Conn_StreamHooks(int32_t (*send)(ModbusEngine &, const uint8_t *, uint32_t),
                                   int32_t (*wait)(ModbusEngine &, uint32_t)) {
  MbHooks h{};
  h.send = send;
  h.wait_reply = wait;
  h.reply_signalled = &Conn_SignalReply;
  h.rx_start = &Conn_StampRx;
  h.rx_idle = &Conn_IsRxIdle;
  h.pushed = &Conn_OnPushed;
  return h;
}

}  // namespace quelvo
