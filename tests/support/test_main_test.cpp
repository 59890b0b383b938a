// A test program killed by a fault's signal says where it died: the stack
// of the thread that took the signal, down to the function that faulted,
// with its file. Under a sanitizer its report does, and it ends the
// process its own way (a signal or an exit code of its own).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <future>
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

bool Died(int status) { return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0); }

// Ends the process while a thread of it holds its block of a run-time-loaded
// module's thread-local storage, as a toolkit's worker thread may at the end
// of a GUI test. The thread stays blocked until the process is gone.
[[noreturn]] void ExitWithAModulesBlockAlive() {
  void *module = dlopen(THREAD_LOCAL_MODULE, RTLD_NOW);
  if (module == nullptr) _exit(3);
  auto block = reinterpret_cast<void *(*)()>(dlsym(module, "thread_local_block"));
  if (block == nullptr) _exit(4);
  std::promise<void *> touched;
  std::thread([block, &touched] {
    touched.set_value(block());
    pause();
  }).detach();
  if (touched.get_future().get() == nullptr) _exit(5);
  std::exit(0);
}

}  // namespace

TEST(TestMainDeathTest, AFaultsSignalPrintsTheStackOfTheThreadThatTookIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int faults[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
  for (int signo : faults) {
    SCOPED_TRACE(strsignal(signo));
    EXPECT_EXIT(DieOf(signo), Died, "DieOf[^\n]*(\n[^\n]*)*test_main_test\\.cpp|test_main_test\\.cpp[^\n]*DieOf");
    // On a thread of the program's own, not only on the main one.
    EXPECT_EXIT(std::thread([signo] { DieOf(signo); }).join(), Died, "DieOf");
  }
}

// The leak check at exit stops every thread and reads what each one holds,
// this block too; it ends the process cleanly.
TEST(TestMainDeathTest, AThreadHoldingALoadedModulesThreadLocalBlockLetsTheProgramEndCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitWithAModulesBlockAlive(), ::testing::ExitedWithCode(0), "");
}
