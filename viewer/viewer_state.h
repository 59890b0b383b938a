// State the viewer itself shares between its view, its panel and its
// dialogs (UI thread only).
#pragma once

#include <cstdint>
#include <string>

// Rotation of the model about Z and about X in whole degrees; never wrapped.
extern int32_t g_iViewYaw;
extern int32_t g_iViewPitch;
// Connection name shown in the window title (UTF-8).
extern std::string g_strConnName;

namespace orvanta {

extern const char *const kNotConnectedText;  // "未连接"
extern const char *const kNoRobotText;       // "无机械手"
extern const char *const kXyzDemoText;       // "xyz演示"
extern const char *const kConnectFirstText;  // "请连接控制器后再进行此操作"

// The robot part of the title: the matched model's name, "无机械手" when
// none matched or the name is empty, "xyz演示" in the XYZ demo.
std::string TitleRobotName(const std::string &frameName, bool xyzDemo);
// "Orvanta - <connection> - <robot>".
std::string WindowTitle(const std::string &connName, const std::string &robotName);

}  // namespace orvanta
