// Linked into every harness of the library: the trace is heard at its
// highest level by a hook that drops each line, so the failure lines the
// inputs cause (their subjects and received bytes too) are formatted, and
// fuzzed, with the parsers that trace them.
#include "base/trace.h"

namespace {

struct TraceHeard {
  TraceHeard() {
    quelvo::Trace_SetHook([](const char *, void *) {}, nullptr);
    quelvo::Trace_SetLevel(9);
  }
} g_trace_heard;

}  // namespace
