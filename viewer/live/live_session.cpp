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

// A call that finds the controller silent or the link gone ends the link
// as a failed check does, without first waiting out a check of its own
// behind it: the loss is told once, one time-out after the controller
// fell silent.
bool LinkFailed(int32_t code) {
  return code == QMC_ERR_MODBUS_TIMEOUT || code == QMC_ERR_HANDLE || code == QMC_ERR_SEND;
}

// The opening calls, run off the window's thread; each returns the
// library's result and writes the link it opened.
int32_t OpenSerial(ControllerApi &api, int32_t port, int32_t baud, int32_t parity, QMC_HANDLE *handle) {
  api.SetComDefaultBaud(static_cast<uint32_t>(baud), 8, static_cast<uint32_t>(parity), 0);
  if (port < kMinComPort || port > kMaxComPort) return kBadComPort;
  return api.OpenCom(static_cast<uint32_t>(port), handle);
}

// The first port that answers a short probe is opened again for the link
// (the probe's time-out is no good for it); *port stays 0 when none answers.
int32_t ScanPorts(ControllerApi &api, int32_t baud, int32_t parity, int32_t *port, QMC_HANDLE *handle) {
  api.SetComDefaultBaud(static_cast<uint32_t>(baud), 8, static_cast<uint32_t>(parity), 0);
  for (int32_t p = 1; p <= kLastScannedPort; ++p) {
    QMC_HANDLE probe = nullptr;
    if (api.PeakCom(static_cast<uint32_t>(p), kScanMilliseconds, &probe) != 0) continue;
    api.Close(probe);
    *port = p;
    return OpenSerial(api, p, baud, parity, handle);
  }
  return 0;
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

// ---- timers, commands under way and the end of a link

void LiveSession::Start(TimerId id, int32_t milliseconds) {
  (id == TimerId::kLinkCheck ? linkTimer_ : pollTimer_) = true;
  host_.StartTimer(id, milliseconds);
}

void LiveSession::Stop(TimerId id) {
  (id == TimerId::kLinkCheck ? linkTimer_ : pollTimer_) = false;
  host_.StopTimer(id);
}

void LiveSession::Begin(const char *status) {
  busy_ = status;
  host_.ShowBusy(busy_);
}

void LiveSession::EndOperation() {
  if (busy_.empty()) return;
  busy_.clear();
  host_.ShowBusy(busy_);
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
  callsOut_ = 0;
  pollWanted_ = false;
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
  // The command under way ends here: its calls' results are stale now,
  // and this is the one message of the loss.
  if (lastDetection_ == Detection::kUnderWay) lastDetection_ = Detection::kLinkLost;
  EndOperation();
  // A dialog working on the link ends as cancelled before the message
  // shows: nothing it holds is written.
  host_.EndLinkDialogs();
  host_.ShowMessage(text::kLinkLost);
  host_.ShowPanel(panel_);
  host_.Invalidate();
}

void LiveSession::Disconnect() {
  if (Busy()) return;
  if (s_.controller) {
    EndLink(true);
    connName_ = text::kNotConnected;
    host_.ShowPanel(panel_);
  }
  host_.Invalidate();
}

void LiveSession::CloseForExit() {
  ++link_;
  callsOut_ = 0;
  pollWanted_ = false;
  busy_.clear();
  if (!s_.controller) return;
  Controller().AuxClose(s_.controller);
  s_.controller = nullptr;
}

void LiveSession::StartCall(std::function<int32_t()> call, std::function<void(int32_t)> apply) {
  ++callsOut_;
  const uint32_t link = link_;
  calls_.Run(std::move(call), [this, link, apply = std::move(apply)](int32_t result) {
    if (link != link_) return;  // that link has ended
    --callsOut_;
    apply(result);
    // A poll tick that came while calls were out runs now: with both
    // timers at one period, a check in flight at every poll tick would
    // otherwise starve the poll.
    if (pollWanted_ && link == link_ && callsOut_ == 0) {
      pollWanted_ = false;
      if (pollTimer_) PollAxisPositions();
    }
  });
}

void LiveSession::CheckLink() {
  // A call under way tells whether the controller answers: a check behind
  // it would only wait for it.
  if (callsOut_ > 0) return;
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
  if (Busy()) return;
  const ConnectChoice choice = host_.RunConnectDialog();
  switch (choice.button) {
    case ConnectChoice::kSerial:
      comPort_ = ReadInt(choice.portText);
      comBaud_ = ReadInt(choice.baudText);
      comParity_ = choice.parity;
      connName_ = "COM" + std::to_string(comPort_);
      Begin(text::kBusyConnecting);
      ConnectSerial();
      break;
    case ConnectChoice::kScan:
      comBaud_ = ReadInt(choice.baudText);
      comParity_ = choice.parity;
      connName_ = "COM" + std::to_string(comPort_);
      Begin(text::kBusyConnecting);
      ScanSerialPorts();
      break;
    case ConnectChoice::kByName:
      connName_ = choice.nameText;
      Begin(text::kBusyConnecting);
      ConnectByName();
      break;
    default:
      return;  // cancelled: an open link stays as it was
  }
}

void LiveSession::ConnectSerial() {
  if (s_.controller) EndLink(false);
  ControllerApi &api = Controller();
  auto handle = std::make_shared<QMC_HANDLE>(nullptr);
  const int32_t port = comPort_, baud = comBaud_, parity = comParity_;
  StartCall([&api, handle, port, baud, parity] { return OpenSerial(api, port, baud, parity, handle.get()); },
            [this, handle](int32_t result) {
              if (result != 0) return NotConnected(WithCode(text::kLinkFailedCode, result));
              LinkOpened(*handle, false);
            });
}

void LiveSession::ScanSerialPorts() {
  if (s_.controller) EndLink(false);
  ControllerApi &api = Controller();
  auto found = std::make_shared<std::pair<int32_t, QMC_HANDLE>>(0, nullptr);  // port, link
  const int32_t baud = comBaud_, parity = comParity_;
  StartCall([&api, found, baud, parity] { return ScanPorts(api, baud, parity, &found->first, &found->second); },
            [this, found](int32_t result) {
              if (found->first == 0) return NotConnected(text::kScanFailed);
              comPort_ = found->first;
              if (result != 0) return NotConnected(WithCode(text::kLinkFailedCode, result));
              connName_ = "COM" + std::to_string(comPort_);
              LinkOpened(found->second, false);
            });
}

void LiveSession::ConnectByName() {
  if (s_.controller) EndLink(true);
  ControllerApi &api = Controller();
  auto handle = std::make_shared<QMC_HANDLE>(nullptr);
  StartCall([&api, handle, name = connName_] { return OpenByName(api, name, handle.get()); },
            [this, handle](int32_t result) {
              if (result != 0) return NotConnected(WithCode(text::kLinkFailedCode, result));
              LinkOpened(*handle, true);
            });
}

void LiveSession::NotConnected(const std::string &message) {
  s_.controller = nullptr;
  connName_ = text::kNotConnected;
  EndOperation();
  host_.ShowMessage(message);
  host_.ShowPanel(panel_);  // an open link may have been closed on the way
  host_.Invalidate();
}

void LiveSession::LinkOpened(QMC_HANDLE handle, bool fastLink) {
  s_.controller = handle;
  fastLink_ = fastLink;
  Start(TimerId::kLinkCheck, fastLink_ ? 100 : 200);
  host_.SetTitle("Orvanta - " + connName_ + " - " + text::kNoRobotTitle);
  panel_.connected = true;
  host_.ShowPanel(panel_);
  host_.ResetView();
  DetectRobot();
}

// ---- detection

void LiveSession::NoRobot() {
  s_.frame = 0;
  s_.frameAxes = 0;
  robotBase_.clear();
  host_.Invalidate();
}

void LiveSession::Finish(Detection outcome, const std::string &message) {
  lastDetection_ = outcome;
  EndOperation();
  if (!message.empty()) host_.ShowMessage(message);
}

void LiveSession::OnRedetect() {
  if (Busy()) return;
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
    return lastDetection_ = Detection::kNoLink;
  }
  Begin(text::kBusyDetecting);
  lastDetection_ = Detection::kUnderWay;
  s_.xyzDemo = false;
  ControllerApi &api = Controller();
  auto reply = std::make_shared<std::vector<char>>(kFrameReplySize, 0);
  StartCall(
      [&api, controller = s_.controller, reply] {
        return api.AuxExecute(controller, "?*FRAME", reply->data(), static_cast<uint32_t>(reply->size()));
      },
      [this, reply](int32_t result) { TakeFrameReply(result, *reply); });
  return lastDetection_;
}

void LiveSession::TakeFrameReply(int32_t result, const std::vector<char> &reply) {
  candidates_ = {};
  if (LinkFailed(result)) return LoseLink();
  if (result != 0) {
    NoRobot();
    return Finish(Detection::kQueryFailed, WithCode(text::kFrameQueryFailedCode, result));
  }
  candidates_ = MatchCandidates(ScanFrameReply(reply.data(), reply.size()), engine_, s_.frame, s_.frameAxes,
                                robotBase_);
  const std::vector<RobotCandidate> found = candidates_.candidates;
  if (found.empty()) {
    NoRobot();
    return Finish(Detection::kNoRobot, text::kNoMatchingRobot);
  }
  int32_t chosen = 0;
  if (found.size() > 1) {
    std::vector<std::string> lines;
    for (const RobotCandidate &c : found) lines.push_back(c.Line());
    // The user's turn: the window is not busy while the choice is open.
    const uint32_t link = link_;
    host_.ShowBusy({});
    chosen = host_.ChooseRobot(lines, candidates_.Preselected());
    // The link check runs while the dialog is open and may have ended the link.
    if (link != link_) return;
    host_.ShowBusy(busy_);
    if (chosen < 0 || chosen >= static_cast<int32_t>(found.size())) chosen = candidates_.Preselected();
  }
  ReadRobot(found[static_cast<size_t>(chosen)]);
}

void LiveSession::ReadRobot(const RobotCandidate &chosen) {
  // The robot shown stays until its successor's parameters are in.
  ControllerApi &api = Controller();
  struct Params {
    float values[kFrameParamCount] = {};
  };
  auto params = std::make_shared<Params>();
  const FrameConnection c = chosen.connection;
  StartCall(
      [&api, controller = s_.controller, table = static_cast<uint32_t>(c.paramTable), params] {
        return api.AuxDirectGetTable(controller, table, static_cast<uint32_t>(kFrameParamCount), params->values);
      },
      [this, c, params](int32_t result) { TakeRobot(c, result, params->values); });
}

void LiveSession::TakeRobot(const FrameConnection &c, int32_t result, const float (&params)[kFrameParamCount]) {
  if (LinkFailed(result)) return LoseLink();
  s_.frame = c.frame;
  s_.frameAxes = c.axes;
  robotBase_ = c.baseText;
  ClearAxisLists(s_);
  std::copy(c.joint.begin(), c.joint.end(), s_.jointAxis);
  std::copy(c.world.begin(), c.world.end(), s_.worldAxis);
  paramTable_ = c.paramTable;
  if (result != 0) {
    // Never build a model from the previous robot's parameters.
    NoRobot();
    panel_.ClearAxes();
    host_.ShowPanel(panel_);
    return Finish(Detection::kParamReadFailed, WithCode(text::kParamReadFailedCode, result));
  }
  std::copy(std::begin(params), std::end(params), s_.frameParam);
  UpdateAxisPanel();

  Start(TimerId::kPositionPoll, fastLink_ ? 50 : 200);
  ApplyKindDefaults(s_);
  // The variant picked on the panel is part of the match: a robot without
  // it has no model, and the pick stays for the next robot.
  if (!engine_.ClearAndBuild()) {
    NoRobot();
    return Finish(Detection::kNoModel, text::kNoModel);
  }
  UseBuiltModel([this] {
    host_.Invalidate();
    Finish(Detection::kRobot);
  });
}

void LiveSession::UseBuiltModel(std::function<void()> next) {
  // The engine does no I/O: the angle scale of the model just built is read
  // here and handed over in the robot state.
  int32_t unitsAxis = -1;
  float pulses = 0;
  if (!engine_.UnitsAxis(&unitsAxis, &pulses)) {
    s_.angleScale = 1.0f;
    UpdateAxisPanel();  // the build refreshes the axis maps the panel and the poll go by
    return next();
  }
  ControllerApi &api = Controller();
  auto scale = std::make_shared<float>(1.0f);
  StartCall(
      [&api, controller = s_.controller, unitsAxis, pulses, scale] {
        int32_t result = 0;
        *scale = ReadAngleScale(api, controller, unitsAxis, pulses, &result);
        return result;
      },
      [this, scale, next = std::move(next)](int32_t result) {
        if (LinkFailed(result)) return LoseLink();
        s_.angleScale = *scale;
        UpdateAxisPanel();
        next();
      });
}

// ---- settings

void LiveSession::OnSettings() {
  if (Busy()) return;
  int32_t count = 0;
  std::vector<std::string> names;
  if (!engine_.Params(s_.frame, s_.frameAxes, &count, &names)) count = 0, names.clear();
  SettingsModel model(s_, count, std::move(names));
  if (!host_.RunSettingsDialog(model)) return;  // cancelled: nothing written, no rebuild
  // The timers run while the dialog is open: without a link the values stay
  // written and the next detection builds with them.
  if (s_.controller) {
    if (engine_.Rebuild()) {
      // The new model shows at once; its angle scale follows with the
      // controller's answer, and nothing else waits for it.
      UseBuiltModel([this] { host_.Invalidate(); });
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
  if (callsOut_ > 0) {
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
  if (Busy()) return;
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
