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
// What the window says while a command waits for the controller.
inline constexpr char kBusyConnecting[] = "正在连接…";
inline constexpr char kBusyDetecting[] = "正在识别机械手…";
// The settings dialog: its labels, the direction options and the messages
// of a refused direction and a refused length.
inline constexpr char kSettingsCaption[] = "参数";
inline constexpr char kFlipYLabel[] = "y坐标的方向";
inline constexpr char kFlipZLabel[] = "z坐标的方向";
inline constexpr char kLengthXLabel[] = "x的长度(mm)";
inline constexpr char kLengthYLabel[] = "y的长度(mm)";
inline constexpr char kLengthZLabel[] = "z的长度(mm)";
inline constexpr char kYOutOfScreen[] = "向屏幕外为正";
inline constexpr char kYIntoScreen[] = "向屏幕里为正";
inline constexpr char kZUp[] = "向屏幕上为正";
inline constexpr char kZDown[] = "向屏幕下为正";
inline constexpr char kNotApplicable[] = "/";
inline constexpr char kBadDirection[] = "方向必须是列表中的一项";
inline constexpr char kBadLength[] = "长度必须是大于0的数字";

}  // namespace orvanta::live::text
