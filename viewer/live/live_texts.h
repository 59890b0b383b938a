// The viewer's own texts for the live controller paths.
#pragma once

namespace orvanta::live::text {

inline constexpr char kNotConnected[] = "未连接";
inline constexpr char kNone[] = "无";
inline constexpr char kZero[] = "0.000";
inline constexpr char kUnknownRobot[] = "未识别的机械手";
inline constexpr char kNoMatchingRobot[] = "未找到匹配的机械手";
inline constexpr char kNoModel[] = "未找到预设的3D模型";
inline constexpr char kConnectFirst[] = "请连接控制器后再进行此操作";
inline constexpr char kLinkLost[] = "连接已断开";
inline constexpr char kLinkFailedCode[] = "链接失败!%d";
inline constexpr char kScanFailed[] = "连接失败";
inline constexpr char kNoRobotTitle[] = "无机械手";
// Reports of failed controller reads (the results the viewer checks).
inline constexpr char kFrameQueryFailedCode[] = "读取机械手配置失败!%d";
inline constexpr char kParamReadFailedCode[] = "读取机械手参数失败!%d";
inline constexpr char kPollFailedCode[] = "读取轴位置失败!%d";

}  // namespace orvanta::live::text
