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

char g_alternate[1 << 20];

// On the small alternate stack of another handler (a sanitizer's, ending
// the process after its own report), resolving the lines would overflow it.
bool OnBorrowedStack() {
  stack_t current{};
  return sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_ONSTACK) && current.ss_sp != g_alternate;
}

void PrintStackAndEnd(int signo, siginfo_t *info, void *context) {
  std::fprintf(stderr, "\n*** test program killed by signal %d (%s)", signo, strsignal(signo));
  if (OnBorrowedStack()) {
    std::fprintf(stderr, " inside another handler: see its report above\n");
    raise(signo);
    _exit(128 + signo);
  }
  std::fprintf(stderr, "; the stack of the thread that took it:\n");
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

// SIGSEGV and SIGBUS may come of an overflowed stack: they are taken on
// a stack of their own (the main thread's; a thread with none set takes
// them on its own). The others are taken where they happen, as a small
// alternate stack a runtime may have given a thread would not hold the
// resolution of the stack's lines.
bool OnAlternateStack(int signo) { return signo == SIGSEGV || signo == SIGBUS; }

void ReportFaults() {
  stack_t stack{};
  stack.ss_sp = g_alternate;
  stack.ss_size = sizeof g_alternate;
  sigaltstack(&stack, nullptr);

  for (int signo : kFaults) {
    if (HandledAlready(signo)) continue;
    struct sigaction action {};
    action.sa_sigaction = PrintStackAndEnd;
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_RESETHAND | (OnAlternateStack(signo) ? SA_ONSTACK : 0);
    sigemptyset(&action.sa_mask);
    sigaction(signo, &action, nullptr);
  }
}

}  // namespace

int main(int argc, char **argv) {
  ReportFaults();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
