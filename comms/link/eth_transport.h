// The Ethernet transport's hooks record (Modbus TCP over POSIX sockets).
#pragma once
#include "link/conn_record.h"

namespace quelvo {

extern const LinkTransport kEthTransport;

// The keep-alive period of every Ethernet link (0: the default of 5 s);
// returns the previous one. For tests, which cannot wait for the default.
uint32_t Eth_SetKeepAlivePeriod(uint32_t ms);

// What tests may see of an Ethernet link's own state; the defaults when the
// record holds no Ethernet link.
struct EthLinkView {
  uint16_t port = 0;
  int tcp_fd = -1;
  int udp_fd = -1;
  bool readers_running = false;
};
EthLinkView Eth_View(ConnRecord &rec);

}  // namespace quelvo
