// The qmcsim program itself: it reports the port it chose, answers, goes
// silent and back on SIGUSR1, ends cleanly on SIGTERM, SIGINT and SIGHUP,
// and makes and takes away what it serves in the file system.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// The program started with `args`, its standard output and error read
// through pipes.
class Child {
 public:
  explicit Child(std::vector<std::string> args) {
    args.insert(args.begin(), QMCSIM_PROGRAM);
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&fa, fd);
    if (posix_spawn(&pid_, QMCSIM_PROGRAM, &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    ::close(out_);
    ::close(err_);
  }
  bool Started() const { return pid_ > 0; }
  // The first output line that starts with `head` (empty when it ends first).
  std::string LineStarting(const std::string &head) {
    for (std::string line = ReadLine(out_); !line.empty(); line = ReadLine(out_))
      if (line.rfind(head, 0) == 0) return line.substr(0, line.size() - 1);
    return "";
  }
  void Signal(int sig) { ::kill(pid_, sig); }
  // The exit status, or 128 + the signal that ended it.
  int Wait() {
    int status = 0;
    if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string Errors() {
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(err_, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    return text;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
};

std::string LinkTarget(const std::string &path) {
  char buf[256];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

bool Exists(const std::string &path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

class SimProgramFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(mkdtemp(dir_), nullptr); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string &name) const { return std::string(dir_) + "/" + name; }

 private:
  char dir_[40] = "/tmp/qmcsim_program_XXXXXX";
};

// However it is stopped, the program ends well and takes its link away, so
// that the next start with the same link works.
TEST_F(SimProgramFiles, EveryStopSignalRemovesTheSerialLink) {
  const std::string link = Path("ttyQMC");
  for (int sig : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    Child sim({"--serial-link", link});
    ASSERT_TRUE(sim.Started());
    const std::string serial = sim.LineStarting("serial on ");
    ASSERT_EQ(serial.rfind("serial on /dev/pts/", 0), 0u) << serial;
    EXPECT_EQ(LinkTarget(link), serial.substr(10));
    sim.Signal(sig);
    EXPECT_EQ(sim.Wait(), 0);
    EXPECT_FALSE(Exists(link));
  }
}

// A link left by a simulator that could not clean up (its terminal is
// gone) is replaced; a link in use and anything not ours are left alone.
TEST_F(SimProgramFiles, OnlyAStaleLinkOfASimulatorIsReplaced) {
  const std::string link = Path("ttyQMC");
  std::string gone = "/dev/pts/1000000";
  ASSERT_FALSE(Exists(gone));
  ASSERT_EQ(::symlink(gone.c_str(), link.c_str()), 0);
  Child sim({"--serial-link", link});
  const std::string serial = sim.LineStarting("serial on ");
  ASSERT_FALSE(serial.empty()) << sim.Errors();
  EXPECT_EQ(LinkTarget(link), serial.substr(10));

  Child second({"--serial-link", link});
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_NE(second.Errors().find(link + " links to " + serial.substr(10) + ", which is in use"), std::string::npos);
  EXPECT_EQ(LinkTarget(link), serial.substr(10)) << "the running simulator keeps its link";
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.Wait(), 0);

  const std::string other = Path("other");
  std::ofstream(other) << "someone else's";
  ASSERT_EQ(::symlink("/etc/hostname", Path("elsewhere").c_str()), 0);
  for (const std::string &path : {other, Path("elsewhere")}) {
    Child refused({"--serial-link", path});
    EXPECT_EQ(refused.Wait(), 1);
    EXPECT_NE(refused.Errors().find(path + " exists and is not a link to a pseudo-terminal"), std::string::npos);
  }
  std::ifstream kept(other);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone else's");
  EXPECT_EQ(LinkTarget(Path("elsewhere")), "/etc/hostname");
}

// The devices example works on a fresh machine: the folder is made (for
// this user only); one that cannot be made is named as such.
TEST_F(SimProgramFiles, TheDeviceFolderIsMadeOrNamed) {
  const std::string folder = Path("run/devs");
  Child sim({"--devices", folder, "--pci", "1"});
  EXPECT_EQ(sim.LineStarting("devices in "), "devices in " + folder) << sim.Errors();
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(Exists(folder + "/pci0"));
  sim.Signal(SIGTERM);
  EXPECT_EQ(sim.Wait(), 0);

  std::ofstream(Path("file")) << "";
  Child refused({"--devices", Path("file/devs")});
  EXPECT_EQ(refused.Wait(), 1);
  EXPECT_EQ(refused.Errors(),
            "qmcsim: cannot make the device folder " + Path("file/devs") + ": " + Path("file") + " is not a folder\n");
}

// Settings that describe no robot stop the program at once with status 2,
// naming the file, the line and the key.
TEST_F(SimProgramFiles, SettingsThatDescribeNoRobotAreRefused) {
  const std::string file = Path("robots.conf");
  std::ofstream(file) << "# two robots\npreset = scara4\n[robot]\nframe = 66\njoints = 8,9,10,11\n";
  Child sim({"--listen", "127.0.0.1:0", "--config", file});
  EXPECT_EQ(sim.Wait(), 2);
  EXPECT_EQ(sim.Errors(), "qmcsim: " + file +
                              ":5: joints: a FRAME 66 robot has 6 joint axes, not 4\n(qmcsim --help shows the options)\n");
}

}  // namespace
