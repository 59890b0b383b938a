// The shared library as a host program loads it: each case runs in a child
// process of its own, so every load starts the library afresh.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "every_link_sim.h"
#include "silent_peers.h"
#include "quelvo.h"

namespace {

using Handle = void *;

// Runs `body` in a child; its return value is the child's exit code.
int InChild(const std::function<int()> &body) {
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) std::exit(body());  // exit, not _exit: the unload runs as in a real host
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = QUELVO_TEST_DIR "/load_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string dir_;
};

template <typename Fn>
Fn Sym(void *lib, const char *name) {
  return reinterpret_cast<Fn>(dlsym(lib, name));
}

// A locale that writes 1.5 as "1,5", generated for the test when the system
// has none installed; empty when it cannot be had.
std::string CommaLocale(const std::string &dir) {
  if (setlocale(LC_ALL, "de_DE.UTF-8")) return "de_DE.UTF-8";
  const std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
  std::system(cmd.c_str());
  setenv("LOCPATH", dir.c_str(), 1);
  return setlocale(LC_ALL, "de_DE.UTF-8") ? "de_DE.UTF-8" : "";
}

TEST_F(LoadTest, LoadingLeavesTheHostLocaleAlone) {
  const std::string dir = dir_;
  EXPECT_EQ(InChild([dir] {
              const std::string name = CommaLocale(dir);
              if (name.empty()) {
                // No comma locale to be had: at least a non-default one must survive.
                if (!setlocale(LC_ALL, "C.UTF-8")) return 2;
              } else {
                char text[16];
                std::snprintf(text, sizeof text, "%.1f", 1.5);
                if (std::strcmp(text, "1,5") != 0) return 3;
              }
              const std::string before = setlocale(LC_ALL, nullptr);
              void *lib = dlopen(QUELVO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
              if (!lib) return 4;
              if (before != setlocale(LC_ALL, nullptr)) return 5;
              auto disable = Sym<int32_t (*)(Handle, int32_t)>(lib, "QMC_CycleUpDisable");
              if (!disable || disable(nullptr, -1) != 20009) return 6;  // started up fine
              dlclose(lib);
              return before == setlocale(LC_ALL, nullptr) ? 0 : 7;
            }),
            0);
}

TEST_F(LoadTest, FailedStartUpIsTracedAndReturnedByTheExports) {
  const std::string trace = dir_ + "/trace.txt";
  EXPECT_EQ(InChild([trace] {
              setenv("QUELVO_CIPHER_KEY", "not a key", 1);
              setenv("QUELVO_TRACE", trace.c_str(), 1);
              setenv("QUELVO_TRACE_LEVEL", "3", 1);
              void *lib = dlopen(QUELVO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
              if (!lib) return 4;  // the load itself must not fail
              auto direct = Sym<int32_t (*)(Handle, const char *, char *, uint32_t)>(lib, "QMC_DirectCommand");
              auto enable = Sym<int32_t (*)(Handle, int32_t, int32_t, const char *)>(lib, "QMC_CycleUpEnable");
              auto space = Sym<int32_t (*)(Handle)>(lib, "QMC_ExecuteGetRemainBuffSpace");
              if (direct(nullptr, "?1", nullptr, 0) != 3212) return 5;
              if (enable(nullptr, 1, 0, "A") != 3212) return 6;
              if (space(nullptr) != 0) return 7;
              return 0;
            }),
            0);
  const std::string text = ReadFile(trace);
  EXPECT_NE(text.find("DebugSwitch to 2!\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Qsecure init error.\r\n"), std::string::npos) << text;
  // The level the environment asks for, and why the key was refused: the
  // variable is named, its text (the key) is not.
  EXPECT_NE(text.find("DebugSwitch to 3!\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("quelvo fail 3212 cipher key \"QUELVO_CIPHER_KEY\": not 64 hexadecimal digits\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("not a key"), std::string::npos) << text;
}

TEST_F(LoadTest, TraceIsDiscardedByDefaultAndUnloadIsTraced) {
  const std::string trace = dir_ + "/trace.txt";
  EXPECT_EQ(InChild([trace] {
              unsetenv("QUELVO_TRACE");
              void *lib = dlopen(QUELVO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
              if (!lib) return 4;
              dlclose(lib);
              return 0;
            }),
            0);
  EXPECT_FALSE(std::ifstream(trace).good());
  EXPECT_EQ(InChild([trace] {
              setenv("QUELVO_TRACE", trace.c_str(), 1);
              void *lib = dlopen(QUELVO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
              if (!lib) return 4;
              dlclose(lib);
              return 0;
            }),
            0);
  EXPECT_NE(ReadFile(trace).find("Unloading: 0 connection records freed"), std::string::npos);
}

// Unloading while callers wait. Eight threads of a host are blocked on one
// link to a controller that went silent (reply time-out 30 s) when the host
// unloads the library: the unload ends every call at once (20009), and it
// returns only once no caller can still run the library's code, which is
// unmapped right after. Every thread of the host shares one core with a
// spinning process, so that a caller is often put aside just as it lets the
// unloader go. One simulator serves every kind of link (Ethernet, a
// pseudo-terminal, a card and a local controller in a device folder); each
// round runs in a child of its own, driven from here, where the simulator's
// silence is toggled. QUELVO_UNLOAD_REPEATS sets the rounds per kind (the
// stress mode asks for many).
constexpr int kUnloadCallers = 8;
constexpr int32_t kUnloadTimeoutMs = 30000;

struct UnloadKind {
  const char *name;     // the test's
  int32_t kind;
  const char *connect;  // empty: the simulator's address or pseudo-terminal
};

// What a round's child sends back: each caller's result and how long the
// unload took.
struct UnloadReport {
  int32_t results[kUnloadCallers];
  double unload_ms;
};

int UnloadRepeats() {
  const char *text = std::getenv("QUELVO_UNLOAD_REPEATS");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 3;
}

// The CPUs this process may run on.
std::vector<int> AllowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cpus.push_back(c);
  return cpus;
}

void PinTo(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_setaffinity(0, sizeof set, &set);  // this thread; threads it starts inherit it
}

// Every thread this process starts from here on shares one core with a
// spinning process, so that a caller is often put aside just as it lets
// the unloader go.
class CrowdedCore {
 public:
  CrowdedCore() {
    const std::vector<int> cpus = AllowedCpus();
    if (cpus.empty()) return;
    PinTo(cpus.back());  // every thread of this process, and the spinner
    spinner_ = fork();
    if (spinner_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      for (;;) {
      }
    }
  }
  ~CrowdedCore() {
    if (spinner_ <= 0) return;
    kill(spinner_, SIGKILL);
    waitpid(spinner_, nullptr, 0);
  }
  CrowdedCore(const CrowdedCore &) = delete;
  CrowdedCore &operator=(const CrowdedCore &) = delete;
  bool Ready() const { return spinner_ > 0; }

 private:
  pid_t spinner_ = -1;
};

bool ReadAll(int fd, void *data, size_t size) {
  auto *p = static_cast<char *>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n <= 0) return false;
    p += n, size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void *data, size_t size) {
  return write(fd, data, size) == static_cast<ssize_t>(size);
}

// Whether the thread `tid` of this process sleeps in the kernel. A caller
// that noted its id and then sleeps is blocked inside the library: nothing
// else it does waits.
bool Asleep(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t name_end = line.rfind(')');  // the name may hold spaces and brackets
  return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'S';
}

// Waits (up to 20 s) until every caller sleeps inside the library: on a
// crowded core a caller may not even have begun its call when the host
// has word of the first request, and one that enters after the unload
// jumps into unmapped code, a fault of the host's, not the library's.
bool AllCallersAsleep(const std::atomic<pid_t> *tids, int n) {
  for (int look = 0; look < 10000; ++look) {
    bool all = true;
    for (int i = 0; i < n && all; ++i) all = tids[i].load() != 0 && Asleep(tids[i].load());
    if (all) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void PrintTo(const UnloadKind &kind, std::ostream *out) { *out << kind.name; }

class UnloadWithCallers : public ::testing::TestWithParam<UnloadKind> {
 protected:
  // One simulator for every round and kind.
  static void SetUpTestSuite() {
    sim_ = new testsupport::EveryLinkSim(QMCSIM_PROGRAM, QUELVO_TEST_DIR);
    ASSERT_TRUE(sim_->Started());
  }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  static void ToggleSilence(const char *now) {
    sim_->Process().Signal(SIGUSR1);
    ASSERT_FALSE(sim_->Process().WaitForLine(now).empty()) << now;
  }

  // One round; false when the child did not come back whole (its status in
  // `why`).
  bool Round(const UnloadKind &kind, UnloadReport *report, std::string *why);

  static testsupport::EveryLinkSim *sim_;
};

testsupport::EveryLinkSim *UnloadWithCallers::sim_ = nullptr;

// The child's side of a round: `to_host` tells the test when the link is
// open and sends the report; `from_host` says when the controller is silent
// and when a request has gone unanswered. Any failure is its exit code.
int UnloadRoundChild(const UnloadKind &kind, const std::string &connect, int to_host, int from_host) {
  const CrowdedCore crowded;
  if (!crowded.Ready()) return 20;
  void *lib = dlopen(QUELVO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return 21;
  auto open = Sym<int32_t (*)(int32_t, const char *, Handle *)>(lib, "QMC_Open");
  auto set_timeout = Sym<int32_t (*)(Handle, int32_t)>(lib, "QMC_SetTimeOut");
  auto get_state = Sym<int32_t (*)(Handle, uint8_t *)>(lib, "QMC_GetState");
  Handle h = nullptr;
  if (open(kind.kind, connect.c_str(), &h) != 0 || set_timeout(h, kUnloadTimeoutMs) != 0) return 22;
  char go = 0;
  if (!WriteAll(to_host, "o", 1) || !ReadAll(from_host, &go, 1)) return 23;  // now silent
  UnloadReport report{};
  std::atomic<pid_t> tids[kUnloadCallers] = {};
  std::vector<std::thread> callers;
  for (int i = 0; i < kUnloadCallers; ++i) {
    callers.emplace_back([&report, &tids, get_state, h, i] {
      uint8_t state = 0;
      tids[i].store(static_cast<pid_t>(syscall(SYS_gettid)));
      report.results[i] = get_state(h, &state);
    });
  }
  if (!ReadAll(from_host, &go, 1)) return 24;  // one request is with the controller
  const bool asleep = AllCallersAsleep(tids, kUnloadCallers);  // the others queue for the link
  const auto t0 = std::chrono::steady_clock::now();
  dlclose(lib);
  report.unload_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  for (std::thread &t : callers) t.join();
  if (!asleep) return 26;
  return WriteAll(to_host, &report, sizeof report) ? 0 : 25;
}

bool UnloadWithCallers::Round(const UnloadKind &kind, UnloadReport *report, std::string *why) {
  int up[2], down[2];
  if (pipe(up) != 0) return false;
  if (pipe(down) != 0) {
    close(up[0]);
    close(up[1]);
    return false;
  }
  std::string connect = kind.connect;
  if (kind.kind == QMC_CONN_ETH) connect = sim_->Eth();
  if (kind.kind == QMC_CONN_COM) setenv("QUELVO_COM7", sim_->Pts().c_str(), 1), connect = "COM7";
  setenv("QUELVO_DEVICE_DIR", sim_->Devices().c_str(), 1);
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(up[0]);
    close(down[1]);
    _exit(UnloadRoundChild(kind, connect, up[1], down[0]));  // _exit: the simulator object is the parent's
  }
  close(up[1]);
  close(down[0]);
  char opened = 0;
  bool silenced = false;
  if (ReadAll(up[0], &opened, 1)) {
    ToggleSilence("silent");
    silenced = true;
    WriteAll(down[1], "s", 1);
    if (!sim_->Process().WaitForLine("left a request unanswered").empty()) WriteAll(down[1], "g", 1);
  }
  close(down[1]);  // a child still waiting for a word gives up
  const bool reported = ReadAll(up[0], report, sizeof *report);
  close(up[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (silenced) ToggleSilence("answering");
  *why = WIFSIGNALED(status) ? std::string("killed by ") + strsignal(WTERMSIG(status))
                             : "exit code " + std::to_string(WEXITSTATUS(status));
  return reported && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_P(UnloadWithCallers, EndsEveryCallAndLeavesNoCallerInUnmappedCode) {
  const UnloadKind kind = GetParam();
  const int repeats = UnloadRepeats();
  std::vector<double> unload_ms;
  int failed = 0;
  for (int i = 0; i < repeats; ++i) {
    UnloadReport report{};
    std::string why;
    if (!Round(kind, &report, &why)) {
      ADD_FAILURE() << "round " << i << ": " << why;
      if (++failed == 3) break;
      continue;
    }
    for (int32_t rc : report.results) EXPECT_EQ(rc, QMC_ERR_HANDLE) << "round " << i;
    EXPECT_LT(report.unload_ms, 2000.0) << "round " << i;
    unload_ms.push_back(report.unload_ms);
  }
  std::sort(unload_ms.begin(), unload_ms.end());
  if (!unload_ms.empty())
    std::printf("%s: %zu rounds, unload %.2f ms median, %.2f ms longest\n", kind.name, unload_ms.size(),
                unload_ms[unload_ms.size() / 2], unload_ms.back());
}

INSTANTIATE_TEST_SUITE_P(EveryKind, UnloadWithCallers,
                         ::testing::Values(UnloadKind{"Ethernet", QMC_CONN_ETH, ""},
                                           UnloadKind{"Serial", QMC_CONN_COM, ""},
                                           UnloadKind{"Card", QMC_CONN_PCI, "PCI1"},
                                           UnloadKind{"Local", QMC_CONN_LOCAL, "LOCAL"}),
                         [](const ::testing::TestParamInfo<UnloadKind> &info) { return std::string(info.param.name); });

// Unloading while callers are in the middle of opening links, to peers that
// take what an open sends and never answer: a listener whose queue is full
// (the connect never completes), serial lines nobody answers (the open's
// first request waits for its reply), and a card and a local controller that
// take the open's first device call and never reply. The unload ends every
// open at once with 20009 (the open's time-out is 30 s) and frees nothing an
// open still uses (ASan watches). Each round runs in a child of its own.
struct OpenKind {
  const char *name;
  int32_t kind;
};

void PrintTo(const OpenKind &kind, std::ostream *out) { *out << kind.name; }

// The child's side of a round: any failure is its exit code; the report
// goes to `to_host`.
int OpenRoundChild(const OpenKind &kind, const std::string &dir, int to_host) {
  testsupport::SilentPeers peers(kind.kind, dir);
  if (!peers.Start(kUnloadCallers)) return 30;
  const CrowdedCore crowded;
  if (!crowded.Ready()) return 31;
  void *lib = dlopen(QUELVO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!lib) return 32;
  auto open = Sym<int32_t (*)(int32_t, const char *, int32_t, Handle *)>(lib, "QMC_FastOpen");
  UnloadReport report{};
  std::vector<std::thread> callers;
  for (int i = 0; i < kUnloadCallers; ++i) {
    callers.emplace_back([&report, &peers, &kind, open, i] {
      Handle h = nullptr;
      report.results[i] = open(kind.kind, peers.Connect(i).c_str(), kUnloadTimeoutMs, &h);
    });
  }
  bool waiting = false;
  for (int look = 0; look < 2000 && !(waiting = peers.AllWaiting(kUnloadCallers)); ++look)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto t0 = std::chrono::steady_clock::now();
  dlclose(lib);
  report.unload_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  for (std::thread &t : callers) t.join();
  if (!waiting) return 33;
  return WriteAll(to_host, &report, sizeof report) ? 0 : 34;
}

class UnloadWithOpeners : public LoadTest, public ::testing::WithParamInterface<OpenKind> {};

TEST_P(UnloadWithOpeners, EndsEveryOpenAtOnce) {
  const OpenKind kind = GetParam();
  const std::string dir = dir_;
  for (int i = 0; i < UnloadRepeats(); ++i) {
    int up[2];
    ASSERT_EQ(pipe(up), 0);
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      close(up[0]);
      _exit(OpenRoundChild(kind, dir, up[1]));
    }
    close(up[1]);
    UnloadReport report{};
    const bool reported = ReadAll(up[0], &report, sizeof report);
    close(up[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(reported && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "round " << i << ": "
        << (WIFSIGNALED(status) ? std::string("killed by ") + strsignal(WTERMSIG(status))
                                : "exit code " + std::to_string(WEXITSTATUS(status)));
    for (int32_t rc : report.results) EXPECT_EQ(rc, QMC_ERR_HANDLE) << "round " << i;
    EXPECT_LT(report.unload_ms, 2000.0) << "round " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, UnloadWithOpeners,
                         ::testing::Values(OpenKind{"EthernetConnecting", QMC_CONN_ETH},
                                           OpenKind{"SerialAskingFirst", QMC_CONN_COM},
                                           OpenKind{"CardIdentifying", QMC_CONN_PCI},
                                           OpenKind{"LocalOpening", QMC_CONN_LOCAL}),
                         [](const ::testing::TestParamInfo<OpenKind> &info) { return std::string(info.param.name); });

}  // namespace
