// The connect texts of the link kinds other than Ethernet (whose
// "address[:port]" the Ethernet transport reads itself).
#pragma once
#include <cstdint>

namespace quelvo {

// "COM" (any case), optional blanks, a decimal port number, nothing else.
// The number is not range-checked here (the serial open refuses ports
// outside 1 to 1024 with 20007); a number too long for 32 bits reads as
// 0xFFFFFFFF. 20002 for any other text.
int32_t Conn_ParseComPort(const char *text, uint32_t *port);

enum class CardClass : uint8_t { Pci, Pcie };

struct CardTarget {
  CardClass card_class = CardClass::Pci;
  int16_t index = 0;           // among the cards of its class, from 0
  int16_t device_number = 0;   // over all cards, PCI first, from 0
};

// "PCI<n>" or "PCIE<n>" (any case, n from 1) resolved against the cards
// present: 20002 for another text or n of 0, 20028 when the card it names
// is not there.
int32_t Conn_ParseCard(const char *text, CardTarget *out);

// "LOCAL" (any case) and an optional number from 1; anything else selects
// the first device. Writes the index and the canonical text "LOCAL<index+1>".
void Conn_ParseLocal(const char *text, int16_t *index, char *canonical, uint32_t size);

// Device interfaces present, by driver class (at most 16 cards of each
// class, at most one local controller among the first four).
int32_t Conn_CountPciCards();
int32_t Conn_CountPcieCards();
int32_t Conn_CountLocalDevices();

}  // namespace quelvo
