// Export families over real loopback TCP to the simulator: named locks held
// across two links, variables read under a decimal-comma locale, message
// text in pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>

#include "families.h"
#include "link_open.h"
#include "quelvo.h"
#include "sim_link.h"
#include "tcp_server.h"

namespace {

using testsupport::Bytes;
using testsupport::SimTcpLink;

// Both links reach one simulator through one TCP server, so a lock named "door" is shared between
// them: while one link holds it, the other is refused with 20003 at once, and only an unlock lets
// the other take it.
TEST(FamiliesLive, SecondLockWaitsUntilTheFirstLinkUnlocks) {
  qmcsim::Controller sim;
  qmcsim::TcpServer server(sim);
  // Port 0 is passed to Start, so the address the links open is built from the port the server
  // reports afterwards.
  ASSERT_EQ(server.Start("127.0.0.1", 0), "");
  const std::string at = "127.0.0.1:" + std::to_string(server.Port());
  QMC_HANDLE a = testsupport::OpenLink(QMC_CONN_ETH, at, 600);
  QMC_HANDLE b = testsupport::OpenLink(QMC_CONN_ETH, at, 600);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(QMC_Lock(a, "door"), 0);
  EXPECT_EQ(QMC_Lock(b, "door"), 20003);
  EXPECT_EQ(QMC_UnLock(a, "door"), 0);
  EXPECT_EQ(QMC_Lock(b, "door"), 0);
  // The roles swap: once b holds the lock, a is refused the same way b was.
  EXPECT_EQ(QMC_Lock(a, "door"), 20003);
  EXPECT_EQ(QMC_UnLock(b, "door"), 0);
  testsupport::CloseLink(a);
  testsupport::CloseLink(b);
  server.Stop();
}

// Restores the C locale whatever the test does.
struct CommaLocale {
  // setlocale returns null when the locale is not installed, and ok records that so the test fails
  // with a message instead of quietly running under the C locale; the destructor puts "C" back
  // even when an assertion ends the test early.
  CommaLocale() { ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; }
  ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
  bool ok;
};

TEST(FamiliesLive, VariablesReadTheSameUnderADecimalCommaLocale) {
  SimTcpLink link;
  CommaLocale locale;
  ASSERT_TRUE(locale.ok) << "de_DE.UTF-8 missing: scripts/deps.sh generates it";
  struct Case {
    const char *reply;
    int32_t rc;
    float value;
  };
  // Accepted replies are one number with optional spaces and a trailing LF or CRLF; a comma
  // separator, empty text or two numbers give 3203 and leave v at its starting 7.0, so the parse
  // must not follow the locale's decimal comma.
  const Case cases[] = {
      {"1.5", 0, 1.5f},    {"1.5\n", 0, 1.5f}, {"1.5\r\n", 0, 1.5f}, {" -0.25 \n", 0, -0.25f},
      {"abc", 3203, 7.0f}, {"1,5\n", 3203, 7.0f}, {"", 3203, 7.0f},   {"1.5 2\n", 3203, 7.0f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.reply);
    // The handler captures c by reference and is replaced on every pass before the call, so it
    // always answers with the current case.
    link.sim().SetHandler(5, [&](const qmcsim::CommandRequest &) {
      return qmcsim::CommandReply{true, 0, Bytes(c.reply, c.reply + std::strlen(c.reply))};
    });
    float v = 7.0f;
    EXPECT_EQ(QMC_GlobalVarGet(link.handle(), "X", &v), c.rc);
    EXPECT_EQ(v, c.value);
  }
  // With the test's handler cleared, code 5 is served by the simulator again, from the values set
  // below.
  link.sim().SetHandler(5, nullptr);
  link.sim().families().batch().SetGlobal("SPEED", 2.5);
  link.sim().families().batch().SetArray("ARR", {0, 0, -1.75f});
  float v = 0;
  // The lowercase name still finds SPEED as set above.
  EXPECT_EQ(QMC_GlobalVarGet(link.handle(), "speed", &v), 0);
  EXPECT_EQ(v, 2.5f);
  EXPECT_EQ(QMC_GlobalArrayGet(link.handle(), "ARR", 2, &v), 0);
  EXPECT_EQ(v, -1.75f);
  EXPECT_EQ(QMC_GlobalArrayGet(link.handle(), "ARR", 3, &v), static_cast<int32_t>(qmcsim::kStatusIndexOver));
  EXPECT_EQ(QMC_GlobalVarGet(link.handle(), "NOTHING", &v), static_cast<int32_t>(qmcsim::kStatusUnknownName));
  // The failed read leaves v as the previous successful read left it.
  EXPECT_EQ(v, -1.75f);
}

TEST(FamiliesLive, MessageTextInPieces) {
  SimTcpLink link({}, 300);
  char buffer[8192];
  uint32_t n = 0;
  struct Case {
    const char *what;
    std::string text;
    size_t piece;
    uint32_t size;
    int32_t rc;
    uint32_t length;
  };
  const std::string long_text(6000, 'm');
  // Reading stops once less than 2048 bytes of room would remain: with size 5000 and 1000-byte
  // pieces, after 3000 bytes only 2000 are left, so n is 3000; with size 100 only the first 4-byte
  // piece is read.
  const Case cases[] = {
      {"below 2048 of room: one piece", "hello world", 4, 100, 0, 4},
      {"room for all", "hello world", 4, 4096, 0, 11},
      {"reading stops when less than 2048 would be left", long_text, 1000, 5000, 0, 3000},
      {"a piece larger than the buffer", long_text, 1000, 500, 20030, 0},
      {"no text", "", 100, 100, 0, 0},
      {"announcing more but sending nothing", "x", 0, 4096, 20003, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    link.sim().families().tasks().SetMessage(c.text, c.piece);
    // n is preset so each case shows that ReadMessage set it.
    n = 12345;
    EXPECT_EQ(QMC_ReadMessage(link.handle(), buffer, c.size, &n), c.rc);
    if (c.rc != 20003) {
      EXPECT_EQ(n, c.length);
    }
    // Only the first min(n, length) bytes are compared, which is nothing for the refused cases.
    EXPECT_EQ(std::string(buffer, std::min<uint32_t>(n, c.length)), c.text.substr(0, std::min<uint32_t>(n, c.length)));
  }
  // A default reply carries no data, so the piece lacks its flag byte and the read returns 20100.
  link.sim().SetHandler(330, [](const qmcsim::CommandRequest &) { return qmcsim::CommandReply{}; });
  EXPECT_EQ(QMC_ReadMessage(link.handle(), buffer, 100, &n), 20100);  // a piece without its flag byte
}

}  // namespace
