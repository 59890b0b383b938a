#include "link/conn_hooks.h"

#include "link/mono_clock.h"

namespace quelvo {

void Conn_StampRx(ModbusEngine &e, RxAssembler &rx) {
  rx.last_rx_ms = NowMs();
}

bool Conn_IsRxIdle(ModbusEngine &e, RxAssembler &rx) {
  const uint64_t now = NowMs();
  return now > rx.last_rx_ms && now - rx.last_rx_ms >= MB_RX_IDLE_MS;
}

}  // namespace quelvo
