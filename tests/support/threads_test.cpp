// The thread check of threads.h fails where it cannot look: with /proc
// unreadable (here a task directory that is missing, or empty) or read
// for another process, it sees no thread of the caller's and must not
// pass with a thread left behind.
#include "threads.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <string>
#include <thread>

namespace {

using testsupport::ThreadIds;

TEST(ThreadsLeftSince, FailsWhereItCannotSeeTheCallingThread) {
  // A sanitizer's runtime starts a thread of its own with the process's
  // first: one made and joined first, that thread is there before.
  std::thread([] {}).join();
  const ThreadIds before = testsupport::ThreadsNow();
  std::promise<void> release;
  std::thread left([done = release.get_future()]() mutable { done.wait(); });

  std::string empty = std::filesystem::temp_directory_path().string() + "/threads-test-XXXXXX";
  ASSERT_NE(mkdtemp(empty.data()), nullptr);
  struct Blind {
    const char *name;
    std::string taskDir;
  } const blinds[] = {
      {"no /proc", "/nonexistent-proc/self/task"},
      {"an empty task list", empty},
      {"another process's threads", "/proc/" + std::to_string(getppid()) + "/task"},
  };
  for (const Blind &blind : blinds) {
    SCOPED_TRACE(blind.name);
    EXPECT_EQ(testsupport::ThreadsLeftSince(before, blind.taskDir), ThreadIds{testsupport::kCallerUnseen});
  }
  std::filesystem::remove(empty);

  // Where it can look, the thread is seen until it has ended.
  EXPECT_EQ(testsupport::StartedSince(before).size(), 1u);
  release.set_value();
  left.join();
  EXPECT_EQ(testsupport::ThreadsLeftSince(before), ThreadIds{});
}

}  // namespace
