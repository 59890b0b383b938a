/*
 * Sends trace text to a hook or to a descriptor named by the environment, and builds the
 * level-gated failure lines with a quoted subject, errno name and byte dump. One mutex guards the
 * descriptor, the hook and its context. g_listened mirrors whether either exists, so failure sites
 * skip formatting when nothing listens. A thread-local scope subject fills in lines that name
 * none. The level starts at 0, so nothing is traced until Trace_Init or Trace_SetLevel raises it.
 */
#include "base/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/fork_child.h"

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
// Whether anything takes the lines (a hook or a sink): failure lines are not
// even formatted for a trace that would discard them.
std::atomic<bool> g_listened{false};

// Called after every change to the hook or descriptor, so the lock-free readers in On and
// TraceScope see the current answer.
void UpdateListened() { g_listened.store(g_hook != nullptr || g_sink_fd >= 0); }  // under g_sink_mutex

void Sink(const char *text) {
  std::lock_guard<std::mutex> lock(g_sink_mutex);
  // The hook takes precedence over the descriptor and is called with g_sink_mutex held, so it must
  // not call back into the trace.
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
  // secure_getenv yields null in a set-user-ID or similar process, which leaves the trace without
  // a sink.
  const char *where = secure_getenv(kTraceVariable);
  std::lock_guard<std::mutex> lock(g_sink_mutex);
  if (g_sink_owned && g_sink_fd >= 0) ::close(g_sink_fd);
  g_sink_fd = -1;
  g_sink_owned = false;
  if (!where || !*where) return UpdateListened();
  if (std::strcmp(where, "stderr") == 0) {
    g_sink_fd = STDERR_FILENO;
  } else {
    // Appends, and creates the file with owner-only permissions; close-on-exec keeps the
    // descriptor out of programs the process runs. A failed open leaves -1, which discards.
    g_sink_fd = ::open(where, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    g_sink_owned = g_sink_fd >= 0;
  }
  UpdateListened();
}

}  // namespace

void Trace_Init() {
  OpenSinkFromEnvironment();
  g_level.store(3);
}

uint8_t Trace_Level() { return g_level.load(); }

void Trace_AfterForkInChild() { RenewInForkChild(g_sink_mutex); }

void Trace_SetLevel(uint8_t level) {
  // Traced before the store: lowering the level to 0 still records the switch, while raising it
  // from 0 records nothing.
  Trace_Printf("DebugSwitch to %d!\r\n", level);
  g_level.store(level);
}

void Trace_SetLevelFromEnvironment() {
  const char *level = secure_getenv(kTraceLevelVariable);
  if (level && level[0] >= '0' && level[0] <= '9' && !level[1]) Trace_SetLevel(static_cast<uint8_t>(level[0] - '0'));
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

namespace {

constexpr size_t kFailLine = 1024;

thread_local const char *t_scope_subject = nullptr;

bool On(uint8_t level) {
  return g_listened.load(std::memory_order_relaxed) && g_level.load(std::memory_order_relaxed) >= level;
}

// Appends to a fixed line; what does not fit is cut (the line always ends).
struct Line {
  char text[kFailLine];
  size_t used = 0;

  void Add(const char *format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    AddV(format, args);
    va_end(args);
  }
  void AddV(const char *format, va_list args) {
    if (used >= sizeof text - 1) return;
    const int n = std::vsnprintf(text + used, sizeof text - used, format, args);
    // vsnprintf returns the untruncated length, so used is capped just before the terminator. With
    // 10 bytes free and 25 formatted, used grows by 9.
    if (n > 0) used += std::min(static_cast<size_t>(n), sizeof text - 1 - used);
  }
  void Head(const char *kind, int32_t code, const char *call) {
    Add("quelvo %s %d %s", kind, code, call ? call : "?");
  }
  void Put(char c) {
    if (used < sizeof text - 1) text[used++] = c;
  }
  // The subject quoted so that no byte of it can end or forge a line.
  void Subject(const char *subject) {
    if (!subject) subject = t_scope_subject;
    if (!subject) return;
    Add(" \"");
    size_t shown = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(subject); *p; ++p, ++shown) {
      // The cut counts source bytes, not output: an escaped byte still counts as one though it
      // takes four characters.
      if (shown == kTraceSubjectMax) {
        Add("...");
        break;
      }
      if (*p < 0x20 || *p == 0x7F || *p == '"' || *p == '\\') {
        Add("\\x%02x", *p);
      } else {
        Put(static_cast<char>(*p));
      }
    }
    Put('"');
  }
  // One line whatever a cause held.
  void End() {
    // Control bytes from a cause or errno text become '?', so the sink receives exactly one line.
    for (size_t i = 0; i < used; ++i)
      if (static_cast<unsigned char>(text[i]) < 0x20) text[i] = '?';
    // Keeps two bytes for the newline and terminator even when the text filled the buffer.
    if (used > sizeof text - 2) used = sizeof text - 2;
    text[used++] = '\n';
    text[used] = '\0';
    Sink(text);
  }
};

void AddErrno(Line &line, int error) {
  // These GNU extensions return null for an unknown number, which then shows as a bare number such
  // as "errno 9999".
  const char *name = strerrorname_np(error);
  const char *text = strerrordesc_np(error);
  if (name) {
    line.Add("%s %s", name, text ? text : "");
  } else {
    line.Add("errno %d", error);
  }
}

}  // namespace

bool Trace_Enabled(uint8_t level) { return On(level); }

// set_ records whether this scope replaced the thread's subject, so the destructor restores the
// outer subject only then, even if a sink appears or vanishes meanwhile. Nested scopes each keep
// the subject they replaced.
TraceScope::TraceScope(const char *subject) : set_(g_listened.load(std::memory_order_relaxed)) {
  if (!set_) return;
  outer_ = t_scope_subject;
  t_scope_subject = subject;
}

TraceScope::~TraceScope() {
  if (set_) t_scope_subject = outer_;
}

int32_t Trace_Errno(int32_t code, const char *call, const char *subject, int error) {
  if (!On(kTraceFailLevel)) return code;
  Line line;
  line.Head("fail", code, call);
  line.Subject(subject);
  line.Add(": ");
  AddErrno(line, error);
  line.End();
  return code;
}

int32_t Trace_FailV(int32_t code, const char *call, const char *subject, const char *cause_format, va_list args) {
  if (!On(kTraceFailLevel)) return code;
  Line line;
  line.Head("fail", code, call);
  line.Subject(subject);
  line.Add(": ");
  line.AddV(cause_format, args);
  line.End();
  return code;
}

int32_t Trace_Fail(int32_t code, const char *call, const char *subject, const char *cause_format, ...) {
  va_list args;
  va_start(args, cause_format);
  Trace_FailV(code, call, subject, cause_format, args);
  va_end(args);
  return code;
}

int32_t Trace_Bytes(int32_t code, const char *call, const char *subject, const void *bytes, size_t count,
                    const char *cause_format, ...) {
  va_list args;
  va_start(args, cause_format);
  Trace_FailV(code, call, subject, cause_format, args);
  va_end(args);
  // The failure line is written first under its own level check. The dump also needs
  // kTraceBytesLevel and a non-null buffer, and shows at most kTraceBytesMax bytes as two hex
  // digits each.
  if (!On(kTraceBytesLevel) || !bytes) return code;
  Line dump;
  dump.Head("bytes", code, call);
  dump.Add(" %zu:", count);
  const auto *b = static_cast<const uint8_t *>(bytes);
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < count && i < kTraceBytesMax; ++i) {
    dump.Put(' ');
    dump.Put(kDigits[b[i] >> 4]);
    dump.Put(kDigits[b[i] & 15]);
  }
  if (count > kTraceBytesMax) dump.Add(" ...");
  dump.End();
  return code;
}

int32_t Trace_Sys(int32_t code, const char *subject, const SysFailure &failure) {
  if (!On(kTraceFailLevel)) return code;
  // A non-zero errno takes precedence over the cause text; with neither, the cause reads "failed".
  if (failure.error) return Trace_Errno(code, failure.call, subject, failure.error);
  return Trace_Fail(code, failure.call, subject, "%s", failure.cause ? failure.cause : "failed");
}

void Trace_SetHook(TraceHook hook, void *context) {
  std::lock_guard<std::mutex> lock(g_sink_mutex);
  g_hook = hook;
  g_hook_context = context;
  UpdateListened();
}

}  // namespace quelvo
