// The main of every test program: GoogleTest's, and one thing more. A test
// program killed by a signal of a fault (SIGSEGV, SIGBUS, SIGABRT, SIGFPE,
// SIGILL) first prints the stack of the thread that took it on standard
// error, with functions, files and lines where the line tables tell them,
// so that CTest's output says where it died. A signal a sanitizer already
// handles is left to it: its report says more.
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

namespace {

constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
// Deep enough to reach the test's body from inside a toolkit's loop.
constexpr size_t kDeepest = 96;

void PrintStackAndEnd(int signo, siginfo_t *info, void *context) {
  std::fprintf(stderr, "\n*** test program killed by signal %d (%s); the stack of the thread that took it:\n",
               signo, strsignal(signo));
  backward::StackTrace stack;
  const auto *registers = static_cast<const ucontext_t *>(context);
  stack.load_from(reinterpret_cast<void *>(registers->uc_mcontext.gregs[REG_RIP]), kDeepest,
                  const_cast<ucontext_t *>(registers), info->si_addr);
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
  // A stack of its own, so that a thread that overflowed its stack still
  // gets its report (the main thread's; others report on theirs).
  static char alternate[1 << 20];
  stack_t stack{};
  stack.ss_sp = alternate;
  stack.ss_size = sizeof alternate;
  sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_sigaction = PrintStackAndEnd;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signo : kFaults)
    if (!HandledAlready(signo)) sigaction(signo, &action, nullptr);
}

}  // namespace

int main(int argc, char **argv) {
  ReportFaults();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
