// The serial transport's hooks record (Modbus RTU over a tty), the
// library-wide serial defaults and the mapping of port numbers to devices.
#pragma once
#include <string>

#include "link/conn_record.h"
#include "link/serial_port.h"

namespace quelvo {

extern const LinkTransport kComTransport;

constexpr uint32_t kSerialMaxPort = 1024;
constexpr uint32_t kSerialWriteBoundMs = 2000;

// Applied by every later serial open; read and written from any thread.
struct SerialDefaults {
  SerialLine line;
  int32_t data_bits = 8;  // kept for callers that read it back; links always use 8
  uint8_t unit = 254;
};
SerialDefaults Serial_Defaults();
void Serial_SetDefaultLine(int32_t baud, int32_t data_bits, int32_t parity, int32_t stop_bits);
void Serial_SetDefaultUnit(uint8_t unit);  // 0 means 254
// In a child after fork, alone: the defaults' lock may have been held by a
// thread of the parent.
void Serial_AfterForkInChild();

// Port n is the tty named by the environment variable QUELVO_COM<n> when
// it is set (ignored in set-user-ID programs), else /dev/ttyS<n-1>.
std::string Serial_DevicePath(uint32_t port);

// Re-configures an open serial link to another rate, keeping the parity
// and stop bits it was opened with. 20002 for another kind of link or a
// rate the port refuses (the link then keeps its old settings where the driver allows);
// 0 when the link is closed meanwhile. Takes the link lock.
int32_t Conn_SetComBaud(ConnRecord &rec, uint32_t baud);

}  // namespace quelvo
