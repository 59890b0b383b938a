// The qmcsim program itself: it reports the port it chose, answers, goes
// silent and back on SIGUSR1, and ends cleanly on SIGTERM.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "loopback.h"
#include "peer.h"

namespace {

using simtest::Bytes;

// Reads one line from the program's output, waiting at most 5 s.
std::string ReadLine(int fd) {
  std::string line;
  char ch;
  while (line.empty() || line.back() != '\n') {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0 || ::read(fd, &ch, 1) != 1) break;
    line += ch;
  }
  return line;
}

// Sends a state request; true when its reply comes within the wait.
bool Answered(uint16_t port, int wait_ms) {
  const int fd = testsupport::ConnectLoopback(port);
  bool ok = false;
  if (fd >= 0) {
    Bytes req = simtest::Command(1, 1);
    ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    pollfd p{fd, POLLIN, 0};
    uint8_t buf[64];
    ok = ::poll(&p, 1, wait_ms) > 0 && ::recv(fd, buf, sizeof buf, 0) > 0;
  }
  ::close(fd);
  return ok;
}

TEST(SimProgram, RunsStandAlone) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  const char *argv[] = {QMCSIM_PROGRAM, "--listen", "127.0.0.1:0", "--robot", "scara4", nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, QMCSIM_PROGRAM, &fa, nullptr, const_cast<char **>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);

  std::string line = ReadLine(out[0]);
  unsigned port = 0;
  EXPECT_EQ(std::sscanf(line.c_str(), "listening on 127.0.0.1:%u", &port), 1) << line;
  EXPECT_EQ(ReadLine(out[0]), "robot FRAME 1 with 4 axes, parameters at TABLE(100)\n");
  EXPECT_TRUE(Answered(static_cast<uint16_t>(port), 2000));
  ::kill(pid, SIGUSR1);
  EXPECT_EQ(ReadLine(out[0]), "silent\n");
  EXPECT_FALSE(Answered(static_cast<uint16_t>(port), 200));
  EXPECT_EQ(ReadLine(out[0]), "left a request unanswered\n");  // told once
  EXPECT_FALSE(Answered(static_cast<uint16_t>(port), 200));
  ::kill(pid, SIGUSR1);
  EXPECT_EQ(ReadLine(out[0]), "answering\n");
  EXPECT_TRUE(Answered(static_cast<uint16_t>(port), 2000));
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(out[0]);
}

}  // namespace
