#include "base/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace quelvo {
namespace {

// All constant-initialised: the trace works from the load-time constructor
// and until the unload-time destructor, whatever order other files start in.
std::atomic<uint8_t> g_level{0};
std::mutex g_sink_mutex;
int g_sink_fd = -1;            // under g_sink_mutex; -1 discards
bool g_sink_owned = false;     // a file we opened (stderr is not ours)
TraceHook g_hook = nullptr;    // under g_sink_mutex
void *g_hook_context = nullptr;

void Sink(const char *text) {
  std::lock_guard<std::mutex> lock(g_sink_mutex);
  if (g_hook) {
    g_hook(text, g_hook_context);
  } else if (g_sink_fd >= 0) {
    const size_t n = std::strlen(text);
    for (size_t done = 0; done < n;) {
      const ssize_t w = ::write(g_sink_fd, text + done, n - done);
      if (w <= 0) break;  // a broken sink is dropped, never retried forever
      done += static_cast<size_t>(w);
    }
  }
}

void OpenSinkFromEnvironment() {
  const char *where = secure_getenv(kTraceVariable);
  std::lock_guard<std::mutex> lock(g_sink_mutex);
  if (g_sink_owned && g_sink_fd >= 0) ::close(g_sink_fd);
  g_sink_fd = -1;
  g_sink_owned = false;
  if (!where || !*where) return;
  if (std::strcmp(where, "stderr") == 0) {
    g_sink_fd = STDERR_FILENO;
  } else {
    g_sink_fd = ::open(where, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    g_sink_owned = g_sink_fd >= 0;
  }
}

}  // namespace

void Trace_Init() {
  OpenSinkFromEnvironment();
  g_level.store(3);
}

uint8_t Trace_Level() { return g_level.load(); }

void Trace_SetLevel(uint8_t level) {
  Trace_Printf("DebugSwitch to %d!\r\n", level);
  g_level.store(level);
}

void Trace_Printf(const char *format, ...) {
  if (g_level.load() == 0 || !format) return;
  char line[kTraceLine];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  Sink(line);
}

void Trace_SetHook(TraceHook hook, void *context) {
  std::lock_guard<std::mutex> lock(g_sink_mutex);
  g_hook = hook;
  g_hook_context = context;
}

}  // namespace quelvo
