// Every export that takes a handle, run through the ways its prologue must
// refuse the call: the library's start-up failed, or the handle is stale
// (its record freed), foreign (never issued by the library) or names a
// closed link. The table must name every such export quelvo.h declares.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "controller.h"
#include "link/conn_table.h"
#include "quelvo.h"
#include "tcp_server.h"

namespace {

using quelvo::err::kBadHexKey;
using quelvo::err::kHandle;

// The exports of the linked static library, or those of a shared library
// loaded on its own.
struct Api {
  void *lib = nullptr;
  template <typename F>
  F Get(const char *name, F linked) const {
    return lib ? reinterpret_cast<F>(dlsym(lib, name)) : linked;
  }
};
#define CALL(fn, ...) api.Get(#fn, &fn)(__VA_ARGS__)

// Results as numbers: codes, counts, values (a text: 1 when there is one).
using Call = std::function<int64_t(const Api &api, QMC_HANDLE h)>;

struct Row {
  const char *name;
  Call call;
  int64_t startup_failed;  // what a failed start-up gives
  int64_t bad;             // ... a stale or foreign handle
  int64_t closed;          // ... the handle of a closed link
};

Row Code(const char *name, Call call) { return {name, std::move(call), kBadHexKey, kHandle, kHandle}; }
Row Count(const char *name, Call call) { return {name, std::move(call), 0, kHandle, kHandle}; }
Row Value(const char *name, Call call, int64_t neutral) { return {name, std::move(call), neutral, neutral, neutral}; }

std::vector<Row> Table() {
  static uint8_t bytes[64];
  static char text[64];
  static int32_t i32[4];
  static uint32_t u32;
  static uint16_t u16[4];
  static float f32[4];
  static double f64;
  return {
      Code("QMC_Close", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Close, h); }),
      Code("QMC_SetTimeOut", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_SetTimeOut, h, 100); }),
      Code("QMC_GetTimeOut", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetTimeOut, h, i32); }),
      Code("QMC_SetTimeOutAutoClose", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_SetTimeOutAutoClose, h, 1); }),
      Code("QMC_GetTimeOutAutoClose", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetTimeOutAutoClose, h, i32); }),
      Code("QMC_SetComCurID", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_SetComCurID, h, 3); }),
      Code("QMC_GetSysSpecification", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetSysSpecification, h, bytes); }),
      Code("QMC_GetState", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetState, h, bytes); }),
      Code("QMC_GetStopPauseTaskid", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetStopPauseTaskid, h, bytes); }),
      Value("QMC_GetAxises", [](const Api &api, QMC_HANDLE h) { return int64_t{CALL(QMC_GetAxises, h)}; }, 0),
      Value("QMC_GetConnectType", [](const Api &api, QMC_HANDLE h) { return int64_t{CALL(QMC_GetConnectType, h)}; }, 0xFF),
      Value("QMC_GetConnectString", [](const Api &api, QMC_HANDLE h) -> int64_t { return CALL(QMC_GetConnectString, h) != nullptr; }, 0),
      Value("QMC_GetProgress", [](const Api &api, QMC_HANDLE h) -> int64_t { return CALL(QMC_GetProgress, h) != 0.0f; }, 0),
      Code("QMC_SetAutoUpCallBack", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_SetAutoUpCallBack, h, nullptr); }),
      // The command lock is the record's: P and V still work once the link closed.
      {"QMC_Signal_BasicP", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Signal_BasicP, h); }, kBadHexKey, kHandle, 0},
      {"QMC_Signal_BasicV", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Signal_BasicV, h); }, kBadHexKey, kHandle, 0},
      Code("QMC_Execute", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Execute, h, "?1", 100, text, sizeof text); }),
      Code("QMC_ExecuteNoAck", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ExecuteNoAck, h, "?1", 100); }),
      Code("QMC_ExecuteWaitDown", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ExecuteWaitDown, h, 100); }),
      Code("QMC_ExecuteGetReceive", [](const Api &api, QMC_HANDLE h) {
        return CALL(QMC_ExecuteGetReceive, h, text, sizeof text, &u32, bytes);
      }),
      Count("QMC_ExecuteGetRemainBuffSpace", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ExecuteGetRemainBuffSpace, h); }),
      Code("QMC_DirectCommand", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_DirectCommand, h, "?1", text, sizeof text); }),
      Code("QMC_RegisterRead", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_RegisterRead, h, "D", 16, 0, 1, u16); }),
      Code("QMC_RegisterWrite", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_RegisterWrite, h, "D", 16, 0, 1, u16); }),
      Code("QMC_Modbus_Set0x", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Modbus_Set0x, h, 0, 1, bytes); }),
      Code("QMC_Modbus_Get0x", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Modbus_Get0x, h, 0, 1, bytes); }),
      Code("QMC_Modbus_Get4x", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Modbus_Get4x, h, 0, 1, u16); }),
      Code("QMC_Modbus_Set4x", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Modbus_Set4x, h, 0, 1, u16); }),
      Code("QMC_Modbus_GetLong", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Modbus_GetLong, h, 0, 1, i32); }),
      Code("QMC_Modbus_GetIEEE", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Modbus_GetIEEE, h, 0, 1, f32); }),
      Code("QMC_Modbus_SetLong", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Modbus_SetLong, h, 0, 1, i32); }),
      Code("QMC_Modbus_SetIEEE", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Modbus_SetIEEE, h, 0, 1, f32); }),
      Code("QMC_CycleUpEnable", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CycleUpEnable, h, 1, 0, "VR(0)"); }),
      Code("QMC_CycleUpDisable", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CycleUpDisable, h, 1); }),
      Count("QMC_CycleUpGetRecvTimes", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CycleUpGetRecvTimes, h, 1); }),
      Code("QMC_CycleUpForceOnce", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CycleUpForceOnce, h, 1); }),
      Code("QMC_CycleUpReadBuff", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CycleUpReadBuff, h, 1, "VR", 0, &f64); }),
      Code("QMC_CycleUpReadBuffInt", [](const Api &api, QMC_HANDLE h) {
        return CALL(QMC_CycleUpReadBuffInt, h, 1, "VR", 0, i32);
      }),
  };
}

// Take a handle but do not use it: the local controller's manager is reached
// without a link.
const std::set<std::string> kHandleUnused = {"QMC_LocalRTManage", "QMC_GetLocalRTState"};

enum class Case { kStartupFailed, kBad, kClosed };

// The rows whose result differs from the case's expectation, one line each.
std::string Mismatches(const Api &api, QMC_HANDLE h, Case c) {
  std::string out;
  for (const Row &row : Table()) {
    const int64_t want = c == Case::kStartupFailed ? row.startup_failed : c == Case::kBad ? row.bad : row.closed;
    const int64_t got = row.call(api, h);
    if (got != want) out += std::string(row.name) + ": " + std::to_string(got) + ", want " + std::to_string(want) + "\n";
  }
  return out;
}

class Link {
 public:
  Link() : server_(sim_) {
    EXPECT_EQ(server_.Start("127.0.0.1", 0), "");
    const std::string at = "127.0.0.1:" + std::to_string(server_.Port());
    EXPECT_EQ(QMC_OpenEth(at.c_str(), &h_), 0);
  }
  ~Link() { server_.Stop(); }
  QMC_HANDLE handle() const { return h_; }

 private:
  qmcsim::Controller sim_;
  qmcsim::TcpServer server_;
  QMC_HANDLE h_ = nullptr;
};

TEST(ExportPrologue, TheTableNamesEveryExportThatTakesAHandle) {
  std::ifstream in(QUELVO_HEADER);
  std::stringstream header;
  header << in.rdbuf();
  const std::string text = header.str();
  // Each declaration: "QMC_API <type> QMC_Name(<first parameter>...".
  std::set<std::string> declared;
  for (size_t at = text.find("QMC_API "); at != std::string::npos; at = text.find("QMC_API ", at + 1)) {
    const size_t open = text.find('(', at);
    if (open == std::string::npos) break;
    const size_t name = text.rfind("QMC_", open);
    const size_t first = text.find_first_not_of(" \n", open + 1);
    if (name > at && text.compare(first, 11, "QMC_HANDLE ") == 0) declared.insert(text.substr(name, open - name));
  }
  ASSERT_GT(declared.size(), 30u);  // the pattern still finds the declarations
  std::set<std::string> tabled = kHandleUnused;
  for (const Row &row : Table()) tabled.insert(row.name);
  EXPECT_EQ(declared, tabled);
}

TEST(ExportPrologue, FailedStartUpIsReturnedBeforeTheHandleIsLookedAt) {
  // A fresh load of the shared library, in a child, with a key it refuses.
  fflush(nullptr);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    setenv("QUELVO_CIPHER_KEY", "not a key", 1);
    Api api{dlopen(QUELVO_LIBRARY, RTLD_NOW | RTLD_LOCAL)};
    if (!api.lib) _exit(2);
    int local = 0;
    std::string report;
    for (QMC_HANDLE h : {static_cast<QMC_HANDLE>(nullptr), reinterpret_cast<QMC_HANDLE>(&local)})
      report += Mismatches(api, h, Case::kStartupFailed);
    if (write(pipe_fds[1], report.data(), report.size()) < 0) _exit(3);
    _exit(report.empty() ? 0 : 1);
  }
  close(pipe_fds[1]);
  std::string report;
  char buf[512];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report << "status " << status;
}

TEST(ExportPrologue, ForeignHandlesAreRefused) {
  int local = 0;
  const QMC_HANDLE tagged_unissued = reinterpret_cast<QMC_HANDLE>((1ull << 63) | (12345ull << 10) | 7);
  for (QMC_HANDLE h : {static_cast<QMC_HANDLE>(nullptr), reinterpret_cast<QMC_HANDLE>(&local), tagged_unissued})
    EXPECT_EQ(Mismatches(Api{}, h, Case::kBad), "") << h;
}

TEST(ExportPrologue, StaleHandlesAreRefused) {
  Link link;
  const QMC_HANDLE h = link.handle();
  ASSERT_NE(h, nullptr);
  quelvo::ConnRecord *rec = quelvo::Conn_Use(h).get();
  ASSERT_EQ(QMC_Close(h), 0);
  quelvo::Conn_Free(rec);  // what a reclaim or an eviction does
  EXPECT_EQ(Mismatches(Api{}, h, Case::kBad), "");
}

TEST(ExportPrologue, HandlesOfClosedLinksAreRefused) {
  Link link;
  const QMC_HANDLE h = link.handle();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(QMC_Close(h), 0);
  EXPECT_EQ(Mismatches(Api{}, h, Case::kClosed), "");
}

}  // namespace
