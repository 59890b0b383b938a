// The shared library as a host program loads it: each case runs in a child
// process of its own, so every load starts the library afresh.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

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

}  // namespace
