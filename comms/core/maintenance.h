// Service requests: formatting the controller's store, restarting it,
// restoring defaults, clearing its log, and its Ethernet MAC address.
#pragma once
#include <cstdint>

#include "link/conn_record.h"

namespace quelvo {

enum MaintenanceRequest : uint16_t {
  REQ_LOW_FORMAT = 203,
  REQ_RESET = 204,
  REQ_SET_MAC = 206,
  REQ_GET_MAC = 207,
  REQ_CLEAR_LOG = 223,
  REQ_DEFAULTS = 227,
};

constexpr uint32_t kMacTextSize = 14;
constexpr int32_t kRomQarDefaults = 123;  // the defaults argument that restores the stored program

// The MAC text with its zero byte (at most 2044 bytes).
int32_t Maint_SetMac(ConnRecord &rec, const char *mac);
// At most 14 bytes, terminated when shorter; 20100 beyond.
int32_t Maint_GetMac(ConnRecord &rec, char *mac14);

}  // namespace quelvo
