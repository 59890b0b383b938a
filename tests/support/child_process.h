// Another program started by a test: its standard input and output are
// pipes to the test; its environment is the test's with some variables
// added. Reading waits for a text to appear, running the test's own work
// (e.g. its toolkit's loop, when the other program may be asking it for
// something) between looks. Ending closes its input, waits for it to exit
// and, past the deadline, kills it.
//
//   testsupport::ChildProcess sim({path, "--listen", "127.0.0.1:0"});
//   ASSERT_TRUE(sim.Started());
//   std::string out = sim.ReadUntil("listening on");
//   ...
//   sim.Stop(SIGTERM);    // or End() to close its input and wait
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class ChildProcess {
 public:
  using Env = std::vector<std::pair<std::string, std::string>>;

  explicit ChildProcess(const std::vector<std::string>& args, const Env& env = {}) {
    int toChild[2], fromChild[2];
    if (args.empty() || pipe2(toChild, O_CLOEXEC) != 0) return;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
      close(toChild[0]);
      close(toChild[1]);
      return;
    }
    // Everything the child needs is made before the fork.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> assignments;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const auto& kv : env) replaced = replaced || entry.compare(0, kv.first.size() + 1, kv.first + "=") == 0;
      if (!replaced) assignments.push_back(entry);
    }
    for (const auto& kv : env) assignments.push_back(kv.first + "=" + kv.second);
    std::vector<char*> envp;
    for (std::string& a : assignments) envp.push_back(a.data());
    envp.push_back(nullptr);
    m_pid = fork();
    if (m_pid == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    m_in = toChild[1];
    m_out = fromChild[0];
    if (m_pid < 0) Close();
  }
  ~ChildProcess() { Stop(SIGKILL); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }

  // What the child wrote until `until` appeared (empty: until it closed
  // its output) or the deadline passed; idle runs between looks.
  std::string ReadUntil(const std::string& until = std::string(), const std::function<void()>& idle = {},
                        int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (m_out >= 0 && std::chrono::steady_clock::now() < deadline) {
      if (!until.empty() && m_read.find(until) != std::string::npos) break;
      pollfd fd{m_out, POLLIN, 0};
      if (poll(&fd, 1, idle ? 5 : 50) > 0) {
        char buf[256];
        const ssize_t n = read(m_out, buf, sizeof buf);
        if (n <= 0) break;
        m_read.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (idle) idle();
    }
    return m_read;
  }
  // Everything read so far, with what the child has written meanwhile
  // (without waiting for more).
  const std::string& Output() {
    pollfd fd{m_out, POLLIN, 0};
    char buf[256];
    while (m_out >= 0 && poll(&fd, 1, 0) > 0) {
      const ssize_t n = read(m_out, buf, sizeof buf);
      if (n <= 0) break;
      m_read.append(buf, static_cast<size_t>(n));
    }
    return m_read;
  }

  bool Write(const std::string& text) {
    return m_in >= 0 && write(m_in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  // Closes the child's input and waits for it to exit (idle runs
  // meanwhile); kills it past the deadline. The exit status, or -1.
  int End(const std::function<void()>& idle = {}, int seconds = 20) {
    if (m_in >= 0) close(m_in);
    m_in = -1;
    return Wait(idle, seconds);
  }

  // Sends the signal, then waits as End does.
  int Stop(int signal, const std::function<void()>& idle = {}, int seconds = 20) {
    if (m_pid > 0) kill(m_pid, signal);
    return End(idle, seconds);
  }

 private:
  int Wait(const std::function<void()>& idle, int seconds) {
    if (m_pid <= 0) {
      Close();
      return -1;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
        break;
      }
      if (idle)
        idle();
      else
        usleep(5000);
    }
    m_pid = -1;
    Close();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Close() {
    if (m_in >= 0) close(m_in);
    if (m_out >= 0) close(m_out);
    m_in = m_out = -1;
  }

  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  std::string m_read;
};

}  // namespace testsupport
