// Command text: the interpreter's answers in the forms the viewer parses,
// the buffered command channel (requests 2, 3, 4) and the direct command (5).
#include <gtest/gtest.h>

#include <cmath>

#include "eventually.h"
#include "peer.h"
#include "settings.h"

namespace {

using qmcsim::Controller;
using simtest::Bytes;
using simtest::Peer;

qmcsim::Config Scara() {
  qmcsim::Config cfg;
  qmcsim::AddPreset(cfg.machine, "scara4");
  return cfg;
}

TEST(SimText, InterpreterAnswers) {
  struct Case {
    const char *line, *output;
    uint32_t status;
  };
  const Case cases[] = {
      {"?1+2*3", "7\n", 0},
      {"TABLE(10)=12.5", "", 0},
      {"?TABLE(10)", "12.5\n", 0},
      {"table(11) = -(1/3)", "", 0},
      {"?table(11)", "-0.3333\n", 0},
      {"VR(2)=90", "", 0},
      {"PRINT VR(2), VR(3)", "90 0\n", 0},
      {"?VR(2),TABLE(10),", "90 12.5", 0},
      {"?\"ok\",1", "ok 1\n", 0},
      {"?Units(0)", "10\n", 0},
      {"?UNITS(3)", "100\n", 0},
      {"UNITS(8)=2.5", "", 0},
      {"?units(8)", "2.5\n", 0},
      {"DPOS(9)=4", "", 0},
      {"?DPOS(9),MPOS(9),WORLD_DPOS(9)", "4 4 4\n", 0},
      {"?TABLE(64000)", "", qmcsim::kStatusIndexOver},
      {"?DPOS(16)", "", qmcsim::kStatusIndexOver},
      {"?NOSUCH(1)", "", qmcsim::kStatusUnknownName},
      {"NOSUCH=1", "", qmcsim::kStatusUnknownName},
      {"?TABLE(1", "", qmcsim::kStatusSyntax},
      {"?1 2", "", qmcsim::kStatusSyntax},
      {"UNITS(1)=0", "", qmcsim::kStatusParamRange},
      {"   ", "", 0},
  };
  Controller ctl(Scara());
  for (const Case &c : cases) {
    uint32_t status = 12345;
    EXPECT_EQ(ctl.RunLine(c.line, &status), c.output) << c.line;
    EXPECT_EQ(status, c.status) << c.line;
  }
}

TEST(SimText, NumbersPrintedAsTheControllerDoes) {
  const std::pair<double, const char *> cases[] = {
      {90, "90"}, {12.5, "12.5"}, {-0.12346, "-0.1235"}, {0.00001, "0"}, {-0.00001, "0"}, {1e7, "10000000"}};
  for (auto [v, text] : cases) EXPECT_EQ(qmcsim::FormatNumber(v), text);
}

TEST(SimText, FrameReportAndViewerQueries) {
  qmcsim::Config cfg = Scara();
  ASSERT_EQ(qmcsim::AddRobotSpec(cfg.machine, "frame=14;joints=10,11,12,13;virtuals=8,9;connect=reframe;table=300;"
                                              "params=1,2,3"),
            "");
  Controller ctl(cfg);
  ctl.FreezeTime(1.25);
  uint32_t st;
  EXPECT_EQ(ctl.RunLine("?*FRAME", &st),
            "BASE(0,1,2,3)\nCONNFRAME(1,100,4,5,6,7)\n"
            "BASE(8,9)\nCONNREFRAME(14,300,10,11,12,13)\n");
  // The FRAME parameters sit in TABLE memory at the robot's index.
  EXPECT_EQ(ctl.Table(100), 250.0f);
  EXPECT_EQ(ctl.Table(102), 3600.0f);
  EXPECT_EQ(ctl.Table(301), 2.0f);

  // The viewer's poll query with its trailing comma: one blank-separated
  // field per item, in order.
  std::string q = "?DPOS(0),DPOS(1),DPOS(2),DPOS(3),DPOS(4),DPOS(5),DPOS(6),DPOS(7),"
                  "WORLD_DPOS(4),WORLD_DPOS(5),WORLD_DPOS(6),WORLD_DPOS(7),MPOS(0),MPOS(1),MPOS(2),MPOS(3),";
  std::string out = ctl.RunLine(q, &st);
  ASSERT_EQ(st, 0u);
  std::vector<double> f;
  for (size_t at = 0; at <= out.size();) {
    size_t sp = out.find(' ', at);
    if (sp == std::string::npos) sp = out.size();
    f.push_back(std::atof(out.substr(at, sp - at).c_str()));
    at = sp + 1;
  }
  ASSERT_EQ(f.size(), 16u);
  // The SCARA's world coordinates follow its joints (degrees, arm lengths 250 and 200).
  const double kPi = 3.14159265358979;
  double a1 = f[0] * kPi / 180, a12 = (f[0] + f[1]) * kPi / 180;
  EXPECT_NEAR(f[8], 250 * std::cos(a1) + 200 * std::cos(a12), 0.01);
  EXPECT_NEAR(f[9], 250 * std::sin(a1) + 200 * std::sin(a12), 0.01);
  EXPECT_NEAR(f[10], f[0] + f[1] + f[2], 0.01);
  EXPECT_NEAR(f[11], f[3], 0.01);
  EXPECT_EQ(f[4], f[8]);  // a virtual axis's DPOS is its world position
  EXPECT_NE(f[12], f[0]);  // the measured position trails the demanded one

  // The joints move: later, other positions.
  std::string first = ctl.RunLine("?DPOS(0),DPOS(1)", &st);
  ctl.FreezeTime(3.0);
  EXPECT_NE(ctl.RunLine("?DPOS(0),DPOS(1)", &st), first);
}

TEST(SimText, DirectCommandAnswersAtOnce) {
  Controller ctl(Scara());
  Peer p(ctl);
  EXPECT_EQ(p.Direct("?Units(0)"), "10\n");
  EXPECT_EQ(p.Direct("TABLE(5)=2\n?TABLE(5)"), "2\n");
  auto bad = p.Ask(5, simtest::Text("?NOSUCH"));
  EXPECT_EQ(bad.status, qmcsim::kStatusUnknownName);
  EXPECT_TRUE(bad.data.empty());
  auto log = ctl.Log();
  EXPECT_EQ(log.back().Text(), "?NOSUCH");
}

TEST(SimText, AutoUploadSwitchedByCommandText) {
  Controller ctl;
  Peer a(ctl), b(ctl);
  EXPECT_EQ(a.Direct("IFAUTOUP_PORT=1"), "");
  EXPECT_TRUE(a.session->AutoUp());
  EXPECT_EQ(ctl.PushAuto(7, "hello"), 1);
  EXPECT_TRUE(b.Take().empty());
  auto r = simtest::ParseTcp(a.Take());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].function, 73);
  EXPECT_EQ(r[0].code, 400);
  EXPECT_EQ(r[0].status, 7u);
  EXPECT_EQ(r[0].text(), "hello");
  a.Send(simtest::Command(2, 1, simtest::Text("IFAUTOUP_PORT=0\n", false)));
  EXPECT_EQ(ctl.PushAuto(8, "x"), 0);
}

// The buffered channel: free space, lines run at LF or a zero byte, reply
// text in pieces with flags 0 (more follows), 1 (still running), 2 (done).
TEST(SimText, CommandChannel) {
  qmcsim::Config cfg = Scara();
  cfg.command_capacity = 16;
  cfg.piece_max = 4;
  Controller ctl(cfg);
  Peer p(ctl);
  auto free_space = [&] {
    auto r = p.Ask(3);
    return r.data.size() == 4 ? static_cast<int>(r.data[0] | (r.data[1] << 8)) : -1;
  };
  auto piece = [&](int expect_flag) {
    auto r = p.Ask(4);
    EXPECT_FALSE(r.data.empty());
    if (r.data.empty()) return std::string();
    EXPECT_EQ(r.data[0], expect_flag);
    return std::string(r.data.begin() + 1, r.data.end());
  };
  EXPECT_EQ(free_space(), 16);
  EXPECT_EQ(piece(2), "");  // idle

  // A line in two slices: nothing runs before its LF.
  EXPECT_EQ(p.Ask(2, simtest::Text("?TABLE(1", false)).status, 0u);
  EXPECT_EQ(free_space(), 8);
  EXPECT_EQ(piece(1), "");  // a partial line is still running
  EXPECT_EQ(p.Ask(2, simtest::Text("00)+1\n", false)).status, 0u);
  EXPECT_EQ(free_space(), 16);
  EXPECT_EQ(piece(2), "251\n");  // TABLE(100) holds the SCARA's first arm length
}

TEST(SimText, CommandChannelPiecesAndLimits) {
  qmcsim::Config cfg;
  cfg.command_capacity = 16;
  cfg.piece_max = 4;
  Controller ctl(cfg);
  Peer p(ctl);
  auto piece = [&](std::string *text) {
    auto r = p.Ask(4);
    if (r.data.empty()) return -1;
    *text += std::string(r.data.begin() + 1, r.data.end());
    return static_cast<int>(r.data[0]);
  };
  // Two lines ended by a zero byte and a LF; reply 11 bytes in pieces of 4.
  EXPECT_EQ(p.Ask(2, simtest::Text("?12345")).status, 0u);
  EXPECT_EQ(p.Ask(2, simtest::Text("?6789\n", false)).status, 0u);
  std::string text;
  EXPECT_EQ(piece(&text), 0);
  EXPECT_EQ(piece(&text), 0);
  EXPECT_EQ(piece(&text), 2);
  EXPECT_EQ(text, "12345\n6789\n");

  // More than the free space is refused whole.
  EXPECT_EQ(p.Ask(2, Bytes(17, 'x')).status, qmcsim::kStatusParamOverMax);
  // A line that fills the buffer without ending is dropped with an error text.
  EXPECT_EQ(p.Ask(2, Bytes(16, 'x')).status, 0u);
  text.clear();
  while (piece(&text) == 0) {
  }
  EXPECT_EQ(text, "Error 2049\n");
  // Capacity 0: the controller never has room.
  ctl.SetCommandCapacity(0);
  auto r = p.Ask(3);
  EXPECT_EQ(r.data, (Bytes{0, 0, 0, 0}));
  // Reply text nobody reads is bounded.
  ctl.SetCommandCapacity(64);
  ctl.SetPieceMax(2000);
  for (int i = 0; i < 7000; ++i) p.Send(simtest::Command(2, 1, simtest::Text("?1234567890\n", false)));
  size_t total = 0;
  for (int flag = 0; flag == 0;) {
    auto piece_reply = p.Ask(4);
    ASSERT_FALSE(piece_reply.data.empty());
    flag = piece_reply.data[0];
    total += piece_reply.data.size() - 1;
  }
  EXPECT_EQ(total, 65536u);
  ctl.SetPieceMax(4);
  // DELAY keeps the channel busy (flag 1) for a while, then it is done.
  ctl.SetCommandCapacity(64);
  EXPECT_EQ(p.Ask(2, simtest::Text("DELAY(1000)\n", false)).status, 0u);
  text.clear();
  EXPECT_EQ(piece(&text), 1);
  EXPECT_TRUE(testsupport::Eventually([&] { return piece(&text) == 2; }));
  EXPECT_EQ(text, "");
}

}  // namespace
