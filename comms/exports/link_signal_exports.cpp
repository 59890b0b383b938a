// The command-lock exports.
#include "link/conn_transact.h"
#include "quelvo.h"

extern "C" QMC_API int32_t QMC_Signal_BasicP(QMC_HANDLE handle) { return quelvo::Conn_CommandLock(handle); }

extern "C" QMC_API int32_t QMC_Signal_BasicV(QMC_HANDLE handle) { return quelvo::Conn_CommandUnlock(handle); }
