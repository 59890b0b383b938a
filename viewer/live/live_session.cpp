#include "live_session.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "angle_scale.h"
#include "connect_dispatch.h"
#include "controller_api.h"
#include "frame_reply.h"
#include "live_texts.h"
#include "number_text.h"

namespace orvanta::live {
namespace {

constexpr size_t kFrameReplySize = 10240;
constexpr size_t kPollReplySize = 1024;
constexpr uint32_t kScanMilliseconds = 300;
constexpr int32_t kLastScannedPort = 19;

void ClearAxisLists(LiveState &s) {
  std::fill(std::begin(s.jointAxis), std::end(s.jointAxis), -1);
  std::fill(std::begin(s.worldAxis), std::end(s.worldAxis), -1);
  std::fill(s.WorldPos(), s.WorldPos() + 6, 0.0f);
  std::fill(s.JointPos(), s.JointPos() + 6, 0.0f);
}

// A poll that finds the controller silent or the link gone ends the link
// as a failed check does, without first waiting out a check of its own.
bool LinkFailed(int32_t code) {
  return code == QMC_ERR_MODBUS_TIMEOUT || code == QMC_ERR_HANDLE || code == QMC_ERR_SEND;
}

}  // namespace

std::string WithCode(const char *format, int32_t code) {
  std::string text(format);
  size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(code));
  return text;
}

LiveSession::LiveSession(const LiveState &state, RobotEngine &engine, ViewHost &host, CallRunner &calls)
    : s_(state), engine_(engine), host_(host), calls_(calls), connName_(text::kNotConnected) {}

// ---- timers and the end of a link

void LiveSession::Start(TimerId id, int32_t milliseconds) {
  (id == TimerId::kLinkCheck ? linkTimer_ : pollTimer_) = true;
  host_.StartTimer(id, milliseconds);
}

void LiveSession::Stop(TimerId id) {
  (id == TimerId::kLinkCheck ? linkTimer_ : pollTimer_) = false;
  host_.StopTimer(id);
}

void LiveSession::SetPollStatus(int32_t code) {
  if (code == pollStatus_) return;
  pollStatus_ = code;
  host_.ShowPollStatus(code);
}

void LiveSession::EndLink(bool auxClose) {
  Stop(TimerId::kLinkCheck);
  Stop(TimerId::kPositionPoll);
  ++link_;
  callPending_ = pollWanted_ = false;
  if (s_.controller) {
    ControllerApi &api = Controller();
    auxClose ? api.AuxClose(s_.controller) : api.Close(s_.controller);
  }
  s_.controller = nullptr;
  s_.frame = 0;
  s_.frameAxes = 0;
  SetPollStatus(0);
  panel_.ClearAxes();
  panel_.connected = false;
}

void LiveSession::LoseLink() {
  EndLink(true);
  connName_ = text::kNotConnected;
  // A dialog working on the link ends as cancelled before the message
  // shows: nothing it holds is written.
  host_.EndLinkDialogs();
  host_.ShowMessage(text::kLinkLost);
  host_.ShowPanel(panel_);
  host_.Invalidate();
}

void LiveSession::Disconnect() {
  if (s_.controller) {
    EndLink(true);
    connName_ = text::kNotConnected;
    host_.ShowPanel(panel_);
  }
  host_.Invalidate();
}

void LiveSession::CloseForExit() {
  if (!s_.controller) return;
  Controller().AuxClose(s_.controller);
  s_.controller = nullptr;
  ++link_;
  callPending_ = pollWanted_ = false;
}

void LiveSession::StartCall(std::function<int32_t()> call, std::function<void(int32_t)> apply) {
  callPending_ = true;
  const uint32_t link = link_;
  calls_.Run(std::move(call), [this, link, apply = std::move(apply)](int32_t result) {
    if (link != link_) return;  // that link has ended
    callPending_ = false;
    apply(result);
    // A poll tick that came while this call was out runs now: with both
    // timers at one period, a check in flight at every poll tick would
    // otherwise starve the poll.
    if (pollWanted_ && link == link_ && !callPending_) {
      pollWanted_ = false;
      if (pollTimer_) PollAxisPositions();
    }
  });
}

void LiveSession::CheckLink() {
  // A call under way tells whether the controller answers: a check behind
  // it would only wait for it.
  if (callPending_) return;
  ControllerApi &api = Controller();
  const QMC_HANDLE controller = s_.controller;
  StartCall(
      [&api, controller] {
        uint8_t state = 0;
        return api.GetState(controller, &state);
      },
      [this](int32_t result) {
        if (result != 0) LoseLink();
      });
}

void LiveSession::OnTimer(TimerId id) {
  if (id == TimerId::kLinkCheck) {
    if (!linkTimer_) return;  // a tick that was already queued when the timer stopped
    if (s_.controller)
      CheckLink();
    else
      LoseLink();
  } else if (id == TimerId::kPositionPoll) {
    if (!pollTimer_) return;
    if (!PollAxisPositions()) host_.Invalidate();  // else the reply repaints
  }
}

// ---- connecting

void LiveSession::OnConnect() {
  const ConnectChoice choice = host_.RunConnectDialog();
  int32_t result;
  switch (choice.button) {
    case ConnectChoice::kSerial:
      comPort_ = ReadInt(choice.portText);
      comBaud_ = ReadInt(choice.baudText);
      comParity_ = choice.parity;
      connName_ = "COM" + std::to_string(comPort_);
      result = ConnectSerial();
      break;
    case ConnectChoice::kScan:
      comBaud_ = ReadInt(choice.baudText);
      comParity_ = choice.parity;
      connName_ = "COM" + std::to_string(comPort_);
      result = ScanSerialPorts();
      break;
    case ConnectChoice::kByName:
      connName_ = choice.nameText;
      result = ConnectByName();
      break;
    default:
      return;  // cancelled: an open link stays as it was
  }
  if (result != 0) {
    host_.ShowPanel(panel_);  // an open link may have been closed on the way
    host_.Invalidate();
    return;
  }
  fastLink_ = choice.button == ConnectChoice::kByName;
  Start(TimerId::kLinkCheck, fastLink_ ? 100 : 200);
  host_.SetTitle("Orvanta - " + connName_ + " - " + text::kNoRobotTitle);
  panel_.connected = true;
  host_.ShowPanel(panel_);
  host_.ResetView();
  DetectRobot();
}

int32_t LiveSession::OpenFailed(int32_t code) {
  s_.controller = nullptr;
  connName_ = text::kNotConnected;
  host_.ShowMessage(WithCode(text::kLinkFailedCode, code));
  return -1;
}

int32_t LiveSession::ConnectSerial() {
  if (s_.controller) EndLink(false);
  ControllerApi &api = Controller();
  api.SetComDefaultBaud(static_cast<uint32_t>(comBaud_), 8, static_cast<uint32_t>(comParity_), 0);
  if (comPort_ < kMinComPort || comPort_ > kMaxComPort) return OpenFailed(kBadComPort);
  QMC_HANDLE handle = nullptr;
  const int32_t result = api.OpenCom(static_cast<uint32_t>(comPort_), &handle);
  if (result != 0) return OpenFailed(result);
  s_.controller = handle;
  return 0;
}

int32_t LiveSession::ScanSerialPorts() {
  if (s_.controller) EndLink(false);
  ControllerApi &api = Controller();
  api.SetComDefaultBaud(static_cast<uint32_t>(comBaud_), 8, static_cast<uint32_t>(comParity_), 0);
  for (int32_t port = 1; port <= kLastScannedPort; ++port) {
    QMC_HANDLE probe = nullptr;
    if (api.PeakCom(static_cast<uint32_t>(port), kScanMilliseconds, &probe) != 0) continue;
    // The probe's short time-out is no good for the link itself: open again.
    s_.controller = probe;
    comPort_ = port;
    const int32_t result = ConnectSerial();
    if (result == 0) connName_ = "COM" + std::to_string(port);
    return result;
  }
  s_.controller = nullptr;
  connName_ = text::kNotConnected;
  host_.ShowMessage(text::kScanFailed);
  return -1;
}

int32_t LiveSession::ConnectByName() {
  if (s_.controller) EndLink(true);
  QMC_HANDLE handle = nullptr;
  const int32_t result = OpenByName(Controller(), connName_, &handle);
  if (result != 0) return OpenFailed(result);
  s_.controller = handle;
  return 0;
}

// ---- detection

void LiveSession::NoRobot() {
  s_.frame = 0;
  s_.frameAxes = 0;
  robotBase_.clear();
  host_.Invalidate();
}

void LiveSession::OnRedetect() {
  if (!s_.controller) {
    host_.ShowMessage(text::kConnectFirst);
    return;
  }
  host_.ResetView();
  DetectRobot();
}

Detection LiveSession::DetectRobot() {
  if (!s_.controller) {
    host_.ShowMessage(text::kConnectFirst);
    return Detection::kNoLink;
  }
  s_.xyzDemo = false;
  std::vector<char> reply(kFrameReplySize, 0);
  const int32_t result =
      Controller().AuxExecute(s_.controller, "?*FRAME", reply.data(), static_cast<uint32_t>(reply.size()));
  candidates_ = {};
  if (result != 0) {
    NoRobot();
    host_.ShowMessage(WithCode(text::kFrameQueryFailedCode, result));
    return Detection::kQueryFailed;
  }
  candidates_ = MatchCandidates(ScanFrameReply(reply.data(), reply.size()), engine_, s_.frame, s_.frameAxes,
                                robotBase_);
  const auto &found = candidates_.candidates;
  if (found.empty()) {
    NoRobot();
    host_.ShowMessage(text::kNoMatchingRobot);
    return Detection::kNoRobot;
  }
  int32_t chosen = 0;
  if (found.size() > 1) {
    std::vector<std::string> lines;
    for (const RobotCandidate &c : found) lines.push_back(c.Line());
    chosen = host_.ChooseRobot(lines, candidates_.Preselected());
    // The link check runs while the dialog is open and may have ended the link.
    if (!s_.controller) return Detection::kLinkLost;
    if (chosen < 0 || chosen >= static_cast<int32_t>(found.size())) chosen = candidates_.Preselected();
  }
  return UseRobot(found[chosen]);
}

Detection LiveSession::UseRobot(const RobotCandidate &chosen) {
  const FrameConnection &c = chosen.connection;
  s_.frame = c.frame;
  s_.frameAxes = c.axes;
  robotBase_ = c.baseText;
  ClearAxisLists(s_);
  std::copy(c.joint.begin(), c.joint.end(), s_.jointAxis);
  std::copy(c.world.begin(), c.world.end(), s_.worldAxis);
  paramTable_ = c.paramTable;

  float params[32] = {};
  const int32_t result =
      Controller().AuxDirectGetTable(s_.controller, static_cast<uint32_t>(paramTable_), 32, params);
  if (result != 0) {
    // Never build a model from the previous robot's parameters.
    NoRobot();
    panel_.ClearAxes();
    host_.ShowPanel(panel_);
    host_.ShowMessage(WithCode(text::kParamReadFailedCode, result));
    return Detection::kParamReadFailed;
  }
  std::copy(std::begin(params), std::end(params), s_.frameParam);
  UpdateAxisPanel();

  Start(TimerId::kPositionPoll, fastLink_ ? 50 : 200);
  ApplyKindDefaults(s_);
  // The variant picked on the panel is part of the match: a robot without
  // it has no model, and the pick stays for the next robot.
  if (!engine_.ClearAndBuild()) {
    NoRobot();
    host_.ShowMessage(text::kNoModel);
    return Detection::kNoModel;
  }
  UseBuiltModel();
  host_.Invalidate();
  return Detection::kRobot;
}

void LiveSession::UseBuiltModel() {
  // The engine does no I/O: the angle scale of the model just built is read
  // here and handed over in the robot state.
  int32_t unitsAxis = -1;
  float pulses = 0;
  s_.angleScale = 1.0f;
  if (engine_.UnitsAxis(&unitsAxis, &pulses))
    s_.angleScale = ReadAngleScale(Controller(), s_.controller, unitsAxis, pulses);
  // The build refreshes the axis maps the panel and the poll go by.
  UpdateAxisPanel();
}

// ---- settings

void LiveSession::OnSettings() {
  int32_t count = 0;
  std::vector<std::string> names;
  if (!engine_.Params(s_.frame, s_.frameAxes, &count, &names)) count = 0, names.clear();
  SettingsModel model(s_, count, std::move(names));
  if (!host_.RunSettingsDialog(model)) return;  // cancelled: nothing written, no rebuild
  // The timers run while the dialog is open: without a link the values stay
  // written and the next detection builds with them.
  if (s_.controller) {
    if (engine_.Rebuild()) {
      UseBuiltModel();
    } else {
      // The model shown stays; the panel names its variant, not the one
      // that found no model.
      const int32_t drawn = engine_.DrawnVariant();
      if (drawn >= 0) s_.frameVariant = drawn;
      host_.ShowPanel(panel_);
    }
  }
  host_.Invalidate();
}

// ---- polling

void LiveSession::UpdateAxisPanel() {
  AxisKinds kinds;
  if (!s_.xyzDemo && !engine_.Kinds(s_.frame, s_.frameAxes, &kinds)) kinds = AxisKinds{};
  PrepareAxisPanel(s_, kinds, panel_);
  plan_ = s_.xyzDemo ? PlanDemoPoll(s_) : PlanRobotPoll(s_, kinds);
  ++planCount_;
  host_.ShowPanel(panel_);
}

bool LiveSession::PollAxisPositions() {
  if (!s_.controller) return false;
  if (!s_.xyzDemo && (s_.frame == 0 || s_.frameAxes == 0)) {
    panel_.ClearAxes();
    host_.ShowPanel(panel_);
    return false;
  }
  if (plan_.slots.empty()) return false;
  if (callPending_) {
    pollWanted_ = true;  // runs when the call out returns; more ticks add nothing
    return true;
  }
  auto reply = std::make_shared<std::vector<char>>(kPollReplySize, 0);
  ControllerApi &api = Controller();
  const QMC_HANDLE controller = s_.controller;
  const uint32_t plan = planCount_;
  StartCall(
      [&api, controller, query = plan_.query, reply] {
        return api.AuxDirectCommand(controller, query.c_str(), reply->data(), static_cast<uint32_t>(reply->size()));
      },
      [this, reply, plan](int32_t result) { TakePollReply(result, *reply, plan); });
  return true;
}

void LiveSession::TakePollReply(int32_t result, const std::vector<char> &reply, uint32_t plan) {
  if (plan != planCount_) return;  // asked for another robot's axes
  if (LinkFailed(result)) {
    LoseLink();
    return;
  }
  SetPollStatus(result);
  if (result != 0) return;  // the last values stay, in the model and on the panel
  ApplyPollReply(plan_, reply.data(), reply.size(), s_, panel_);
  host_.ShowPanel(panel_);
  host_.Invalidate();
}

void LiveSession::StartXyzDemo() {
  if (!s_.controller) {
    host_.ShowMessage(text::kConnectFirst);
    return;
  }
  s_.frame = 0;
  s_.frameAxes = 0;
  host_.ResetView();
  ClearAxisLists(s_);
  int32_t axes[3] = {0, 1, 2};
  if (host_.AskDemoAxes(axes)) std::copy(std::begin(axes), std::end(axes), s_.jointAxis);
  if (!s_.controller) return;  // the link dropped while the dialog was open
  s_.xyzDemo = true;
  s_.axisLength[2] = 100;
  UpdateAxisPanel();
  Start(TimerId::kPositionPoll, fastLink_ ? 100 : 200);
}

}  // namespace orvanta::live
