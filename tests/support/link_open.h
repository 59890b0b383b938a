// Links opened the way the connection exports open them: a record from the
// table, opened as a link of the given kind. A record that fails to open
// goes back to the table, so a failed open leaves no slot taken.
#pragma once
#include <cstdint>
#include <string>

#include "link/conn_table.h"

namespace testsupport {

inline quelvo::ConnHandle OpenLink(int32_t kind, const std::string &connect,
                                   uint32_t timeout_ms = quelvo::kConnDefaultTimeoutMs) {
  quelvo::ConnRecord *rec = quelvo::Conn_Alloc();
  if (!rec) return nullptr;
  if (quelvo::Conn_Open(kind, connect.c_str(), rec, timeout_ms) != 0) {
    quelvo::Conn_Free(rec);
    return nullptr;
  }
  return quelvo::Conn_HandleOf(rec);
}

inline void CloseLink(quelvo::ConnHandle h) {
  quelvo::ConnRef r = quelvo::Conn_Use(h);
  if (r) quelvo::Conn_Close(r.get());
}

}  // namespace testsupport
