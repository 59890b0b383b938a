// The Ethernet transport's hooks record (Modbus TCP over POSIX sockets).
#pragma once
#include "link/conn_record.h"

namespace quelvo {

extern const LinkTransport kEthTransport;

}  // namespace quelvo
