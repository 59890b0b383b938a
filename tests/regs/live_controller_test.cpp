// The viewer's controller interface on libquelvo and libqaux, against the
// simulator's TCP front end: a link's life as the viewer lives it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "controller.h"
#include "robot.h"
#include "controller_live.h"
#include "tcp_server.h"

namespace {

TEST(LiveController, OpenReadParametersPollAndClose) {
  qmcsim::Config cfg;
  ASSERT_TRUE(qmcsim::AddPreset(cfg.machine, "scara4"));
  qmcsim::Controller sim(cfg);
  qmcsim::TcpServer server(sim);
  // Port 0 lets the system choose a free port, and the link address is built from Port() below.
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  // Only six patterns are given, so the other 26 entries are zero and the read also covers zeros.
  const uint32_t params[32] = {0x3F800000, 0x7FC01234, 0x80000000, 0x00000001, 0x43480000, 0xC2C80000};
  for (size_t i = 0; i < 32; ++i) {
    float f;
    std::memcpy(&f, &params[i], 4);
    sim.SetTable(300 + i, f);
  }
  orvanta::LiveController api;
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(api.OpenEth(("127.0.0.1:" + std::to_string(server.Port())).c_str(), &h), 0);
  uint8_t state = 0xFF;
  EXPECT_EQ(api.GetState(h, &state), 0);

  float got[32];
  ASSERT_EQ(api.AuxDirectGetTable(h, 300, 32, got), 0);
  // The values are compared as bytes, not as floats, so each bit pattern must come back unchanged
  // whatever float it stands for.
  EXPECT_EQ(std::memcmp(got, params, sizeof got), 0);

  char reply[1024];
  ASSERT_EQ(api.AuxExecute(h, "?*FRAME", reply, sizeof reply), 0);
  EXPECT_NE(std::strstr(reply, "FRAME"), nullptr) << reply;
  sim.SetTable(9, 4.25f);
  ASSERT_EQ(api.AuxDirectCommand(h, "?TABLE(9),TABLE(9),", reply, sizeof reply), 0);
  EXPECT_STREQ(reply, "4.25 4.25");

  EXPECT_EQ(api.AuxClose(h), 0);
  // After AuxClose the handle is dead: every call, a second close included, returns 20009.
  EXPECT_EQ(api.GetState(h, &state), 20009);
  // The buffer is filled first so the check below proves that a failed call still clears the
  // reply.
  std::strcpy(reply, "stale");
  EXPECT_EQ(api.AuxDirectCommand(h, "?TABLE(9)", reply, sizeof reply), 20009);
  EXPECT_EQ(reply[0], '\0');
  EXPECT_EQ(api.AuxClose(h), 20009);
  server.Stop();
}

TEST(LiveController, RefusedOpensLeaveNoHandle) {
  orvanta::LiveController api;
  QMC_HANDLE h = nullptr;
  // A refused open returns its code and leaves h as it was.
  EXPECT_EQ(api.Open(3, "x", &h), 20002);
  EXPECT_EQ(api.OpenCom(0, &h), 20007);
  EXPECT_EQ(api.OpenCom(0x80000000u, &h), 20007);  // stays a port number, never a negative one
  EXPECT_EQ(h, nullptr);
}

}  // namespace
