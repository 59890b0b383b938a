// The main of every test program: GoogleTest's, and one thing more. A test
// program killed by a signal of a fault (SIGSEGV, SIGBUS, SIGABRT, SIGFPE,
// SIGILL) first prints the stack of the thread that took it on standard
// error, with functions, files and lines where the line tables tell them,
// so that CTest's output says where it died.
//
// Under a sanitizer the sanitizer reports them all instead (its report says
// more): it is told to take the signals it leaves alone by default, and no
// handler of ours is put in its way (one would run on the small stack it
// gives each thread, and make calls it reports as unsafe in a signal).
//
// The printing is not safe in a signal handler (it allocates and reads
// the program's files); that is accepted, as the process ends either way.
// The signal is then raised again with its default action, so the
// process ends as it would have (CTest still reads "SegFault").
#define BACKWARD_HAS_DW 1
#include <backward.hpp>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUELVO_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUELVO_TEST_SANITIZED 1
#endif
#endif

#ifdef QUELVO_TEST_SANITIZED
// Every fault's signal is the sanitizer's to report (what the environment's
// options say comes on top of this).
#define QUELVO_FAULT_SIGNALS "handle_segv=1:handle_sigbus=1:handle_abort=1:handle_sigfpe=1:handle_sigill=1"
extern "C" const char *__asan_default_options() { return QUELVO_FAULT_SIGNALS; }
extern "C" const char *__tsan_default_options() { return QUELVO_FAULT_SIGNALS; }
#endif

#ifndef QUELVO_TEST_SANITIZED
namespace {

constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
// Deep enough to reach the test's body from inside a toolkit's loop.
constexpr size_t kDeepest = 96;

char g_alternate[1 << 20];

void PrintStackAndEnd(int signo, siginfo_t *info, void *context) {
  std::fprintf(stderr, "\n*** test program killed by signal %d (%s); the stack of the thread that took it:\n",
               signo, strsignal(signo));
  backward::StackTrace stack;
#ifdef REG_RIP  // from the faulting instruction on, past the handler's frames
  auto *registers = static_cast<ucontext_t *>(context);
  stack.load_from(reinterpret_cast<void *>(registers->uc_mcontext.gregs[REG_RIP]), kDeepest, registers,
                  info->si_addr);
#else
  stack.load_here(kDeepest, context, info->si_addr);
#endif
  backward::Printer printer;
  printer.address = true;
  printer.snippet = false;  // one line a frame: CTest shows the whole output
  printer.print(stack, stderr);
  std::fflush(stderr);
  // SA_RESETHAND put the default action back: this ends the process.
  raise(signo);
  _exit(128 + signo);
}

bool HandledAlready(int signo) {
  struct sigaction current {};
  sigaction(signo, nullptr, &current);
  const bool info = (current.sa_flags & SA_SIGINFO) != 0;
  return info ? current.sa_sigaction != nullptr
              : current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
}

void ReportFaults() {
  // A stack of its own, so that an overflowed stack still gets its report
  // (the main thread's; the others report on theirs).
  stack_t stack{};
  stack.ss_sp = g_alternate;
  stack.ss_size = sizeof g_alternate;
  sigaltstack(&stack, nullptr);

  for (int signo : kFaults) {
    if (HandledAlready(signo)) continue;
    struct sigaction action {};
    action.sa_sigaction = PrintStackAndEnd;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(signo, &action, nullptr);
  }
}

}  // namespace
#endif

int main(int argc, char **argv) {
#ifndef QUELVO_TEST_SANITIZED
  ReportFaults();
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
