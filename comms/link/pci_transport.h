// The PCI and PCIe card transport: Modbus RTU frames cut into chunks of the
// card's transfer unit and moved by device calls (DeviceBus), replies read
// by the requester, pushed data by a poll thread.
#pragma once
#include "link/conn_record.h"

namespace quelvo {

extern const LinkTransport kPciTransport;

// The card's operations; a card's own calls carry its driver index:
// (driver index << 8) | operation.
enum PciCall : uint32_t {
  kPciIdentify = 0x48004,  // out: i16 driver index, u16 packet size
  kPciClose = 0x48008,
  kPciWrite = 0x4800C,      // in: one chunk
  kPciStatus = 0x48010,     // out: 4 bytes, busy while the first is 0x55
  kPciReadReply = 0x48014, // out: one chunk
  kPciReadPushed = 0x48018,
};

constexpr uint16_t kPciMinPacket = 16;
constexpr uint16_t kPciMaxPacket = 4096;
constexpr uint32_t kPciChunkHead = 4;
constexpr int kPciMaxChunksPerRead = 10;
constexpr uint8_t kPciChunkOut = 0x55;  // a chunk to the card; also the card's busy status
constexpr uint8_t kPciChunkIn = 0xAA;   // a chunk from the card that carries data
constexpr uint8_t kPciLastChunk = 0xFF;

inline uint32_t Pci_CardCode(int16_t driver_index, uint32_t operation) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(driver_index)) << 8) | operation;
}

// What one chunk read from the card holds: the payload to feed, whether
// another chunk follows. False when it carries nothing usable (no data
// mark, longer than the packet size, a payload beyond what came back).
struct PciChunk {
  const uint8_t *payload = nullptr;
  uint32_t length = 0;
  bool more = false;
};
bool Pci_ParseChunk(const uint8_t *chunk, uint32_t returned, uint32_t packet_size, PciChunk *out);

}  // namespace quelvo
