// The library against a qmcsim child serving its devices in a folder:
// the cross-process device bus, end to end.
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "device_fixture.h"
#include "link/device_bus.h"
#include "link/device_wire.h"

// Declared here so posix_spawn can hand the child the test's own environment.
extern char **environ;

namespace {

using devtest::Eventually;

// Reads a byte at a time, so no byte past the newline is taken from the pipe and later reads still
// see it. The line keeps its '\n'; an empty result means end of file or a failed read, which ends
// the callers' loops.
std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1) {
    line += c;
    if (c == '\n') break;
  }
  return line;
}

// A qmcsim child serving two PCI cards, one PCIe card and a local device in
// a fresh folder that QUELVO_DEVICE_DIR names while it lives.
class DeviceChild : public ::testing::Test {
 protected:
  // The variable is set only after the child has printed the folder, so opens in the tests run
  // only after that line has come.
  void SetUp() override {
    ASSERT_NE(mkdtemp(folder_), nullptr);
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's stdout becomes the pipe's write end, and the child drops the read end it
    // inherits.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    // Two PCI cards and one PCIe card give the three cards that CardsAndTheLocalDeviceWork counts.
    const char *argv[] = {QMCSIM_PROGRAM, "--devices", folder_, "--pci", "2", "--pcie", "1", "--local",
                          "--autoup-ms", "2", nullptr};
    ASSERT_EQ(posix_spawn(&pid_, QMCSIM_PROGRAM, &fa, nullptr, const_cast<char **>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    out_ = out[0];
    std::string line;
    do {
      line = ReadLine(out_);
    } while (!line.empty() && line.rfind("devices in ", 0) != 0);
    ASSERT_EQ(line, std::string("devices in ") + folder_ + "\n");
    setenv("QUELVO_DEVICE_DIR", folder_, 1);
  }
  void TearDown() override {
    unsetenv("QUELVO_DEVICE_DIR");
    // A test that already reaped the child sets pid_ to -1, so a reaped pid is neither signalled
    // nor waited on twice.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) ::close(out_);
    ::rmdir(folder_);
  }
  // mkdtemp rewrites the Xs in place, so the buffer must be writable; afterwards it holds the real
  // path.
  char folder_[64] = "/tmp/quelvo-devices-XXXXXX";
  pid_t pid_ = -1;
  int out_ = -1;
};

TEST_F(DeviceChild, CardsAndTheLocalDeviceWork) {
  EXPECT_EQ(QMC_GetMaxPciCards(), 3);
  EXPECT_EQ(QMC_GetMaxLocalRTes(), 1);
  QMC_HANDLE h = nullptr;
  EXPECT_EQ(QMC_Open(QMC_CONN_PCI, "PCIE2", &h), quelvo::err::kCardNumber);
  // PCI3 and PCIE1 reach the same PCIe card, because PCI numbers count the PCI cards first.
  for (const char *text : {"PCI3", "PCIE1", "PCI1"}) {
    ASSERT_EQ(QMC_Open(QMC_CONN_PCI, text, &h), 0) << text;
    uint8_t state = 0;
    EXPECT_EQ(QMC_GetState(h, &state), 0) << text;
    char reply[QMC_TEXT_OUT_MAX] = {};
    EXPECT_EQ(QMC_Execute(h, "?6*7", 2000, reply, sizeof reply), 0);
    EXPECT_NE(std::string(reply).find("42"), std::string::npos) << reply;
    EXPECT_EQ(QMC_Close(h), 0);
  }
  ASSERT_EQ(QMC_Open(QMC_CONN_LOCAL, "LOCAL", &h), 0);
  // Static, because a lambda without captures is what converts to the plain callback pointer.
  static std::atomic<int> pushes{0};
  ASSERT_EQ(QMC_SetAutoUpCallBack(h, [](QMC_HANDLE, int32_t, int32_t, uint8_t *) { ++pushes; }), 0);
  EXPECT_TRUE(Eventually([&] { return pushes.load() > 5; }));
  EXPECT_EQ(QMC_SetAutoUpCallBack(h, nullptr), 0);
  char reply[QMC_TEXT_OUT_MAX] = {};
  EXPECT_EQ(QMC_Local_DirectCommand(h, "?5+5", reply), 0);
  EXPECT_NE(std::string(reply).find("10"), std::string::npos) << reply;
  EXPECT_EQ(QMC_Close(h), 0);
}

TEST_F(DeviceChild, ACallbackRoundTrip) {
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(QMC_Open(QMC_CONN_LOCAL, "LOCAL1", &h), 0);
  ASSERT_EQ(QMC_CallBack_Setup(h, 2), 0);
  ASSERT_EQ(QMC_CallBack_AddCmd(h, "knock", 1, 0, 0), 0);
  ASSERT_EQ(QMC_CallBack_InitDown(h), 0);
  char reply[QMC_TEXT_OUT_MAX] = {};
  ASSERT_EQ(QMC_Local_DirectCommand(h, "KNOCK", reply), 0);  // the device raises it on its own thread
  // Waits until mailbox 1 holds the device's callback, giving up after 200 rounds.
  for (int i = 0; i < 200 && !QMC_Callback_CheckBuff(h, 1); ++i) QMC_Callback_CheckandWaitBuff(h, 1, 100);
  ASSERT_EQ(QMC_Callback_CheckBuff(h, 1), 1);
  const QMC_CallbackMailbox *in = QMC_CallBack_GetPtrRecv(h, 1);
  // The text sits just past the mailbox header.
  EXPECT_STREQ(reinterpret_cast<const char *>(in + 1), "raised by KNOCK");
  ASSERT_EQ(QMC_Callback_WriteAck(h, 1, 5, "who is there"), 0);
  const QMC_CallbackMailbox *out = QMC_CallBack_GetPtrSend(h, 1);
  // The acknowledgement must echo the received message's id.
  EXPECT_EQ(out->message_id, in->message_id);
  EXPECT_EQ(QMC_CallBack_Close(h), 0);
  EXPECT_EQ(QMC_Close(h), 0);
}

// Every connection to a device's socket is a link of its own: two links
// on one card, and two on the local device, driven at once.
TEST_F(DeviceChild, TwoLinksOnOneDeviceAreServedApart) {
  for (const char *text : {"PCI1", "LOCAL"}) {
    // A device named with a leading 'P' is opened as a card; anything else is opened as a local
    // device. Two empty strings mean that each link got all 100 of its own answers.
    EXPECT_EQ(devtest::DriveTwoLinks(text[0] == 'P' ? QMC_CONN_PCI : QMC_CONN_LOCAL, text, 100),
              (std::vector<std::string>{"", ""}))
        << text;
  }
}

TEST_F(DeviceChild, AKilledSimulatorFailsTheRequestAndClosesTheLink) {
  QMC_HANDLE h = nullptr;
  ASSERT_EQ(QMC_Open(QMC_CONN_LOCAL, "LOCAL", &h), 0);
  // A minute-long time-out, so only the kill can end the request below.
  ASSERT_EQ(QMC_SetTimeOut(h, 60000), 0);
  ::kill(pid_, SIGUSR1);  // stops answering
  std::string line;
  do {
    line = ReadLine(out_);
  } while (!line.empty() && line != "silent\n");
  EXPECT_EQ(line, "silent\n");
  // -1 means the requester has not returned yet.
  std::atomic<int32_t> rc{-1};
  std::thread requester([&] {
    uint8_t state = 0;
    rc = QMC_GetState(h, &state);
  });
  quelvo::ConnRecord *rec = devtest::RecordOf(h);
  EXPECT_TRUE(Eventually([&] { return rec->engine.waiting.load() || rc.load() != -1; }));
  EXPECT_EQ(rc.load(), -1);  // the request waits for its reply
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // Already reaped, so TearDown must not signal or wait again.
  pid_ = -1;
  requester.join();  // no hang: the dead device fails the calls at once
  EXPECT_NE(rc.load(), 0);
  uint8_t state = 0;
  EXPECT_TRUE(Eventually([&] { return QMC_GetState(h, &state) == quelvo::err::kHandle; }));
  // The folder still holds the dead sockets: opening them fails cleanly.
  EXPECT_NE(QMC_Open(QMC_CONN_PCI, "PCI1", &h), 0);
  // TearDown's rmdir only removes an empty folder, so the dead socket files go first.
  for (const char *name : {"pci0", "pci1", "pcie0", "local0"}) ::unlink((std::string(folder_) + "/" + name).c_str());
}

TEST(DeviceWire, HeadsAreCheckedBothWays) {
  uint8_t head[quelvo::kDeviceWireHead];
  quelvo::DeviceWire_PutRequest({quelvo::DeviceOp::kCall, 0x48010, 8, 16}, head);
  // The four fields come out as little-endian 32-bit words: 0x48010 becomes 0x10, 0x80, 0x04, 0.
  const uint8_t want[] = {1, 0, 0, 0, 0x10, 0x80, 0x04, 0, 8, 0, 0, 0, 16, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(head, want, sizeof want));
  quelvo::DeviceRequestHead req;
  EXPECT_TRUE(quelvo::DeviceWire_ParseRequest(head, &req));
  head[0] = 4;  // no such operation
  EXPECT_FALSE(quelvo::DeviceWire_ParseRequest(head, &req));
  // The head is written, but a length one past the limit is refused when parsed.
  quelvo::DeviceWire_PutRequest({quelvo::DeviceOp::kCall, 0, quelvo::kDeviceMaxCallBytes + 1, 0}, head);
  EXPECT_FALSE(quelvo::DeviceWire_ParseRequest(head, &req));
  quelvo::DeviceReplyHead reply;
  // The second argument of ParseReply is the length asked for: a 9-byte reply fits 9 but not 8.
  quelvo::DeviceWire_PutReply({true, 9, 0}, head);
  EXPECT_TRUE(quelvo::DeviceWire_ParseReply(head, 9, &reply));
  EXPECT_FALSE(quelvo::DeviceWire_ParseReply(head, 8, &reply));  // longer than asked for
  head[0] = 2;
  EXPECT_FALSE(quelvo::DeviceWire_ParseReply(head, 9, &reply));
}

}  // namespace
