// Start-up trace and shut-down, in process.

#include <string>
#include <vector>

#include "base/trace.h"
#include "exports/lib_init.h"
#include "sim_link.h"
#include "threads.h"

namespace {

struct Captured {
  std::vector<std::string> lines;
  static void Hook(const char *text, void *self) { static_cast<Captured *>(self)->lines.emplace_back(text); }
};

class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override { quelvo::Trace_SetHook(&Captured::Hook, &seen_); }
  void TearDown() override {
    quelvo::Trace_SetHook(nullptr, nullptr);
    quelvo::Trace_SetLevel(2);
  }
  Captured seen_;
};

TEST_F(TraceTest, StartUpLevelAndTheLevelSwitch) {
  EXPECT_EQ(quelvo::Lib_Init(), 0);
  EXPECT_EQ(quelvo::Trace_Level(), 2);
  quelvo::Trace_Init();
  EXPECT_EQ(quelvo::Trace_Level(), 3);
  quelvo::Trace_SetLevel(2);
  quelvo::Trace_SetLevel(0);  // announced at the old level
  quelvo::Trace_Printf("dropped %d\n", 1);
  quelvo::Trace_SetLevel(1);  // announced at level 0: nothing
  quelvo::Trace_Printf("%s", std::string(300, 'x').c_str());
  ASSERT_EQ(seen_.lines.size(), 3u);
  EXPECT_EQ(seen_.lines[0], "DebugSwitch to 2!\r\n");
  EXPECT_EQ(seen_.lines[1], "DebugSwitch to 0!\r\n");
  EXPECT_EQ(seen_.lines[2], std::string(127, 'x'));  // cut to the line buffer
}

TEST(ShutdownTest, ClosesEveryLinkAndJoinsItsThreads) {
  std::thread([] {}).join();  // a sanitizer runtime starts its own helper thread with the first one
  const testsupport::ThreadIds before = testsupport::ThreadsNow();
  qmcsim::Controller sim(cmdtest::PushingConfig());
  qmcsim::TcpServer server(sim);
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  std::vector<QMC_HANDLE> links;
  for (int i = 0; i < 3; ++i) links.push_back(cmdtest::OpenLink(server.Port()));
  for (QMC_HANDLE h : links) ASSERT_NE(h, nullptr);
  ASSERT_EQ(QMC_CycleUpEnable(links[0], 1, 1, "VR(0)"), 0);  // pushes keep a reader busy
  ASSERT_TRUE(cmdtest::Eventually([&] { return server.Connections() == 3; }));

  quelvo::Lib_Shutdown();
  EXPECT_EQ(quelvo::Conn_CountRecords(), 0u);
  for (QMC_HANDLE h : links) EXPECT_EQ(QMC_DirectCommand(h, "?1", nullptr, 0), 20009);
  EXPECT_TRUE(cmdtest::Eventually([&] { return server.Connections() == 0; }));
  quelvo::Lib_Shutdown();  // again: nothing left to do

  QMC_HANDLE again = cmdtest::OpenLink(server.Port());  // the table works on
  ASSERT_NE(again, nullptr);
  char buf[8];
  EXPECT_EQ(QMC_DirectCommand(again, "?4", buf, sizeof buf), 0);
  cmdtest::CloseLink(again);
  // With the simulator's threads joined too, every thread the links had
  // (readers, keep-alive, datagrams) is gone: none was left running.
  server.Stop();
  EXPECT_EQ(testsupport::ThreadsLeftSince(before), testsupport::ThreadIds{});
}

}  // namespace
