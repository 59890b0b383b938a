// The library's debug trace: a level-gated formatter whose output is
// discarded unless a sink is chosen. Setting QUELVO_TRACE before the library
// loads routes it to "stderr" or appends it to the file it names; tests may
// install a hook instead.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvo {

constexpr const char *kTraceVariable = "QUELVO_TRACE";
constexpr size_t kTraceLine = 128;  // longer lines are cut

using TraceHook = void (*)(const char *text, void *context);

// Level 3, and the sink the environment names (none: discard).
void Trace_Init();
// Traces "DebugSwitch to <level>!" at the old level, then stores the new one.
void Trace_SetLevel(uint8_t level);
uint8_t Trace_Level();
// Formats (printf-style) and passes the text to the sink; nothing at level 0.
void Trace_Printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Receives every traced line in place of the sink; null restores the sink.
void Trace_SetHook(TraceHook hook, void *context);

}  // namespace quelvo
