/*
 * Holds the viewer's shared angles and connection name, and builds the window title from the names
 * passed in.
 */
#include "viewer_state.h"

int32_t g_iViewYaw = 0;
int32_t g_iViewPitch = 0;
std::string g_strConnName = "未连接";

namespace orvanta {

const char *const kNotConnectedText = "未连接";
const char *const kNoRobotText = "无机械手";
const char *const kXyzDemoText = "xyz演示";
const char *const kConnectFirstText = "请连接控制器后再进行此操作";

std::string TitleRobotName(const std::string &frameName, bool xyzDemo) {
  if (xyzDemo) return kXyzDemoText;
  // The XYZ demo wins over any frame name.
  return frameName.empty() ? kNoRobotText : frameName;
}

std::string WindowTitle(const std::string &connName, const std::string &robotName) {
  return "Orvanta - " + connName + " - " + robotName;
}

}  // namespace orvanta
