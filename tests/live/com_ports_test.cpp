// The serial ports the connection dialog lists.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "com_ports.h"

namespace orvanta::live {
namespace {

// A port already in the list is left out of the probing, since it may be the open link's device:
// with "3" listed the probe runs 48 times, with "3", "2" and "49" listed only 46. New finds go
// after the existing entries in the order probed, so "2" comes before "49".
TEST(ComPorts, ListedPortsStayAndAreNotOpenedAgain) {
  std::vector<std::string> list = {"3"};
  std::vector<int32_t> probed;
  auto probe = [&](int32_t port) {
    probed.push_back(port);
    return port == 2 || port == 3 || port == 49;
  };
  AddComPorts(list, probe);
  EXPECT_EQ(list, (std::vector<std::string>{"3", "2", "49"}));
  EXPECT_EQ(probed.size(), 48u);
  EXPECT_EQ(std::count(probed.begin(), probed.end(), 3), 0) << "a listed port may be the open link's";

  probed.clear();
  // A probe that finds nothing removes nothing: the three entries stay, in their order.
  AddComPorts(list, [&](int32_t port) {
    probed.push_back(port);
    return false;  // ports once listed stay listed when they vanish
  });
  EXPECT_EQ(list, (std::vector<std::string>{"3", "2", "49"}));
  EXPECT_EQ(probed.size(), 46u);
}

TEST(ComPorts, ProbeOpensTheDeviceTheLibraryWouldUse) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);

  // QUELVO_COMn overrides the device of port n; with it unset, port 9 falls back to /dev/ttyS8,
  // one below the port number.
  setenv("QUELVO_COM7", slave.c_str(), 1);
  setenv("QUELVO_COM8", "/nonexistent/tty", 1);
  unsetenv("QUELVO_COM9");
  EXPECT_EQ(ComDevicePath(7), slave);
  EXPECT_EQ(ComDevicePath(9), "/dev/ttyS8");
  EXPECT_TRUE(ProbeComPort(7));
  EXPECT_FALSE(ProbeComPort(8));
  // The probe closed the slave again: the line is free for the library.
  const int again = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  EXPECT_GE(again, 0);
  if (again >= 0) close(again);
  unsetenv("QUELVO_COM7");
  unsetenv("QUELVO_COM8");
  close(master);
}

}  // namespace
}  // namespace orvanta::live
