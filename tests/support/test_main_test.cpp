// A test program killed by a fault's signal says where it died: the stack
// of the thread that took the signal, down to the function that faulted,
// with its file. Where a sanitizer handles the signal, its report does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

// Real faults where the machine makes them; the rest as the kernel would
// send them.
[[gnu::noinline]] void DieOf(int signo) {
  switch (signo) {
    case SIGSEGV:
      *reinterpret_cast<volatile int *>(std::uintptr_t{8}) = 1;
      break;
    case SIGILL:
      __builtin_trap();
    case SIGABRT:
      std::abort();
    default:
      raise(signo);
  }
}

bool EndedBySignal(int status) { return WIFSIGNALED(status); }

}  // namespace

TEST(TestMainDeathTest, AFaultsSignalPrintsTheStackOfTheThreadThatTookIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int faults[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
  for (int signo : faults) {
    SCOPED_TRACE(strsignal(signo));
    EXPECT_EXIT(DieOf(signo), EndedBySignal, "DieOf[^\n]*(\n[^\n]*)*test_main_test\\.cpp|test_main_test\\.cpp[^\n]*DieOf");
    // On a thread of the program's own, not only on the main one.
    EXPECT_EXIT(std::thread([signo] { DieOf(signo); }).join(), EndedBySignal, "DieOf");
  }
}
