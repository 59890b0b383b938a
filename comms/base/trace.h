// The library's debug trace: a level-gated formatter whose output is
// discarded unless a sink is chosen. Setting QUELVO_TRACE before the library
// loads routes it to "stderr" or appends it to the file it names, and
// QUELVO_TRACE_LEVEL sets the level it starts at; tests may install a hook
// instead.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace quelvo {

constexpr const char *kTraceVariable = "QUELVO_TRACE";
constexpr const char *kTraceLevelVariable = "QUELVO_TRACE_LEVEL";
constexpr size_t kTraceLine = 128;  // longer lines are cut

using TraceHook = void (*)(const char *text, void *context);

// Level 3, and the sink the environment names (none: discard).
void Trace_Init();
// Traces "DebugSwitch to <level>!" at the old level, then stores the new one.
void Trace_SetLevel(uint8_t level);
uint8_t Trace_Level();
// The level QUELVO_TRACE_LEVEL names (0 to 9), through Trace_SetLevel; a
// variable that is unset or not one such digit leaves the level as it is.
void Trace_SetLevelFromEnvironment();
// Formats (printf-style) and passes the text to the sink; nothing at level 0.
void Trace_Printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Receives every traced line in place of the sink; null restores the sink.
void Trace_SetHook(TraceHook hook, void *context);
// In a child after fork, alone: the sink's lock may have been held by a
// thread of the parent.
void Trace_AfterForkInChild();

// Failure lines. Every place that turns a system or parse failure into an
// error code traces one line saying why, and returns the code unchanged:
//   quelvo fail <code> <call> "<subject>": <cause>
// <call> names what failed (a system call, a parser, a check); <subject> the
// path, address or device it was about (when null, the subject of the
// thread's TraceScope, else left out; quotes, backslashes and control bytes
// appear as \xNN, and it is cut at kTraceSubjectMax characters); <cause> the
// errno's name and text ("ENOENT No such file or directory") or words. These
// lines are not cut at kTraceLine. Secrets (passwords, keys, digests) never
// go into a subject or a cause. Protocol faults add, from kTraceBytesLevel
// on, the bytes received:
//   quelvo bytes <code> <call> <count>: 01 48 0a ...
// While the trace is off these only compare the level and return.
constexpr uint8_t kTraceFailLevel = 1;
constexpr uint8_t kTraceBytesLevel = 3;
constexpr size_t kTraceSubjectMax = 320;
constexpr size_t kTraceBytesMax = 256;  // more are cut, with " ..."

// Whether lines of this level are traced: for a site that must prepare its
// cause (ask a decoder for its message) before it can trace it.
bool Trace_Enabled(uint8_t level = kTraceFailLevel);
int32_t Trace_Errno(int32_t code, const char *call, const char *subject, int error);
int32_t Trace_Fail(int32_t code, const char *call, const char *subject, const char *cause_format, ...)
    __attribute__((format(printf, 4, 5)));
// The same for a helper that forwards its own cause format.
int32_t Trace_FailV(int32_t code, const char *call, const char *subject, const char *cause_format, va_list args);
int32_t Trace_Bytes(int32_t code, const char *call, const char *subject, const void *bytes, size_t count,
                    const char *cause_format, ...) __attribute__((format(printf, 6, 7)));

// While one lives, failure lines of its thread that have no subject of their
// own name its subject: a reader of a file sets one, and the parsers it calls
// need not know the path. While nothing takes the trace it sets nothing.
class TraceScope {
 public:
  explicit TraceScope(const char *subject);
  ~TraceScope();
  TraceScope(const TraceScope &) = delete;
  TraceScope &operator=(const TraceScope &) = delete;

 private:
  const char *outer_ = nullptr;
  bool set_;
};

// A system call's failure, kept by an object whose caller decides the code,
// and traced by that caller.
struct SysFailure {
  const char *call = nullptr;  // null: nothing failed
  int error = 0;               // its errno, or 0 and then:
  const char *cause = nullptr;  // what was wrong with a result the call gave
};
int32_t Trace_Sys(int32_t code, const char *subject, const SysFailure &failure);

}  // namespace quelvo
