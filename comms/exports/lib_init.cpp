#include "exports/lib_init.h"

#include <pthread.h>

#include <atomic>
#include <mutex>

#include "base/errors.h"
#include "base/trace.h"
#include "core/cycle_upload.h"
#include "exports/library_callers.h"
#include "link/conn_table.h"
#include "link/serial_transport.h"
#include "pack/qsecure.h"

namespace quelvo {
namespace {

std::once_flag g_once;
std::atomic<int32_t> g_status{0};

// A child made by fork runs the forking thread alone. What the parent's
// other threads held (links and their threads, locks, references, caller
// counts) would make the child wait for ever, and the parent's links are
// the parent's: the child lets go of its copies of their descriptors and
// of the rest, acting on nothing the parent still uses.
void InForkChild() {
  Trace_AfterForkInChild();
  Serial_AfterForkInChild();
  CycleUp_AfterForkInChild();
  Conn_AfterForkInChild();
  LibCallers_AfterForkInChild();
}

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
  // Removed with the library when it is unloaded.
  if (const int error = pthread_atfork(nullptr, nullptr, &InForkChild))
    Trace_Errno(err::kOs, "pthread_atfork", nullptr, error);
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
