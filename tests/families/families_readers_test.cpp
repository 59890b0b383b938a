// Every reader of the export families against replies that are short by a
// byte or carry a controller status: the outputs stay as they were. Then the
// limits on caller numbers and names, which send nothing when refused, and
// the exports that answer without asking the controller.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "families.h"
#include "quelvo.h"
#include "sim_link.h"

namespace {

using testsupport::Bytes;
using testsupport::SimWireLink;

// Every arena byte starts as this value; any byte that differs afterwards was written by the
// reader.
constexpr uint8_t kGuard = 0xA5;

// Outputs land in one arena the test fills with a guard byte.
struct Arena {
  // All of one reader's outputs sit at offsets inside this single array, so one scan finds a write
  // to any of them.
  uint8_t b[2 * QMC_TEXT_OUT_MAX];
  Arena() { std::memset(b, kGuard, sizeof b); }
  // Scans every byte; false as soon as one no longer holds kGuard.
  bool Untouched() const {
    for (uint8_t x : b)
      if (x != kGuard) return false;
    return true;
  }
  template <typename T>
  T *at(size_t offset) {
    // Offsets let outputs of different types share the arena, as in GetTaskState's outputs at 0,
    // 1, 2, 4 and 8.
    return reinterpret_cast<T *>(b + offset);
  }
};

// One reader export: the request code whose reply it reads, the data bytes that reply must carry,
// and a call that points each output into the arena.
struct Reader {
  const char *what;
  uint16_t code;
  size_t need;  // data bytes its outputs take
  std::function<int32_t(QMC_HANDLE, Arena &)> call;
};

// Each need is the smallest reply that succeeds: the test sends need - 1 bytes expecting 20100 and
// need bytes expecting 0.
std::vector<Reader> Readers() {
  return {
      {"GetClientId", 112, 4, [](QMC_HANDLE h, Arena &a) { return QMC_GetClientId(h, a.at<int32_t>(0)); }},
      {"GetSoftId", 113, 4, [](QMC_HANDLE h, Arena &a) { return QMC_GetSoftId(h, a.at<int32_t>(0)); }},
      {"GetHardId", 114, 4, [](QMC_HANDLE h, Arena &a) { return QMC_GetHardId(h, a.at<int32_t>(0)); }},
      {"GetError", 116, 4, [](QMC_HANDLE h, Arena &a) { return QMC_GetError(h, a.at<int32_t>(0)); }},
      {"GetChipId", 118, 4, [](QMC_HANDLE h, Arena &a) { return QMC_GetChipId(h, a.at<int32_t>(0)); }},
      {"GetSoftVersion", 115, 24,
       [](QMC_HANDLE h, Arena &a) { return QMC_GetSoftVersion(h, a.at<int32_t>(0), a.at<char>(4), a.at<int32_t>(20)); }},
      {"GetAxisFeatures", 117, 4, [](QMC_HANDLE h, Arena &a) { return QMC_GetAxisFeatures(h, 1, a.at<int32_t>(0)); }},
      {"GetIn", 121, 1, [](QMC_HANDLE h, Arena &a) { return QMC_GetIn(h, 1, a.at<uint8_t>(0)); }},
      {"GetOutput", 122, 1, [](QMC_HANDLE h, Arena &a) { return QMC_GetOutput(h, 1, a.at<uint8_t>(0)); }},
      {"GetInAll", 124, 4, [](QMC_HANDLE h, Arena &a) { return QMC_GetInAll(h, 0, 31, a.at<int32_t>(0)); }},
      {"GetOutAll", 125, 4, [](QMC_HANDLE h, Arena &a) { return QMC_GetOutAll(h, 0, 31, a.at<int32_t>(0)); }},
      {"GetDaOut", 127, 4, [](QMC_HANDLE h, Arena &a) { return QMC_GetDaOut(h, 0, a.at<float>(0)); }},
      {"GetAIn", 128, 4, [](QMC_HANDLE h, Arena &a) { return QMC_GetAIn(h, 0, a.at<float>(0)); }},
      {"GetAxisStates", 129, 17, [](QMC_HANDLE h, Arena &a) { return QMC_GetAxisStates(h, 0, a.at<uint8_t>(0)); }},
      {"GetTaskState", 306, 34,
       [](QMC_HANDLE h, Arena &a) {
         return QMC_GetTaskState(h, 0, a.at<uint8_t>(0), a.at<uint8_t>(1), a.at<int16_t>(2), a.at<int32_t>(4),
                                 a.at<char>(8));
       }},
      {"GetFileState", 307, 26, [](QMC_HANDLE h, Arena &a) { return QMC_GetFileState(h, 0, a.at<char>(0)); }},
      {"GetTaskStackState", 308, 28,
       [](QMC_HANDLE h, Arena &a) {
         return QMC_GetTaskStackState(h, 0, 0, a.at<uint8_t>(0), a.at<int32_t>(4), a.at<char>(8));
       }},
      {"GetStringType", 309, 16,
       [](QMC_HANDLE h, Arena &a) {
         return QMC_GetStringType(h, 0, "X", a.at<int16_t>(0), a.at<int32_t>(4), a.at<int32_t>(8));
       }},
      {"EnumLocal", 313, 12,
       [](QMC_HANDLE h, Arena &a) {
         return QMC_EnumLocal(h, 0, 0, 0, a.at<int32_t>(0), a.at<int32_t>(4), a.at<int32_t>(8), a.at<char>(12));
       }},
      {"EnumChildCard", 320, 11,
       [](QMC_HANDLE h, Arena &a) { return QMC_EnumChildCard(h, 0, a.at<QMC_ChildCard>(0)); }},
      {"MultiLineN", 7, 8,
       [](QMC_HANDLE h, Arena &a) {
         // One line on one axis, with its single int32 output at offset 0.
         const int32_t axes[1] = {0};
         const float v[1] = {1};
         return QMC_MultiLineN(h, 0, 0, 1, 1, axes, v, a.at<int32_t>(0));
       }},
      {"ArrayReadf", 147, 12, [](QMC_HANDLE h, Arena &a) { return QMC_ArrayReadf(h, "A", 0, 3, a.at<float>(0)); }},
      {"ELcdOpen", 156, 8, [](QMC_HANDLE h, Arena &a) { return QMC_ELcdOpen(h, 0, a.at<QMC_ELcdOpenInfo>(0)); }},
      {"ELcdDataCheck", 157, 10,
       [](QMC_HANDLE h, Arena &a) {
         // The state output goes at offset 64, apart from the table at 0.
         return QMC_ELcdDataCheck(h, 0, a.at<QMC_ELcdRegionTable>(0), a.at<QMC_ELcdState>(64));
       }},
      {"QVLatinImgGetInfo", 165, 12,
       [](QMC_HANDLE h, Arena &a) {
         // Three uint16 outputs at 0, 2 and 4, and an int32 at 8.
         return QMC_QVLatinImgGetInfo(h, 0, a.at<uint16_t>(0), a.at<uint16_t>(2), a.at<uint16_t>(4), a.at<int32_t>(8));
       }},
      {"ReadMessage", 330, 1,
       [](QMC_HANDLE h, Arena &a) { return QMC_ReadMessage(h, a.at<char>(0), 100, a.at<uint32_t>(2000)); }},
  };
}

// For every reader, a reply one byte short of need with status 0 must return 20100, and a
// full-length reply with status 213 must return 213; neither may touch any arena byte, while a
// full zeroed reply returns 0 and writes something.
TEST(FamiliesReaders, ShortReplyOrStatusLeavesOutputsAlone) {
  SimWireLink link(QMC_CONN_ETH);
  for (const Reader &r : Readers()) {
    SCOPED_TRACE(r.what);
    struct Reply {
      uint32_t status;
      size_t size;
      int32_t want;
    };
    for (const Reply &reply : {Reply{0, r.need - 1, 20100}, Reply{213, r.need, 213}}) {
      // The handler captures reply by reference and is replaced before each call, so it answers
      // with the current one.
      link.sim().SetHandler(r.code, [&](const qmcsim::CommandRequest &) {
        return qmcsim::CommandReply{true, reply.status, Bytes(reply.size, 0x11)};
      });
      Arena a;
      EXPECT_EQ(r.call(link.handle(), a), reply.want);
      EXPECT_TRUE(a.Untouched());
    }
    // The full reply is taken.
    link.sim().SetHandler(r.code, [&](const qmcsim::CommandRequest &) {
      // Zero bytes differ from kGuard, so a write by the successful call is bound to show.
      return qmcsim::CommandReply{true, 0, Bytes(r.need, 0)};
    });
    Arena a;
    EXPECT_EQ(r.call(link.handle(), a), 0);
    EXPECT_FALSE(a.Untouched());
    // Gives this code back to the simulator's own handling before the next reader.
    link.sim().SetHandler(r.code, nullptr);
  }
}

// Null optional outputs must not skip the request: each call must return 0 and add exactly one
// frame to the link.
TEST(FamiliesReaders, WithEveryOptionalOutputNullTheRequestIsStillMade) {
  SimWireLink link(QMC_CONN_ETH);
  int16_t type = 0;
  const std::vector<std::pair<const char *, std::function<int32_t(QMC_HANDLE)>>> calls = {
      {"GetSoftVersion", [](QMC_HANDLE h) { return QMC_GetSoftVersion(h, nullptr, nullptr, nullptr); }},
      {"GetTaskState", [](QMC_HANDLE h) { return QMC_GetTaskState(h, 0, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"GetFileState", [](QMC_HANDLE h) { return QMC_GetFileState(h, 0, nullptr); }},
      {"GetTaskStackState", [](QMC_HANDLE h) { return QMC_GetTaskStackState(h, 0, 0, nullptr, nullptr, nullptr); }},
      {"GetStringType", [&](QMC_HANDLE h) { return QMC_GetStringType(h, 0, "SPEED", &type, nullptr, nullptr); }},
      {"EnumLocal", [&](QMC_HANDLE h) {
         // The simulator is seeded here so that this request has something to answer with success.
         link.sim().families().tasks().SetLocal(0, 0, 0, {});
         return QMC_EnumLocal(h, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
       }},
      {"MultiLineN", [](QMC_HANDLE h) {
         const int32_t axes[1] = {0};
         const float v[1] = {1};
         return QMC_MultiLineN(h, 0, 0, 1, 1, axes, v, nullptr);
       }},
      {"QVLatinImgGetInfo", [&](QMC_HANDLE h) {
         // An image at index 0 is set so the info request succeeds.
         link.sim().families().display().SetImage(0, {1, 1, 16, {}});
         return QMC_QVLatinImgGetInfo(h, 0, nullptr, nullptr, nullptr, nullptr);
       }},
      {"TestSoftware", [](QMC_HANDLE h) { return QMC_TestSoftware(h, 0, nullptr); }},
  };
  for (const auto &[what, call] : calls) {
    SCOPED_TRACE(what);
    const size_t before = link.frames().size();
    EXPECT_EQ(call(link.handle()), 0);
    EXPECT_EQ(link.frames().size(), before + 1);
  }
  // The one non-null output, GetStringType's type, still receives what the simulator reports for
  // SPEED.
  EXPECT_EQ(type, 2);
}

// Limits on what callers pass: refused with nothing sent.
TEST(FamiliesLimits, OutOfFieldNumbersCountsAndNullNamesSendNothing) {
  SimWireLink link(QMC_CONN_ETH);
  uint8_t b = 0;
  int32_t i = 0;
  float f = 0;
  int16_t type = 0;
  uint8_t state[QMC_AXIS_STATE_SIZE];
  // The second axis is 256, so only the two-axis "batch axis 256" case reaches it; one-axis cases
  // use only axis 1.
  const int32_t axes[2] = {1, 256};
  const float values[300] = {};
  float out[300];
  // 256 characters, one more than the 255-character name that passes below.
  const std::string name256(256, 'N');
  QMC_ELcdOpenInfo info;
  const std::vector<std::pair<const char *, std::function<int32_t(QMC_HANDLE)>>> refused = {
      {"axis 256", [&](QMC_HANDLE h) { return QMC_SetAxisEnable(h, 256, 1); }},
      {"axis -1", [&](QMC_HANDLE h) { return QMC_SetAxisEnable(h, -1, 1); }},
      {"features of axis 256", [&](QMC_HANDLE h) { return QMC_GetAxisFeatures(h, 256, &i); }},
      {"axis state selector 256", [&](QMC_HANDLE h) { return QMC_GetAxisStates(h, 256, state); }},
      {"input 65536", [&](QMC_HANDLE h) { return QMC_GetIn(h, 65536, &b); }},
      {"output -1", [&](QMC_HANDLE h) { return QMC_SetOutput(h, -1, 1); }},
      {"range end 65536", [&](QMC_HANDLE h) { return QMC_GetInAll(h, 0, 65536, &i); }},
      {"DA channel 65536", [&](QMC_HANDLE h) { return QMC_SetDaOut(h, 65536, 1.0f); }},
      {"AD channel 65536", [&](QMC_HANDLE h) { return QMC_GetAIn(h, 65536, &f); }},
      {"task 65536", [&](QMC_HANDLE h) { return QMC_GetTaskState(h, 65536, &b, &b, nullptr, nullptr, nullptr); }},
      {"file 65536", [&](QMC_HANDLE h) { return QMC_GetFileState(h, 65536, nullptr); }},
      {"card 65536", [&](QMC_HANDLE h) { QMC_ChildCard c; return QMC_EnumChildCard(h, 65536, &c); }},
      {"symbol name of 256", [&](QMC_HANDLE h) { return QMC_GetStringType(h, 0, name256.c_str(), &type, nullptr, nullptr); }},
      {"symbol without type output", [&](QMC_HANDLE h) { return QMC_GetStringType(h, 0, "X", nullptr, nullptr, nullptr); }},
      {"display 256", [&](QMC_HANDLE h) { return QMC_ELcdOpen(h, 256, &info); }},
      {"image 65536", [&](QMC_HANDLE h) { return QMC_QVLatinImgGetInfo(h, 65536, nullptr, nullptr, nullptr, nullptr); }},
      {"batch of 0 lines", [&](QMC_HANDLE h) { return QMC_MultiLineN(h, 0, 0, 0, 1, axes, values, nullptr); }},
      {"batch of -1 axes", [&](QMC_HANDLE h) { return QMC_MultiLineN(h, 0, 0, 1, -1, axes, values, nullptr); }},
      {"batch of 256 lines", [&](QMC_HANDLE h) { return QMC_MultiLineN(h, 0, 0, 256, 1, axes, values, nullptr); }},
      {"batch axis 256", [&](QMC_HANDLE h) { return QMC_MultiLineN(h, 0, 0, 1, 2, axes, values, nullptr); }},
      {"batch without values", [&](QMC_HANDLE h) { return QMC_MultiLineN(h, 0, 0, 1, 1, axes, nullptr, nullptr); }},
      {"array count 0", [&](QMC_HANDLE h) { return QMC_ArrayWritef(h, "A", 0, 0, values); }},
      {"array count -1", [&](QMC_HANDLE h) { return QMC_ArrayReadf(h, "A", 0, -1, out); }},
      {"array without output", [&](QMC_HANDLE h) { return QMC_ArrayReadf(h, "A", 0, 1, nullptr); }},
      {"null array name", [&](QMC_HANDLE h) { return QMC_ArrayWritef(h, nullptr, 0, 1, values); }},
      {"null lock name", [&](QMC_HANDLE h) { return QMC_Lock(h, nullptr); }},
      {"null variable name", [&](QMC_HANDLE h) { return QMC_GlobalVarGet(h, nullptr, &f); }},
      {"null MAC", [&](QMC_HANDLE h) { return QMC_SetMac(h, nullptr); }},
      {"null breakpoint file", [&](QMC_HANDLE h) { return QMC_BreakAdd(h, nullptr, 1, 0); }},
      {"check without outputs", [&](QMC_HANDLE h) { return QMC_ELcdDataCheck(h, 0, nullptr, nullptr); }},
      {"events every 0", [&](QMC_HANDLE h) {
         QMC_ELcdImage img{16, 800, 0, {}};
         return QMC_ELcdDataGetAllWithEvents(h, 0, &img, out, 0, [](QMC_HANDLE) {});
       }},
  };
  // The log is cleared first so the check below sees exactly what these refused calls sent, which
  // must be nothing.
  link.sim().ClearLog();
  for (const auto &[what, call] : refused) {
    SCOPED_TRACE(what);
    // Every case returns 20002, whichever limit it breaks.
    EXPECT_EQ(call(link.handle()), 20002);
  }
  EXPECT_TRUE(link.sim().Log().empty());
  // The edges that pass.
  EXPECT_EQ(QMC_SetAxisEnable(link.handle(), 255, 0), static_cast<int32_t>(qmcsim::kStatusParamRange));
  EXPECT_EQ(QMC_GetStringType(link.handle(), 0, std::string(255, 'N').c_str(), &type, nullptr, nullptr),
            static_cast<int32_t>(qmcsim::kStatusUnknownName));
  EXPECT_EQ(link.sim().Log().size(), 2u);
}

// The per-packet data limit depends on the link type. Over serial, 48 floats (192 bytes) pass and
// 49 (196 bytes) return 20035, and MultiLineN with 24 lines of 2 axes is 24 × 2 × 4 = 192 bytes
// while 25 lines make 200; over Ethernet, 248 floats (992 bytes) pass and 249 (996 bytes) do not.
TEST(FamiliesLimits, DataPerPacketFollowsTheLink) {
  SimWireLink serial(QMC_CONN_COM);
  const int32_t axes[2] = {0, 1};
  std::vector<float> v(300, 0.0f);
  serial.sim().families().batch().SetArray("A", std::vector<float>(300, 0.0f));
  EXPECT_EQ(QMC_ArrayWritef(serial.handle(), "A", 0, 48, v.data()), 0);  // 192 bytes
  EXPECT_EQ(QMC_ArrayWritef(serial.handle(), "A", 0, 49, v.data()), 20035);
  EXPECT_EQ(QMC_ArrayReadf(serial.handle(), "A", 0, 49, v.data()), 20035);
  EXPECT_EQ(QMC_MultiLineN(serial.handle(), 0, 0, 24, 2, axes, v.data(), nullptr), 0);  // 192 bytes
  EXPECT_EQ(QMC_MultiLineN(serial.handle(), 0, 0, 25, 2, axes, v.data(), nullptr), 20035);
  SimWireLink eth(QMC_CONN_ETH);
  eth.sim().families().batch().SetArray("A", std::vector<float>(300, 0.0f));
  EXPECT_EQ(QMC_ArrayReadf(eth.handle(), "A", 0, 248, v.data()), 0);  // 992 bytes
  EXPECT_EQ(QMC_ArrayReadf(eth.handle(), "A", 0, 249, v.data()), 20035);
  // A breakpoint packet counts its file name: 11 + name + 1 bytes at most 2040 on Ethernet.
  EXPECT_EQ(QMC_BreakAdd(eth.handle(), std::string(2028, 'F').c_str(), 1, 0), 0);
  // 11 + 2029 + 1 = 2041 bytes, one over 2040, is refused with 20002 rather than 20035, while 2028
  // characters make exactly 2040 and pass.
  EXPECT_EQ(QMC_BreakAdd(eth.handle(), std::string(2029, 'F').c_str(), 1, 0), 20002);
}

// The IP text from code 111 holds at most 20 bytes and the MAC text from code 207 at most 14; one
// byte more returns 20100 and writes nothing.
TEST(FamiliesLimits, FixedTextFieldsHoldTheirSize) {
  SimWireLink link(QMC_CONN_ETH);
  struct Case {
    uint16_t code;
    size_t size;
    int32_t want;
  };
  for (const Case &c : {Case{111, 20, 0}, Case{111, 21, 20100}, Case{207, 14, 0}, Case{207, 15, 20100}}) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.size));
    link.sim().SetHandler(c.code, [&](const qmcsim::CommandRequest &) {
      return qmcsim::CommandReply{true, 0, Bytes(c.size, 'x')};
    });
    char text[32];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(c.code == 111 ? QMC_GetCurIpAddr(link.handle(), text) : QMC_GetMac(link.handle(), text), c.want);
    // Full: every byte text, none after it; refused: nothing.
    const std::string expect = c.want == 0 ? std::string(c.size, 'x') + "#" : "#";
    // A full-size reply writes exactly size characters and no terminator, so the next byte is
    // still '#'; a refused reply leaves even the first byte as '#'.
    EXPECT_EQ(std::string(text, expect.size()), expect);
  }
  link.sim().SetHandler(111, [&](const qmcsim::CommandRequest &) {
    return qmcsim::CommandReply{true, 0, Bytes{'1', '.', '2'}};
  });
  char ip[QMC_IP_TEXT_SIZE];
  ASSERT_EQ(QMC_GetCurIpAddr(link.handle(), ip), 0);
  // A reply shorter than the field is terminated after its text.
  EXPECT_STREQ(ip, "1.2");  // shorter: terminated
}

// Names are checked as identifiers before any command text is built from them: too long at 16
// characters, a newline, a colon, a space, empty, a leading digit, a double, unclosed or
// non-numeric index are each refused with 20002 by every call, and nothing is logged.
TEST(FamiliesLimits, NamesBecomingCommandTextAreIdentifiers) {
  SimWireLink link(QMC_CONN_ETH);
  float f = 7;
  const float one[1] = {1};
  const char *bad[] = {"ABCDEFGHIJKLMNOP", "x)\nSTOP", "a:b", "a b", "", "1A", "A(1)(2)", "A(", "A(x)"};
  link.sim().ClearLog();
  for (const char *name : bad) {
    SCOPED_TRACE(name);
    EXPECT_EQ(QMC_Lock(link.handle(), name), 20002);
    EXPECT_EQ(QMC_UnLock(link.handle(), name), 20002);
    EXPECT_EQ(QMC_GlobalVarGet(link.handle(), name, &f), 20002);
    EXPECT_EQ(QMC_GlobalArrayGet(link.handle(), name, 0, &f), 20002);
    EXPECT_EQ(QMC_ArrayWritef(link.handle(), name, 0, 1, one), 20002);
  }
  // GlobalArrayGet adds an index of its own, so a name that already has one is refused.
  EXPECT_EQ(QMC_GlobalArrayGet(link.handle(), "TABLE(5)", 0, &f), 20002);  // an index of its own
  EXPECT_TRUE(link.sim().Log().empty());
  // No refused call wrote its output.
  EXPECT_EQ(f, 7);
  // GlobalVarGet takes a name with one numeric index and reads the value set by SetTable.
  link.sim().SetTable(5, 3.0f);
  EXPECT_EQ(QMC_GlobalVarGet(link.handle(), "TABLE(5)", &f), 0);
  EXPECT_EQ(f, 3.0f);
  // 15 characters is the longest accepted name, and the lock is held by the first session in the
  // simulator's list, the one this link opened.
  EXPECT_EQ(QMC_Lock(link.handle(), "ABCDEFGHIJKLMNO"), 0);  // 15 characters
  EXPECT_EQ(link.sim().families().locks().Holder("ABCDEFGHIJKLMNO"), link.sim().Sessions().at(0)->id());
}

// These exports return without sending a request: the syntax check on an open link, and the rest
// whatever handle or arguments they get.
TEST(FamiliesFixed, AnswerWithoutTheController) {
  char report[4] = {'r', 'r', 'r', 'r'};
  uint32_t n = 0;
  QMC_HANDLE none = nullptr;
  // A handle value that no open returned.
  QMC_HANDLE junk = reinterpret_cast<QMC_HANDLE>(uintptr_t{0x1234});
  // The syntax check cannot check: not supported on an open link, and no
  // report that could pass for "no errors".
  SimWireLink link(QMC_CONN_ETH);
  link.sim().ClearLog();
  // On an open link the syntax check returns 3205, leaves the report buffer untouched and sends
  // nothing.
  EXPECT_EQ(QMC_CheckProgramSyntax(link.handle(), "PRINT 1", report, sizeof report), 3205);
  EXPECT_EQ(QMC_CheckProgramSyntax(link.handle(), nullptr, nullptr, 0), 3205);
  EXPECT_EQ(std::string(report, sizeof report), "rrrr");
  EXPECT_TRUE(link.sim().Log().empty());
  // With no handle or an unknown one, the syntax check returns 20009 while the other exports still
  // return 3205, and the report bytes stay as they were.
  for (QMC_HANDLE h : {none, junk}) {
    EXPECT_EQ(QMC_CheckProgramSyntax(h, "PRINT 1", report, sizeof report), 20009);
    EXPECT_EQ(QMC_CheckProgramSyntax(h, nullptr, nullptr, 0), 20009);
    EXPECT_EQ(std::string(report, sizeof report), "rrrr");
    EXPECT_EQ(QMC_EnumSub(h, "x", nullptr), 3205);
    EXPECT_EQ(QMC_UpQar(h, nullptr, report), 3205);
    EXPECT_EQ(QMC_UpQarToProject(h, "x", nullptr), 3205);
    EXPECT_EQ(QMC_EnumVar(h, "x", 1, 2, nullptr, 0), 3205);
    EXPECT_EQ(QMC_ModifyLocal(h, nullptr, -1, -1, report, 4), 3205);
    EXPECT_EQ(QMC_EnumArray(h, "x", report, 4, &n), 3205);
    EXPECT_EQ(QMC_EnumLabel(h, nullptr, nullptr, 0, nullptr), 3205);
    EXPECT_EQ(QMC_EnumPara(h, "x", report, 4, &n), 3205);
    EXPECT_EQ(QMC_UpQarToMem(h, "x", nullptr, 0, &n), 3205);
  }
}

// strupr and strlwr change letters in place and return their argument; only the ASCII letters
// change, so multibyte UTF-8 sequences and the characters just outside A-Z and a-z, such as '@',
// '[', '`' and '{', come back unchanged.
TEST(FamiliesFixed, CaseChangeIsAsciiOnly) {
  struct Case {
    const char *in, *upper, *lower;
  };
  const Case cases[] = {
      {"abc1", "ABC1", "abc1"},
      {"MiXeD_Case z", "MIXED_CASE Z", "mixed_case z"},
      {"", "", ""},
      {"\xc3\xa4\xc3\x84@[`{", "\xc3\xa4\xc3\x84@[`{", "\xc3\xa4\xc3\x84@[`{"},  // bytes beyond ASCII stay
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.in);
    std::string u = c.in, l = c.in;
    EXPECT_EQ(strupr(u.data()), u.data());
    EXPECT_EQ(u, c.upper);
    EXPECT_EQ(strlwr(l.data()), l.data());
    EXPECT_EQ(l, c.lower);
  }
  // A null string gives null back.
  EXPECT_EQ(strupr(nullptr), nullptr);
  EXPECT_EQ(strlwr(nullptr), nullptr);
}

}  // namespace
