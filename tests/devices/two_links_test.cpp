// Two links on one simulated device, each driven by a thread of its own:
// every link is served as if it were alone (its own session behind it),
// on cards and on the local controller alike.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "device_fixture.h"

namespace {

using devtest::Devices;

TEST(TwoLinks, OnOneDeviceEachGetsItsOwnAnswers) {
  Devices d;
  d.devices().AddCard(quelvo::DeviceClass::Pci);
  d.devices().AddCard(quelvo::DeviceClass::Pcie);
  d.devices().AddLocal();
  const struct {
    int32_t kind;
    const char *text;
  } devices[] = {{QMC_CONN_PCI, "PCI1"}, {QMC_CONN_PCI, "PCIE1"}, {QMC_CONN_LOCAL, "LOCAL"}};
  for (const auto &dev : devices) {
    SCOPED_TRACE(dev.text);
    EXPECT_EQ(devtest::DriveTwoLinks(dev.kind, dev.text, 150), (std::vector<std::string>{"", ""}));
    // One link closing leaves the other served.
    QMC_HANDLE first = nullptr, second = nullptr;
    ASSERT_EQ(d.Open(dev.kind, dev.text, &first), 0);
    ASSERT_EQ(d.Open(dev.kind, dev.text, &second), 0);
    EXPECT_EQ(QMC_Close(first), 0);
    EXPECT_EQ(devtest::DriveLink(second, 1, 4), "");
  }
}

// Each link sets up callbacks of its own: a name bound on one link raises
// that link's channel only.
TEST(TwoLinks, OnTheLocalDeviceKeepCallbacksApart) {
  Devices d;
  auto local = d.devices().AddLocal();
  QMC_HANDLE h[2] = {};
  for (QMC_HANDLE &link : h) {
    ASSERT_EQ(d.Open(QMC_CONN_LOCAL, "LOCAL", &link), 0);
    ASSERT_EQ(QMC_CallBack_Setup(link, 2), 0);
  }
  ASSERT_EQ(QMC_CallBack_AddCmd(h[0], "first", 0, 0, 0), 0);
  ASSERT_EQ(QMC_CallBack_AddCmd(h[1], "second", 1, 0, 0), 0);
  for (QMC_HANDLE link : h) ASSERT_EQ(QMC_CallBack_InitDown(link), 0);
  char reply[QMC_TEXT_OUT_MAX] = {};
  ASSERT_EQ(QMC_Local_DirectCommand(h[1], "SECOND", reply), 0);
  EXPECT_STREQ(reply, "raised");
  ASSERT_EQ(QMC_Local_DirectCommand(h[0], "SECOND", reply), 0);  // no such callback on this link
  EXPECT_STRNE(reply, "raised");
  for (int i = 0; i < 200 && !QMC_Callback_CheckBuff(h[1], 1); ++i) QMC_Callback_CheckandWaitBuff(h[1], 1, 100);
  ASSERT_EQ(QMC_Callback_CheckBuff(h[1], 1), 1);
  EXPECT_STREQ(reinterpret_cast<const char *>(QMC_CallBack_GetPtrRecv(h[1], 1) + 1), "raised by SECOND");
  EXPECT_EQ(QMC_Callback_CheckBuff(h[0], 1), 0);
  EXPECT_EQ(local->ChannelOf("first"), 0);
  // A link closing while its raise waits for the program's answer is not
  // held up by it.
  const auto t0 = devtest::Clock::now();
  EXPECT_EQ(QMC_Close(h[1]), 0);
  EXPECT_LT(devtest::Clock::now() - t0, std::chrono::seconds(5));
}

}  // namespace
