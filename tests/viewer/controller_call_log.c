/* Preloaded into the shipped viewer by its tests (LD_PRELOAD): each
 * controller call the viewer makes, through the library or the auxiliary
 * library, is written to a log as it begins and as it ends, in the order
 * the calls happen, so that a test can tell what the window waited for by
 * the order of events rather than by how long things took:
 *
 *   <call> begin <1 on the window's thread, else 0>
 *   <call> end <result>
 *
 * Settings (environment):
 *   QUELVO_TEST_CALL_LOG   the file the lines are appended to (required)
 *   QUELVO_TEST_SEARCH_MS  how much longer each network search lasts, so
 *                          that nothing a crowded machine does to a window
 *                          can pass for waiting on one
 *
 * Each line is one write to a file opened for appending: lines of several
 * threads never mix, and each stands where its event happened. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "qaux.h"
#include "quelvo.h"

static int g_log = -1;
static long g_searchMs;

/* The window's thread is the program's first: its thread id is the pid. */
static int OnWindowThread(void) { return gettid() == getpid(); }

static void Line(const char *call, const char *event, long value) {
  char text[128];
  const int n = snprintf(text, sizeof text, "%s %s %ld\n", call, event, value);
  if (g_log >= 0 && n > 0 && (size_t)n < sizeof text && write(g_log, text, (size_t)n) != n) abort();
}

static void *Next(const char *name) {
  void *f = dlsym(RTLD_NEXT, name);  /* the library's own, after this one */
  if (!f) {
    fprintf(stderr, "controller_call_log: no %s to wrap\n", name);
    abort();
  }
  return f;
}

static void SleepMs(long ms) {
  struct timespec left = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

__attribute__((constructor)) static void Start(void) {
  const char *path = getenv("QUELVO_TEST_CALL_LOG");
  if (path && *path) g_log = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const char *ms = getenv("QUELVO_TEST_SEARCH_MS");
  if (ms && *ms) g_searchMs = strtol(ms, NULL, 10);
}

/* One wrapper per call: its line at the start, the real call (after the
 * added wait, for a search), its line with the result. The real function
 * is looked up on first use. */
#define WRAP(name, extraMs, params, args)                                 \
  int32_t name params {                                                  \
    typedef int32_t(*Fn) params;                                         \
    static Fn real;                                                      \
    Fn f = __atomic_load_n(&real, __ATOMIC_ACQUIRE);                     \
    if (!f) {                                                            \
      void *address = Next(#name);                                       \
      memcpy(&f, &address, sizeof f); /* dlsym's answer as a function */ \
      __atomic_store_n(&real, f, __ATOMIC_RELEASE);                      \
    }                                                                    \
    Line(#name, "begin", OnWindowThread());                              \
    if ((extraMs) > 0) SleepMs(extraMs);                                 \
    const int32_t result = f args;                                       \
    Line(#name, "end", result);                                          \
    return result;                                                       \
  }

WRAP(QMC_SearchEth, g_searchMs, (char *text, uint32_t size, int32_t wait_ms), (text, size, wait_ms))
WRAP(QMC_SearchAndOpenEth, 0, (const char *address, uint32_t wait_ms, QMC_HANDLE *handle), (address, wait_ms, handle))
WRAP(QMC_OpenEth, 0, (const char *connect, QMC_HANDLE *handle), (connect, handle))
WRAP(QMC_Open, 0, (int32_t kind, const char *connect, QMC_HANDLE *handle), (kind, connect, handle))
WRAP(QMC_OpenCom, 0, (int32_t port, QMC_HANDLE *handle), (port, handle))
WRAP(QMC_PeakCom, 0, (int32_t port, int32_t timeout_ms, QMC_HANDLE *handle), (port, timeout_ms, handle))
WRAP(QMC_GetState, 0, (QMC_HANDLE handle, uint8_t *state), (handle, state))
WRAP(QMC_Close, 0, (QMC_HANDLE handle), (handle))
WRAP(QAux_Execute, 0, (QMC_HANDLE handle, const char *command, char *reply, uint32_t replySize),
     (handle, command, reply, replySize))
WRAP(QAux_DirectCommand, 0, (QMC_HANDLE handle, const char *command, char *reply, uint32_t replySize),
     (handle, command, reply, replySize))
WRAP(QAux_Direct_GetTable, 0, (QMC_HANDLE handle, uint32_t start, uint32_t count, float *values),
     (handle, start, count, values))
WRAP(QAux_Close, 0, (QMC_HANDLE handle), (handle))
