// The request families the simulator serves beside its core, driven by
// request bytes written by hand and checked against reply bytes written by
// hand: identity and I/O, tasks, maintenance, batches, arrays, breakpoints,
// named locks, the screen and camera images.
#include <gtest/gtest.h>

#include "families.h"
#include "peer.h"

namespace {

using qmcsim::Controller;
using simtest::Bytes;
using simtest::Peer;

// A request and the reply it must get: the code echoed, the status, and the data after the 10-byte
// head.
struct Case {
  const char *what;
  uint16_t code;
  Bytes args;
  uint32_t status;
  Bytes data;
};

// Each case goes out as one command with sequence 1. Ask gives an empty Reply unless exactly one
// frame comes back, which then fails the code check.
void RunCases(Peer &p, const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const simtest::Reply r = p.Ask(c.code, c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.data, c.data);
  }
}

TEST(SimFamilies, IdentityAndIo) {
  Controller c;
  qmcsim::Identity id;
  id.ip = "10.1.2.3";
  id.soft_id = 0x01020304;
  id.version = 7;
  id.version_text = "V7";
  id.build = 0x0A0B;
  // The io family is filled before the Peer opens, so the first requests already see it.
  c.families().io().SetIdentity(id);
  c.families().io().SetInput(5, true);
  c.families().io().SetInput(33, true);
  c.families().io().SetAIn(2, 1.5f);
  c.families().io().SetAxisFeatures(3, 0x11223344);
  Peer p(c);
  // Multi-byte values come back little-endian: the soft id as 04 03 02 01, 2.0f as 00 00 00 40 and
  // 1.5f as 00 00 C0 3F. Version is 4 bytes of number, 16 bytes of zero-padded text, then the
  // build. The 4-to-35 word puts input 5 at bit 1 (0x02 in byte 0) and input 33 at bit 29 (0x20 in
  // byte 3). A range of 0 to 32 is 33 points and is refused. 0x05 sets outputs 8 and 10 only.
  RunCases(p, {
      {"address", 111, {}, 0, {'1', '0', '.', '1', '.', '2', '.', '3'}},
      {"soft id", 113, {}, 0, {0x04, 0x03, 0x02, 0x01}},
      {"version", 115, {}, 0, {7, 0, 0, 0, 'V', '7', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0B, 0x0A, 0, 0}},
      {"features of axis 3", 117, {3}, 0, {0x44, 0x33, 0x22, 0x11}},
      {"axis 64 does not exist", 117, {64}, qmcsim::kStatusParamRange, {}},
      {"input 5", 121, {5, 0}, 0, {1}},
      {"input 6", 121, {6, 0}, 0, {0}},
      {"input 1024", 121, {0, 4}, qmcsim::kStatusParamRange, {}},
      {"inputs 4 to 35 as a word", 124, {4, 0, 35, 0}, 0, {0x02, 0, 0, 0x20}},
      {"33 points are too many", 124, {0, 0, 32, 0}, qmcsim::kStatusParamRange, {}},
      {"last before first", 124, {5, 0, 4, 0}, qmcsim::kStatusParamRange, {}},
      {"outputs 8 to 11 set", 123, {8, 0, 11, 0, 0x05, 0, 0, 0}, 0, {}},
      {"outputs 8 to 15 read", 125, {8, 0, 15, 0}, 0, {0x05, 0, 0, 0}},
      {"output 10 read", 122, {10, 0}, 0, {1}},
      {"DA 1 = 2.0: value, then channel", 126, {0, 0, 0, 0x40, 1, 0}, 0, {}},
      {"DA 1 read", 127, {1, 0}, 0, {0, 0, 0, 0x40}},
      {"AD 2 read", 128, {2, 0}, 0, {0, 0, 0xC0, 0x3F}},
      {"enable axis 2", 119, {2, 0, 1}, 0, {}},
  });
  // The requests changed the io family's state, not only the replies.
  EXPECT_TRUE(c.families().io().AxisEnabled(2));
  EXPECT_TRUE(c.families().io().Output(8));
  EXPECT_FALSE(c.families().io().Output(9));
  EXPECT_EQ(c.families().io().DaOut(1), 2.0f);
}

TEST(SimFamilies, TasksFollowRunControl) {
  Controller c;
  qmcsim::TaskRecord t;
  t.run = qmcsim::kTaskRunning;
  t.line = 0x0102;
  t.position = 0x0A0B0C0D;
  t.file = "A.BAS";
  t.stack = {"MAIN", "SUB1"};
  c.families().tasks().SetTask(2, t);
  c.families().tasks().SetMessage("hello world", 4);
  Peer p(c);
  // The task record is a run byte, a zero, line and position little-endian, then the file name,
  // all zero-padded to 34 bytes. Its run byte is 1 for kTaskRunning and 3 after the pause request.
  Bytes task2 = {1, 0, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 'A', '.', 'B', 'A', 'S'};
  task2.resize(34, 0);
  Bytes paused = task2;
  paused[0] = 3;
  Bytes stack = {0x03, 0x01, 0, 0, 2, 'M', 'A', 'I', 'N'};  // level 1: line + 1, depth, outer name
  // The stack entry is padded to 28 bytes. Level 2 lies past the two stacked names and is refused.
  stack.resize(28, 0);
  // SetMessage cuts the text into pieces of 4 ("hell", "o wo", "rld"), each after a flag byte that
  // is 1 only on the last piece.
  RunCases(p, {
      {"task 2", 306, {2, 0}, 0, task2},
      {"pause", 104, {}, 0, {}},
      {"task 2 paused", 306, {2, 0}, 0, paused},
      {"stack level 1", 308, {2, 0, 1, 0}, 0, stack},
      {"stack level 2 is beyond", 308, {2, 0, 2, 0}, qmcsim::kStatusParamRange, {}},
      {"task 22 is beyond", 306, {22, 0}, qmcsim::kStatusParamRange, {}},
      {"message piece 1", 330, {}, 0, {0, 'h', 'e', 'l', 'l'}},
      {"message piece 2", 330, {}, 0, {0, 'o', ' ', 'w', 'o'}},
      {"message piece 3", 330, {}, 0, {1, 'r', 'l', 'd'}},
  });
  // After the pause, request 103 puts task 2 back to running. Request 300 makes it step and keeps
  // its ten argument bytes as LastStep; 301 then pauses it and 105 stops it.
  ASSERT_EQ(p.Ask(103).status, 0u);
  EXPECT_EQ(c.families().tasks().Task(2).run, qmcsim::kTaskRunning);
  ASSERT_EQ(p.Ask(300, {2, 0, 7, 8, 1, 2, 3, 4, 9, 0}).status, 0u);
  EXPECT_EQ(c.families().tasks().Task(2).run, qmcsim::kTaskStepping);
  EXPECT_EQ(c.families().tasks().LastStep(), (Bytes{2, 0, 7, 8, 1, 2, 3, 4, 9, 0}));
  ASSERT_EQ(p.Ask(301).status, 0u);
  EXPECT_EQ(c.families().tasks().Task(2).run, qmcsim::kTaskPaused);
  ASSERT_EQ(p.Ask(105).status, 0u);
  EXPECT_EQ(c.families().tasks().Task(2).run, qmcsim::kTaskStopped);
}

TEST(SimFamilies, MaintenanceAndBatches) {
  Controller c;
  Peer p(c);
  // The MAC reads back as 12 hex digits and a zero, and setting it needs exactly 12 hex digits.
  // The 5-axis batch adds one line, so the reply's second word grows from 2 to 3.
  RunCases(p, {
      {"MAC", 207, {}, 0, {'0', '2', '0', '0', '5', 'A', 'C', '0', 'F', 'F', 'E', 'E', 0}},
      {"new MAC", 206, simtest::Text("0A0B0C0D0E0F"), 0, {}},
      {"MAC again", 207, {}, 0, {'0', 'A', '0', 'B', '0', 'C', '0', 'D', '0', 'E', '0', 'F', 0}},
      {"11 digits", 206, simtest::Text("0A0B0C0D0E0"), qmcsim::kStatusParamRange, {}},
      {"not hex", 206, simtest::Text("0A0B0C0D0E0G"), qmcsim::kStatusParamRange, {}},
      {"defaults 123", 227, {123, 0, 0, 0}, 0, {}},
      // 3 axes x 2 lines: 14 + 0 + 24 = 38 bytes.
      {"batch", 7, {2, 3, 9, 8, 1, 2, 3, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0},
       0, {0, 0, 0, 0, 2, 0, 0, 0}},
      {"batch one value short", 7, {2, 3, 9, 8, 1, 2, 3, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0},
       qmcsim::kStatusParamRange, {}},
      // 5 axes take 8 bytes of axis numbers: 14 + 4 + 20.
      {"batch of 5 axes", 7, {1, 5, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0},
       0, {0, 0, 0, 0, 3, 0, 0, 0}},
      {"break at 12 in A", 331, {12, 0, 0, 0, 1, 'a', 0}, 0, {}},
      {"break at 13 in A", 331, {13, 0, 0, 0, 0, 'A', 0}, 0, {}},
      {"delete 12", 332, {12, 0, 0, 0, 'A', 0}, 0, {}},
      {"delete 12 again", 332, {12, 0, 0, 0, 'A', 0}, qmcsim::kStatusParamRange, {}},
      {"unterminated name", 331, {12, 0, 0, 0, 1, 'A'}, qmcsim::kStatusParamRange, {}},
  });
  // lines[1] is the second line of the first batch. Its values are 4, 5 and 6, and first 8 and
  // second 9 come from the fourth and third bytes.
  const auto lines = c.families().batch().Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].axes, (Bytes{1, 2, 3}));
  EXPECT_EQ(lines[1].values, (std::vector<int32_t>{4, 5, 6}));
  EXPECT_EQ(lines[1].first, 8);
  EXPECT_EQ(lines[1].second, 9);
  EXPECT_EQ(c.families().batch().Breakpoints("a"), (std::set<std::pair<int32_t, uint8_t>>{{13, 0}}));
  EXPECT_EQ(c.families().maintenance().default_argument, 123);
  // Request 333 clears every breakpoint.
  ASSERT_EQ(p.Ask(333).status, 0u);
  EXPECT_TRUE(c.families().batch().Breakpoints("A").empty());
  ASSERT_EQ(p.Ask(203, {0, 0, 0, 0}).status, 0u);
  EXPECT_EQ(p.Ask(307, {0, 0}).data, Bytes(26, 0));  // the store is empty
}

TEST(SimFamilies, ArraysAndGlobalsReachTheInterpreter) {
  Controller c;
  // ARR has four elements, 0 to 3. Request names match without regard to case, so 'Arr' writes
  // arr, and TABLE writes the controller's table.
  c.families().batch().SetArray("arr", {0, 0, 0, 0});
  c.families().batch().SetGlobal("speed", 2.5);
  Peer p(c);
  // Write 2.0, -1.0 at ARR(1): first 1, count 2, values, name.
  RunCases(p, {
      {"write", 146, {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0x80, 0xBF, 'A', 'r', 'r', 0}, 0, {}},
      {"read", 147, {2, 0, 0, 0, 1, 0, 0, 0, 'A', 'R', 'R', 0}, 0, {0, 0, 0x80, 0xBF}},
      {"past the end", 147, {3, 0, 0, 0, 2, 0, 0, 0, 'A', 'R', 'R', 0}, qmcsim::kStatusIndexOver, {}},
      {"unknown", 147, {0, 0, 0, 0, 1, 0, 0, 0, 'N', 'O', 0}, qmcsim::kStatusUnknownName, {}},
      {"TABLE", 146, {5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0xC0, 0x3F, 'T', 'A', 'B', 'L', 'E', 0}, 0, {}},
      {"count 0", 147, {0, 0, 0, 0, 0, 0, 0, 0, 'A', 'R', 'R', 0}, qmcsim::kStatusParamRange, {}},
  });
  // The TABLE write stored 1.5 at index 5.
  EXPECT_EQ(c.Table(5), 1.5f);
  // Request 5 runs the text as a direct command. Its reply is the printed value and a newline, and
  // failures come back as statuses.
  EXPECT_EQ(p.Direct("?ARR(1)"), "2\n");
  EXPECT_EQ(p.Direct("?speed"), "2.5\n");
  EXPECT_EQ(p.Ask(5, simtest::Text("?nothing")).status, qmcsim::kStatusUnknownName);
  // ARR(4) is one past the four elements.
  EXPECT_EQ(p.Ask(5, simtest::Text("?ARR(4)")).status, qmcsim::kStatusIndexOver);
}

// Lines sent through the command buffer (request 2), pieces read with 4.
uint8_t RunLine(Peer &p, const std::string &line) {
  // The line goes without a terminating zero. Request 4 then gives a byte that the lock test reads
  // as 1 while the line still waits and 2 once it has gone through.
  EXPECT_EQ(p.Ask(2, simtest::Text(line + "\n", false)).status, 0u);
  return p.Ask(4).data.at(0);
}

TEST(SimFamilies, NamedLockHoldsTheOtherLinkUntilFreed) {
  Controller c;
  // a lives on the heap so it can be destroyed partway through the test.
  auto a = std::make_unique<Peer>(c);
  Peer b(c);
  EXPECT_EQ(RunLine(*a, "Lock(door)"), 2);
  // Lock names match ignoring case and the spaces inside the brackets.
  EXPECT_EQ(RunLine(b, "LOCK( door )"), 1);  // keeps running
  EXPECT_EQ(b.Ask(4).data.at(0), 1);
  EXPECT_EQ(RunLine(*a, "Lock(door)"), 2);    // its holder may take it again
  EXPECT_EQ(RunLine(*a, "UnLock(door)"), 2);
  // Freeing the lock lets b's waiting line finish without another request from b.
  EXPECT_EQ(b.Ask(4).data.at(0), 2);          // now b holds it
  EXPECT_EQ(c.families().locks().Holder("DOOR"), b.session->id());
  // a now waits on the lock that b holds.
  EXPECT_EQ(RunLine(*a, "Lock(door)"), 1);
  a.reset();                                  // a link that goes frees what it held
  EXPECT_EQ(RunLine(b, "UnLock(door)"), 2);
  // Holder gives the holding session's id, or 0 when the lock is free. a's waiting request went
  // away with its session.
  EXPECT_EQ(c.families().locks().Holder("door"), 0);
}

TEST(SimFamilies, ScreenPiecesRunWithinTheRegion) {
  Controller c;
  // An 800 by 480 screen of 16-bit pixels, all 0x1111 except four pixels.
  std::vector<uint16_t> fb(800 * 480, 0x1111);
  for (int x = 10; x < 14; ++x) fb[2 * 800 + x] = 0xABCD;  // row 2, columns 10-13
  c.families().display().SetScreen16(fb);
  // The damaged region is x 10, y 2, 6 wide and 2 high.
  c.families().display().SetDamage({{10, 2, 6, 2}});
  c.families().display().SetPieceBytes(12);  // four runs a piece
  // Pieces are run-length. After a 4-byte lead and a 16-bit 1, a 16-bit count gives the bytes of
  // runs that follow, each run a little-endian pixel and its length less one. So 9 means three
  // runs, and 3 stands for the four 0xABCD pixels.
  Peer p(c);
  // Check: open flag 0, one region, state, flags, the region.
  EXPECT_EQ(p.Ask(157, {0}).data, (Bytes{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 2, 0, 6, 0, 2, 0}));
  // From (2, 10): 4 x ABCD, 2 x 1111, then row 3: 6 x 1111, next (3, 10 + 6) = end.
  EXPECT_EQ(p.Ask(158, {0, 0, 0, 0, 10, 0, 2, 0}).data,
            (Bytes{0, 0, 0, 0, 1, 0, 9, 0, 0xCD, 0xAB, 3, 0x11, 0x11, 1, 0x11, 0x11, 5}));
  // Asked from column 20 of row 2 (past the right edge): row 3 from column 10.
  EXPECT_EQ(p.Ask(158, {0, 0, 0, 0, 20, 0, 2, 0}).data, (Bytes{0, 0, 0, 0, 1, 0, 3, 0, 0x11, 0x11, 5}));
  // Past the end: nothing, and the asked position back.
  EXPECT_EQ(p.Ask(158, {0, 0, 0, 0, 10, 0, 4, 0}).data, (Bytes{10, 0, 4, 0, 1, 0, 0, 0}));
  // A nonzero second byte in the lead is refused.
  EXPECT_EQ(p.Ask(158, {0, 1, 0, 0, 0, 0, 0, 0}).status, qmcsim::kStatusParamRange);
  // The end of a read.
  EXPECT_EQ(p.Ask(158, {0, 100, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}).data, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}));
}

TEST(SimFamilies, CameraImageDescriptionAndPieces) {
  Controller c;
  qmcsim::CameraImage img;
  img.width = 3;
  img.height = 2;
  img.bits = 32;
  img.pixels = {0x010203, 0x010203, 0x040506, 0x070809, 0x070809, 0x070809};
  c.families().display().SetImage(4, img);
  Peer p(c);
  // A position of all 0xFF asks for the description: width 3, height 2, then 32 and 4, the bits
  // and the number the image was set under.
  EXPECT_EQ(p.Ask(166, {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}).data, (Bytes{3, 0, 2, 0, 32, 0, 0, 0, 4, 0, 0, 0}));
  // Pixels go out as runs of three bytes in B, G, R order plus a length less one. So 0x010203
  // twice is 3 2 1 1 and 0x070809 three times is 9 8 7 2, 12 bytes in all.
  EXPECT_EQ(p.Ask(166, {4, 0, 0, 0, 0, 0, 0, 0}).data,
            (Bytes{0, 0, 0, 0, 1, 0, 12, 0, 3, 2, 1, 1, 6, 5, 4, 0, 9, 8, 7, 2}));
  // No image was set under 5.
  EXPECT_EQ(p.Ask(165, {5, 0, 0, 0, 0, 0, 0, 0}).status, qmcsim::kStatusParamRange);
}

TEST(SimFamilies, MouseDrawsAndDamages) {
  Controller c;
  Peer p(c);
  // The open reply carries 0x0320 and 0x01E0, which is 800 by 480. The three 16-bit arguments
  // after the first become the open features.
  ASSERT_EQ(p.Ask(156, {0, 0, 1, 0, 2, 0, 3, 0, 1, 0, 1, 0}).data, (Bytes{1, 16, 0, 0, 0x20, 0x03, 0xE0, 0x01}));
  EXPECT_EQ(c.families().display().OpenFeatures(), (std::vector<int16_t>{1, 2, 3}));
  // An open damages one region.
  EXPECT_EQ(p.Ask(157, {0}).data.at(1), 1);  // the whole screen after an open
  // Request 150 at (100, 50) paints that pixel 0xFFFF and damages the 3 by 3 region starting at
  // (99, 49). The request is also kept as one input.
  ASSERT_EQ(p.Ask(150, {1, 0, 100, 0, 50, 0}).status, 0u);
  const Bytes check = p.Ask(157, {0}).data;
  EXPECT_EQ(Bytes(check.begin() + 1, check.begin() + 2), Bytes{1});
  EXPECT_EQ(Bytes(check.begin() + 10, check.end()), (Bytes{99, 0, 49, 0, 3, 0, 3, 0}));
  EXPECT_EQ(c.families().display().Screen16()[50 * 800 + 100], 0xFFFF);
  EXPECT_EQ(c.families().display().Inputs().size(), 1u);
  // Close is never answered.
  EXPECT_TRUE(p.Send(simtest::Command(155, 1, {0})).empty());
}

}  // namespace
