// Another program started by a test or a benchmark (the shipped viewer and
// simulator, a helper): its standard input and output are pipes to us, its
// standard error is ours, its environment ours with some variables set.
// It is killed when we end, however we end. Reading waits for a text to
// appear, running the caller's own work (e.g. its toolkit's loop, when the
// other program may be asking it for something) between looks. Ending
// closes its input, waits for it to exit and, past the deadline, kills it;
// the destructor ends it the same way after a SIGTERM.
//
//   testsupport::ChildProcess sim({path, "--listen", "127.0.0.1:0"});
//   ASSERT_TRUE(sim.Started());
//   std::string out = sim.ReadUntil("listening on");       // all it wrote
//   std::string line = sim.WaitForLine("listening on ");   // or line by line
//   ...
//   sim.Stop(SIGTERM);    // or End() to close its input and wait
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess {
 public:
  using Env = std::map<std::string, std::string>;
  static constexpr int kDeadlineMs = 20000;

  // args[0] is the program's path.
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
      const size_t eq = entry.find('=');
      if (eq == std::string::npos || env.count(entry.substr(0, eq)) == 0) assignments.push_back(entry);
    }
    for (const auto& kv : env) assignments.push_back(kv.first + "=" + kv.second);
    std::vector<char*> envp;
    for (std::string& a : assignments) envp.push_back(a.data());
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
      // Ends with us, however we end.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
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
  ~ChildProcess() { Stop(SIGTERM, {}, 10000); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }

  // What the child wrote until `until` appeared (empty: until it closed
  // its output) or the deadline passed; idle runs between looks.
  std::string ReadUntil(const std::string& until = std::string(), const std::function<void()>& idle = {},
                        int ms = kDeadlineMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (m_out >= 0 && Clock::now() < deadline) {
      if (!until.empty() && m_read.find(until) != std::string::npos) break;
      if (!ReadSome(idle ? 5 : 50) && idle) idle();
    }
    return m_read;
  }
  // Everything read so far, with what the child has written meanwhile
  // (without waiting for more).
  const std::string& Output() {
    while (ReadSome(0)) {
    }
    return m_read;
  }

  // The next whole line of output that contains `part`, without its line
  // end; the lines before it are passed over, and a later call starts
  // after it. Empty when none came within ms or the output ended.
  std::string WaitForLine(const std::string& part, int ms = kDeadlineMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      size_t nl;
      while ((nl = m_read.find('\n', m_lineStart)) != std::string::npos) {
        const std::string line = m_read.substr(m_lineStart, nl - m_lineStart);
        m_lineStart = nl + 1;
        if (line.find(part) != std::string::npos) return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (m_out < 0 || (!ReadSome(left > 0 ? static_cast<int>(left) : 0) && Clock::now() >= deadline)) return "";
    }
  }

  bool Write(const std::string& text) {
    return m_in >= 0 && write(m_in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  void Signal(int signal) {
    if (m_pid > 0) kill(m_pid, signal);
  }

  // Waits up to ms for the child to exit, without ending it (idle runs
  // meanwhile). Its exit code; -1 when a signal ended it or it never
  // started; kStillRunning when it still runs.
  static constexpr int kStillRunning = -2;
  int WaitForExit(int ms, const std::function<void()>& idle = {}) {
    if (m_pid <= 0) return m_exit;
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
      if (Clock::now() >= deadline) return kStillRunning;
      if (idle)
        idle();
      else
        usleep(5000);
    }
    m_pid = -1;
    m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    Close();
    return m_exit;
  }

  // Closes the child's input and waits for it to exit (idle runs
  // meanwhile); kills it past the deadline. Its exit code, or -1.
  int End(const std::function<void()>& idle = {}, int ms = kDeadlineMs) {
    if (m_in >= 0) close(m_in);
    m_in = -1;
    const int code = WaitForExit(ms, idle);
    if (code != kStillRunning) return code;
    kill(m_pid, SIGKILL);
    WaitForExit(ms);
    return -1;
  }

  // Sends the signal, then ends it as End does.
  int Stop(int signal, const std::function<void()>& idle = {}, int ms = kDeadlineMs) {
    Signal(signal);
    return End(idle, ms);
  }

 private:
  using Clock = std::chrono::steady_clock;

  // Appends what the child has written within ms; false when nothing came
  // (its output closed, or the time passed).
  bool ReadSome(int ms) {
    if (m_out < 0) return false;
    pollfd fd{m_out, POLLIN, 0};
    if (poll(&fd, 1, ms) <= 0) return false;
    char buf[512];
    const ssize_t n = read(m_out, buf, sizeof buf);
    if (n <= 0) {
      close(m_out);
      m_out = -1;
      return false;
    }
    m_read.append(buf, static_cast<size_t>(n));
    return true;
  }
  void Close() {
    if (m_in >= 0) close(m_in);
    if (m_out >= 0) close(m_out);
    m_in = m_out = -1;
  }

  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  int m_exit = -1;
  std::string m_read;
  size_t m_lineStart = 0;  // where WaitForLine looks next
};

}  // namespace testsupport
