// The viewer's side of a controller link: connecting, link supervision,
// robot detection and position polling, written against ControllerApi, the
// drawing engine's RobotEngine and the window's ViewHost so that it runs
// without a screen. The view forwards its panel commands and timer ticks
// here and draws what the robot state and the panel record say.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "axis_panel.h"
#include "axis_poll.h"
#include "call_runner.h"
#include "robot_detection.h"
#include "robot_engine.h"
#include "robot_state_refs.h"
#include "view_host.h"

namespace orvanta::live {

// How a detection ended.
enum class Detection {
  kUnderWay,         // its calls are still out
  kNoLink,           // no link open: "请连接控制器后再进行此操作"
  kQueryFailed,      // "?*FRAME" failed: reported with its code, no robot
  kNoRobot,          // no reported robot is in the model table: "未找到匹配的机械手"
  kLinkLost,         // the link dropped on the way: "连接已断开" alone
  kParamReadFailed,  // the TABLE read failed: reported with its code, no robot
  kNoModel,          // robot known, no model for it: "未找到预设的3D模型"; the poll runs
  kRobot,            // robot chosen, model built, poll running
};

class LiveSession {
 public:
  // Every controller call runs through calls, off the window's thread; its
  // result is taken back on the window's thread, where the next step
  // follows. Closing a link stays on the window's thread: it never waits
  // for the controller, and it is what ends a call still waiting on it.
  LiveSession(const LiveState &state, RobotEngine &engine, ViewHost &host, CallRunner &calls = ImmediateCalls());

  // Panel commands. While connecting or a detection is under way
  // (Busy()), the others are refused: they would act on a link or a robot
  // about to change.
  void OnConnect();       // connection dialog, open, link timer, detection
  void Disconnect();      // closes the link without a message
  // Closes the link and tells the window nothing: the program is ending,
  // and a call still waiting on the link returns at once.
  void CloseForExit();
  void OnRedetect();      // detection again on the open link
  void StartXyzDemo();
  // The axis settings dialog; after OK the model is rebuilt on an open link.
  void OnSettings();
  // Timer ticks of TimerId::kLinkCheck and kPositionPoll.
  void OnTimer(TimerId id);

  // Starts a detection on the open link: how it ended, or kUnderWay while
  // its calls are out (LastDetection() tells once it ends).
  Detection DetectRobot();
  Detection LastDetection() const { return lastDetection_; }
  // Starts the query of the positions (or has it wait for the call out);
  // the panel and the model take the reply when it comes, and it repaints.
  // False when no query is made.
  bool PollAxisPositions();
  void UpdateAxisPanel();

  // Connecting or a detection is under way.
  bool Busy() const { return !busy_.empty(); }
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
  // A command's calls begin (status tells the user which) or end.
  void Begin(const char *status);
  void EndOperation();
  // Stops both timers, closes the link (through the library's own close or
  // the auxiliary one) and returns the robot and the panel to no link.
  void EndLink(bool auxClose);
  void LoseLink();

  // Opening: each closes the link that is open, then opens off the
  // window's thread and goes on in LinkOpened or NotConnected.
  void ConnectSerial();
  void ScanSerialPorts();
  void ConnectByName();
  void LinkOpened(QMC_HANDLE handle, bool fastLink);
  void NotConnected(const std::string &message);

  // Detection, step by step as the controller answers.
  void TakeFrameReply(int32_t result, const std::vector<char> &reply);
  void ReadRobot(const RobotCandidate &chosen);
  void TakeRobot(const FrameConnection &c, int32_t result, const float (&params)[kFrameParamCount]);
  void NoRobot();
  void Finish(Detection outcome, const std::string &message = {});
  // After a successful build: the new model's angle scale, read from the
  // controller, then the panel and the poll plan from the axis maps the
  // build refreshed; then runs next. A lost link ends it instead.
  void UseBuiltModel(std::function<void()> next);

  void SetPollStatus(int32_t code);
  // Runs a call through calls_; apply takes its result on the window's
  // thread, unless the link ended meanwhile.
  void StartCall(std::function<int32_t()> call, std::function<void(int32_t)> apply);
  void CheckLink();
  void TakePollReply(int32_t result, const std::vector<char> &reply, uint32_t plan);

  LiveState s_;
  RobotEngine &engine_;
  ViewHost &host_;
  CallRunner &calls_;
  uint32_t link_ = 0;  // counts the links ended: a result from an earlier one is stale
  int callsOut_ = 0;   // calls of this link not yet taken back
  bool pollWanted_ = false;  // a poll tick came while a call was out
  uint32_t planCount_ = 0;  // counts the poll plans made: a reply to an older plan is dropped
  std::string busy_;  // status of the command under way, empty when none
  Detection lastDetection_ = Detection::kNoLink;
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
