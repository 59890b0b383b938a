// The viewer's side of a controller link: connecting, link supervision,
// robot detection and position polling, written against ControllerApi, the
// drawing engine's RobotEngine and the window's ViewHost so that it runs
// without a screen. The view forwards its panel commands and timer ticks
// here and draws what the robot state and the panel record say.
#pragma once

#include <cstdint>
#include <string>

#include "axis_panel.h"
#include "axis_poll.h"
#include "robot_detection.h"
#include "robot_engine.h"
#include "robot_state_refs.h"
#include "view_host.h"

namespace orvanta::live {

// How a detection ended.
enum class Detection {
  kNoLink,           // no link open: "请连接控制器后再进行此操作"
  kQueryFailed,      // "?*FRAME" failed: reported with its code, no robot
  kNoRobot,          // no reported robot is in the model table: "未找到匹配的机械手"
  kLinkLost,         // the link dropped while the choice dialog was open
  kParamReadFailed,  // the TABLE read failed: reported with its code, no robot
  kNoModel,          // robot known, no model for it: "未找到预设的3D模型"; the poll runs
  kRobot,            // robot chosen, model built, poll running
};

class LiveSession {
 public:
  LiveSession(const LiveState &state, RobotEngine &engine, ViewHost &host);

  // Panel commands.
  void OnConnect();       // connection dialog, open, link timer, detection
  void Disconnect();      // closes the link without a message
  void OnRedetect();      // detection again on the open link
  void StartXyzDemo();
  // The axis settings dialog; after OK the model is rebuilt on an open link.
  void OnSettings();
  // Timer ticks of TimerId::kLinkCheck and kPositionPoll.
  void OnTimer(TimerId id);

  // The steps the commands are made of; each returns 0 or -1.
  int32_t ConnectSerial();
  int32_t ScanSerialPorts();
  int32_t ConnectByName();
  Detection DetectRobot();
  void PollAxisPositions();
  void UpdateAxisPanel();

  const std::string &ConnName() const { return connName_; }
  bool FastLink() const { return fastLink_; }
  const std::string &RobotBase() const { return robotBase_; }
  int32_t ParamTable() const { return paramTable_; }
  int32_t ComPort() const { return comPort_; }
  const CandidateList &Candidates() const { return candidates_; }
  const AxisPanel &Panel() const { return panel_; }

 private:
  void Start(TimerId id, int32_t milliseconds);
  void Stop(TimerId id);
  // Stops both timers, closes the link (through the library's own close or
  // the auxiliary one) and returns the robot and the panel to no link.
  void EndLink(bool auxClose);
  void LoseLink();
  int32_t OpenFailed(int32_t code);
  void NoRobot();
  Detection UseRobot(const RobotCandidate &chosen);
  // After a successful build: the new model's angle scale, then the panel
  // and the poll plan from the axis maps the build refreshed.
  void UseBuiltModel();
  void SetPollStatus(int32_t code);

  LiveState s_;
  RobotEngine &engine_;
  ViewHost &host_;
  std::string connName_;
  bool fastLink_ = false;
  int32_t comPort_ = 0;
  int32_t comBaud_ = 0;
  int32_t comParity_ = 0;
  std::string robotBase_;
  int32_t paramTable_ = 0;
  CandidateList candidates_;
  AxisPanel panel_;
  PollPlan plan_;
  bool linkTimer_ = false;
  bool pollTimer_ = false;
  int32_t pollStatus_ = 0;
};

// A message text with its "%d" replaced by code.
std::string WithCode(const char *format, int32_t code);

}  // namespace orvanta::live
