// The command-lock exports. The lock is the record's, so both work on a link
// that closed meanwhile, as long as its record is still in the table.
#include "exports/export_prologue.h"
#include "link/conn_transact.h"

using namespace quelvo;

extern "C" QMC_API int32_t QMC_Signal_BasicP(QMC_HANDLE handle) {
  return OnAnyLink(handle, [](ConnRecord &rec) { return Conn_CommandLock(rec); });
}

extern "C" QMC_API int32_t QMC_Signal_BasicV(QMC_HANDLE handle) {
  return OnAnyLink(handle, [](ConnRecord &rec) { return Conn_CommandUnlock(rec); });
}
