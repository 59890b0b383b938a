// The Ethernet transport's hooks record (Modbus TCP over POSIX sockets).
#pragma once
#include "link/conn_record.h"

namespace quelvo {

extern const LinkTransport kEthTransport;

// The keep-alive period of every Ethernet link (0: the default of 5 s);
// returns the previous one. For tests, which cannot wait for the default.
uint32_t Eth_SetKeepAlivePeriod(uint32_t ms);

}  // namespace quelvo
