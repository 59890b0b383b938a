// The engine hooks that are the same for every transport.
#pragma once
#include "link/conn_record.h"

namespace quelvo {

void Conn_StampRx(ModbusEngine &e, RxAssembler &rx);
bool Conn_IsRxIdle(ModbusEngine &e, RxAssembler &rx);

}  // namespace quelvo
