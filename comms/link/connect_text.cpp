/*
 * Turns the non-Ethernet connect texts into what a link opens: a serial port number, a card class
 * with its per-class index and overall device number, or a local controller index with its
 * canonical text. Card texts are checked against the cards the device bus counts at the moment of
 * the call, so the same text can resolve differently as cards come and go.
 */
#include "link/connect_text.h"

#include <strings.h>

#include <cctype>
#include <cstdio>

#include "base/errors.h"
#include "link/device_bus.h"

namespace quelvo {
namespace {

// Decimal digits to the end of the text; saturates instead of overflowing.
bool ReadNumber(const char *p, uint32_t *out) {
  // An empty text or one not starting with a digit fails, so "COM" alone or "COM x" is an argument
  // error.
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  uint64_t n = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    n = n * 10 + static_cast<uint64_t>(*p - '0');
    // Clamping after each digit keeps n below 0xFFFFFFFF * 10 + 9, so further digits never
    // overflow 64 bits; "99999999999" reads as 0xFFFFFFFF.
    if (n > 0xFFFFFFFFu) n = 0xFFFFFFFFu;
  }
  if (*p) return false;
  *out = static_cast<uint32_t>(n);
  return true;
}

}  // namespace

int32_t Conn_ParseComPort(const char *text, uint32_t *port) {
  if (!text || strncasecmp(text, "COM", 3) != 0) return err::kArgument;
  const char *p = text + 3;
  while (*p == ' ') ++p;
  const bool negative = *p == '-';  // a number, though never a port: the serial open refuses it
  if (!ReadNumber(p + negative, port)) return err::kArgument;
  if (negative) *port = 0xFFFFFFFFu;
  return err::kOk;
}

int32_t Conn_ParseCard(const char *text, CardTarget *out) {
  if (!text) return err::kArgument;
  const bool pcie = strncasecmp(text, "PCIE", 4) == 0;  // before "PCI", which it starts with
  if (!pcie && strncasecmp(text, "PCI", 3) != 0) return err::kArgument;
  uint32_t n = 0;
  if (!ReadNumber(text + (pcie ? 4 : 3), &n) || n == 0) return err::kArgument;
  const uint32_t pci = static_cast<uint32_t>(Conn_CountPciCards());
  const uint32_t pcie_count = static_cast<uint32_t>(Conn_CountPcieCards());
  CardTarget t;
  // n is at least 1 here, so n - 1 cannot wrap. A "PCI<n>" past the PCI cards falls through to the
  // PCIe ones: with 2 PCI cards, "PCI3" gives PCIe index 0 and device number 2.
  if (!pcie && n - 1 < pci) {
    t.card_class = CardClass::Pci;
    t.index = static_cast<int16_t>(n - 1);
    t.device_number = t.index;
  } else {
    const uint32_t index = pcie ? n - 1 : n - 1 - pci;
    if (index >= pcie_count) return err::kCardNumber;
    t.card_class = CardClass::Pcie;
    t.index = static_cast<int16_t>(index);
    t.device_number = static_cast<int16_t>(pci + index);
  }
  *out = t;
  return err::kOk;
}

void Conn_ParseLocal(const char *text, int16_t *index, char *canonical, uint32_t size) {
  uint32_t n = 0;
  if (text && strncasecmp(text, "LOCAL", 5) == 0) {
    const char *p = text + 5;
    // Reading stops once n reaches 0x7FFF and leaves any later characters unread; the clamp below
    // catches a last digit that took n past it.
    for (; std::isdigit(static_cast<unsigned char>(*p)) && n < 0x7FFF; ++p) n = n * 10 + static_cast<uint32_t>(*p - '0');
    if (n > 0x7FFF) n = 0x7FFF;
  }
  *index = static_cast<int16_t>(n > 0 ? n - 1 : 0);
  if (canonical && size) std::snprintf(canonical, size, "LOCAL%d", *index + 1);
}

int32_t Conn_CountPciCards() { return DeviceBus::Count(DeviceClass::Pci); }
int32_t Conn_CountPcieCards() { return DeviceBus::Count(DeviceClass::Pcie); }
int32_t Conn_CountLocalDevices() { return DeviceBus::Count(DeviceClass::Local); }

}  // namespace quelvo
