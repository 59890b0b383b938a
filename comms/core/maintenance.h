// Service requests: formatting the controller's store, restarting it,
// restoring defaults, clearing its log, and its Ethernet MAC address.
#pragma once
#include <cstdint>

#include "link/conn_record.h"

namespace quelvo {

enum MaintenanceRequest : uint16_t {
  kReqLowFormat = 203,
  kReqReset = 204,
  kReqSetMac = 206,
  kReqGetMac = 207,
  kReqClearLog = 223,
  kReqDefaults = 227,
};

constexpr uint32_t kMacTextSize = 14;
constexpr int32_t kRomQarDefaults = 123;  // the defaults argument that restores the stored program

// The MAC text with its zero byte (at most 2044 bytes).
int32_t Maint_SetMac(ConnRecord &rec, const char *mac);
// At most 14 bytes, terminated when shorter; 20100 beyond.
int32_t Maint_GetMac(ConnRecord &rec, char *mac14);

}  // namespace quelvo
