#include "exports/lib_init.h"

#include <atomic>
#include <mutex>

#include "base/trace.h"
#include "exports/library_callers.h"
#include "link/conn_table.h"
#include "pack/qsecure.h"

namespace quelvo {
namespace {

std::once_flag g_once;
std::atomic<int32_t> g_status{0};

void StartUp() {
  Trace_Init();
  Trace_SetLevel(2);
  Trace_SetLevelFromEnvironment();
  const int32_t rc = Qsecure_Init();
  if (rc != 0) {
    Trace_Printf("Qsecure init error.\r\n");
    g_status.store(rc);
  }
  // The connection table is constant-initialised: nothing to prepare, and
  // clearing it here could free links a static build opened earlier.
  LibCallers_Prepare();
}

// Load and unload of the shared object (in a static build: program start and
// exit, when anything of this file is linked in).
struct LoadUnload {
  LoadUnload() { Lib_Init(); }
  ~LoadUnload() { Lib_Shutdown(); }
};
LoadUnload g_load_unload;

}  // namespace

int32_t Lib_Init() {
  std::call_once(g_once, StartUp);
  return g_status.load();
}

int32_t Lib_Status() { return Lib_Init(); }

void Lib_Shutdown() {
  Trace_Printf("Unloading: %u connection records freed\r\n", Conn_CountRecords());
  // No open begins a link from here on (the unload would free it too early,
  // or leave it running on unmapped code).
  Conn_ShutTable(true);
  Conn_FreeAll();  // ends every call waiting on a link, opens under way too
  LibCallers_WaitLeft();
  // A program linked with the library's static form may still open links
  // once its shut-down ran; unloaded, nobody is left to.
  Conn_ShutTable(false);
}

}  // namespace quelvo
