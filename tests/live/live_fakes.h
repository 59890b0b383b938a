// A scripted controller, engine and window for the live logic tests.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "controller_api.h"
#include "live_session.h"

namespace orvanta::live::testing {

// Handles are addresses of these; the library never hands out null.
inline char g_handles[8];
inline QMC_HANDLE Handle(int n) { return reinterpret_cast<QMC_HANDLE>(&g_handles[n]); }

class FakeController final : public ControllerApi {
 public:
  // Every call, in order, as "Name(args)".
  std::vector<std::string> calls;
  // Results by call name; 0 when not set.
  std::map<std::string, int32_t> result;
  std::string frameReply;                       // answer to "?*FRAME"
  std::string unitsReply;                       // answer to "?Units(n)"
  std::function<std::string(const std::string &)> answer;  // answers to DirectCommand
  std::array<float, 32> table{};                // TABLE memory from the parameter index on
  std::function<void()> onGetState;             // runs inside GetState
  QMC_HANDLE next = Handle(1);                  // what a successful open writes
  // The link is lost at the first call whose text starts with lostAt: that
  // call and every later one fail with lostCode.
  std::string lostAt;
  int32_t lostCode = 0;

  int32_t SearchEth(char *buffer, uint32_t size, uint32_t ms) override {
    Log("SearchEth(" + std::to_string(size) + "," + std::to_string(ms) + ")");
    std::snprintf(buffer, size, "%s", searchReply.c_str());
    return R("SearchEth");
  }
  std::string searchReply;
  int32_t GetMaxPciCards() override { return R("GetMaxPciCards"); }
  int32_t GetMaxLocalRTes() override { return R("GetMaxLocalRTes"); }
  int32_t SetComDefaultBaud(uint32_t baud, uint32_t bits, uint32_t parity, uint32_t stop) override {
    Log("SetComDefaultBaud(" + Join({baud, bits, parity, stop}) + ")");
    return 0;
  }
  int32_t OpenCom(uint32_t port, QMC_HANDLE *h) override {
    Log("OpenCom(" + std::to_string(port) + ")");
    return Opened("OpenCom", h);
  }
  int32_t PeakCom(uint32_t port, uint32_t ms, QMC_HANDLE *h) override {
    Log("PeakCom(" + std::to_string(port) + "," + std::to_string(ms) + ")");
    return Opened("PeakCom" + std::to_string(port), h);
  }
  int32_t Open(int32_t kind, const char *name, QMC_HANDLE *h) override {
    Log("Open(" + std::to_string(kind) + "," + name + ")");
    return Opened("Open", h);
  }
  int32_t OpenEth(const char *address, QMC_HANDLE *h) override {
    Log(std::string("OpenEth(") + address + ")");
    return Opened("OpenEth", h);
  }
  int32_t SearchAndOpenEth(const char *address, uint32_t ms, QMC_HANDLE *h) override {
    Log(std::string("SearchAndOpenEth(") + address + "," + std::to_string(ms) + ")");
    return Opened("SearchAndOpenEth", h);
  }
  int32_t Close(QMC_HANDLE h) override {
    Log("Close(" + Name(h) + ")");
    return 0;
  }
  int32_t GetState(QMC_HANDLE h, uint8_t *state) override {
    Log("GetState(" + Name(h) + ")");
    if (onGetState) onGetState();
    *state = 0;
    return R("GetState");
  }
  int32_t AuxExecute(QMC_HANDLE h, const char *command, char *reply, uint32_t size) override {
    Log(std::string("AuxExecute(") + command + "," + std::to_string(size) + ")");
    const std::string text(command);
    return Reply(R("AuxExecute"), text == "?*FRAME" ? frameReply : text.rfind("?Units(", 0) == 0 ? unitsReply : "",
                 reply, size);
  }
  int32_t AuxDirectCommand(QMC_HANDLE h, const char *command, char *reply, uint32_t size) override {
    Log(std::string("AuxDirectCommand(") + command + ")");
    return Reply(R("AuxDirectCommand"), answer ? answer(command) : "", reply, size);
  }
  int32_t AuxDirectGetTable(QMC_HANDLE h, uint32_t start, uint32_t count, float *values) override {
    Log("AuxDirectGetTable(" + std::to_string(start) + "," + std::to_string(count) + ")");
    if (int32_t r = R("AuxDirectGetTable")) return r;
    for (uint32_t i = 0; i < count && i < table.size(); ++i) values[i] = table[i];
    return 0;
  }
  int32_t AuxClose(QMC_HANDLE h) override {
    Log("AuxClose(" + Name(h) + ")");
    return 0;
  }

  // Calls whose text starts with prefix.
  std::vector<std::string> Calls(const std::string &prefix) const {
    std::vector<std::string> out;
    for (const std::string &c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }

 private:
  void Log(std::string call) {
    if (!lostAt.empty() && call.rfind(lostAt, 0) == 0) lost_ = true;
    calls.push_back(std::move(call));
  }
  bool lost_ = false;
  int32_t R(const std::string &name) const {
    if (lost_) return lostCode;
    auto it = result.find(name);
    return it == result.end() ? 0 : it->second;
  }
  int32_t Opened(const std::string &name, QMC_HANDLE *h) {
    int32_t r = R(name);
    if (r == 0) *h = next;
    return r;
  }
  // Writes the text even for a failed call: the caller must not trust a
  // reply whose call failed, whatever the buffer holds.
  static int32_t Reply(int32_t r, const std::string &text, char *reply, uint32_t size) {
    std::memcpy(reply, text.data(), std::min<size_t>(text.size(), size));
    return r;
  }
  static std::string Name(QMC_HANDLE h) {
    for (int n = 0; n < 8; ++n)
      if (h == Handle(n)) return "h" + std::to_string(n);
    return "null";
  }
  static std::string Join(std::initializer_list<uint32_t> values) {
    std::string text;
    for (uint32_t v : values) text += (text.empty() ? "" : ",") + std::to_string(v);
    return text;
  }
};

// The model table as the engine would report it.
class FakeEngine final : public RobotEngine {
 public:
  struct Model {
    std::string name;
    AxisKinds kinds;
    std::vector<int32_t> variants = {0};
  };
  std::map<std::pair<int32_t, int32_t>, Model> models;
  bool buildResult = true;
  int builds = 0;

  bool HasEntry(int32_t frame, int32_t axes) const override { return models.count({frame, axes}) != 0; }
  bool HasVariant(int32_t frame, int32_t axes, int32_t variant) const override {
    auto it = models.find({frame, axes});
    if (it == models.end()) return false;
    const auto &v = it->second.variants;
    return std::find(v.begin(), v.end(), variant) != v.end();
  }
  std::string Description(int32_t frame, int32_t axes) const override {
    auto it = models.find({frame, axes});
    return it == models.end() ? std::string() : it->second.name;
  }
  bool Kinds(int32_t frame, int32_t axes, AxisKinds *kinds) const override {
    auto it = models.find({frame, axes});
    if (it == models.end()) return false;
    *kinds = it->second.kinds;
    return true;
  }
  // The robot state the build reads (set by the rig): a build finds a model
  // only for a variant the kind has.
  const int32_t *frame = nullptr, *frameAxes = nullptr, *frameVariant = nullptr;
  bool ClearAndBuild() override {
    ++builds;
    return buildResult && (!frame || HasVariant(*frame, *frameAxes, *frameVariant));
  }
  int rebuilds = 0;
  int32_t drawnVariant = -1;
  bool Rebuild() override {
    ++rebuilds;
    return buildResult;
  }
  int32_t DrawnVariant() const override { return drawnVariant; }
  std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, std::vector<std::string>>> params;
  bool Params(int32_t frame, int32_t axes, int32_t *count, std::vector<std::string> *names) const override {
    auto it = params.find({frame, axes});
    if (it == params.end()) return false;
    *count = it->second.first;
    *names = it->second.second;
    return true;
  }
  int32_t unitsAxis = -1;  // the built model's units axis, -1 none
  float unitsPulses = 0;
  bool UnitsAxis(int32_t *axis, float *pulses) const override {
    *axis = unitsAxis;
    *pulses = unitsPulses;
    return unitsAxis >= 0;
  }
};

class FakeHost final : public ViewHost {
 public:
  std::vector<std::string> messages;
  std::map<TimerId, int32_t> timers;  // running timers and their periods
  std::vector<int32_t> pollStatus;
  std::vector<std::string> titles;
  AxisPanel panel;
  int invalidations = 0;
  int viewResets = 0;
  ConnectChoice choice;
  std::vector<std::string> shownLines;
  int32_t shownPreselect = -2;
  std::function<int32_t()> choose = [] { return -1; };
  std::function<bool(int32_t (&)[3])> askAxes = [](int32_t (&)[3]) { return true; };

  void StartTimer(TimerId id, int32_t ms) override { timers[id] = ms; }
  void StopTimer(TimerId id) override { timers.erase(id); }
  void ShowMessage(const std::string &text) override {
    messages.push_back(text);
    dialogsOpenAtMessage.push_back(dialogOpen);
    busyAtMessage.push_back(Busy());
  }
  std::vector<bool> busyAtMessage;  // whether the window showed busy as each message came
  // Whether a link dialog was still open when each message showed.
  bool dialogOpen = false;
  std::vector<bool> dialogsOpenAtMessage;
  int dialogsEnded = 0;
  void EndLinkDialogs() override {
    if (dialogOpen) ++dialogsEnded;
    dialogOpen = false;
  }
  void Invalidate() override { ++invalidations; }
  void SetTitle(const std::string &title) override { titles.push_back(title); }
  void ResetView() override { ++viewResets; }
  void ShowPanel(const AxisPanel &p) override { panel = p; }
  void ShowPollStatus(int32_t code) override { pollStatus.push_back(code); }
  std::vector<std::string> busy;  // every status shown, "" when it ended
  void ShowBusy(const std::string &status) override { busy.push_back(status); }
  bool Busy() const { return !busy.empty() && !busy.back().empty(); }
  int dialogsRun = 0;  // modal dialogs shown, of every kind
  ConnectChoice RunConnectDialog() override {
    ++dialogsRun;
    return choice;
  }
  int32_t ChooseRobot(const std::vector<std::string> &lines, int32_t preselected) override {
    ++dialogsRun;
    shownLines = lines;
    shownPreselect = preselected;
    return choose();
  }
  bool AskDemoAxes(int32_t (&axes)[3]) override {
    ++dialogsRun;
    return askAxes(axes);
  }
  // Answers the settings dialog: the texts of rows 0 to 4 the user leaves
  // behind and whether OK is pressed; onSettings runs while it is open.
  std::vector<std::string> settingsShown;  // value texts of the rows shown
  std::function<void()> onSettings;
  std::optional<std::array<std::string, kSettingsValueRows>> settingsTexts;
  int settingsRefused = -2;  // what the model answered to OK
  bool RunSettingsDialog(SettingsModel &model) override {
    ++dialogsRun;
    settingsShown.clear();
    for (const SettingsLine &line : model.Lines()) settingsShown.push_back(line.value.text);
    dialogOpen = true;
    if (onSettings) onSettings();
    if (!dialogOpen) return false;  // ended as cancelled
    dialogOpen = false;
    if (!settingsTexts) return false;
    settingsRefused = model.Apply(*settingsTexts);
    return settingsRefused < 0;
  }
};

// Storage standing in for the engine's robot-state globals.
struct StateStorage {
  QMC_HANDLE controller = nullptr;
  int32_t frame = 0, frameAxes = 0, frameVariant = 0;
  float frameParam[32] = {};
  int32_t jointAxis[6] = {-1, -1, -1, -1, -1, -1};
  int32_t worldAxis[6] = {-1, -1, -1, -1, -1, -1};
  float axisValue[24] = {};
  float angleScale = 1.0f;
  float axisLength[3] = {};
  bool flipY = false, flipZ = false, xyzDemo = false;

  LiveState Refs() {
    return {controller, frame,     frameAxes,  frameVariant, frameParam, jointAxis, worldAxis,
            axisValue,  angleScale, axisLength, flipY,        flipZ,      xyzDemo};
  }
};

// Holds every call until the test finishes it, as a slow controller would.
class HeldCalls final : public CallRunner {
 public:
  void Run(std::function<int32_t()> call, std::function<void(int32_t)> done) override {
    held.push_back({std::move(call), std::move(done)});
  }
  // Runs the oldest held call and hands its result over, as the window's
  // thread would once the controller answered.
  void FinishOne() {
    auto job = std::move(held.front());
    held.erase(held.begin());
    job.second(job.first());
  }
  // Finishes the held calls, and those they lead to, in order.
  void FinishAll() {
    while (!held.empty()) FinishOne();
  }
  std::vector<std::pair<std::function<int32_t()>, std::function<void(int32_t)>>> held;
};

// A session over fakes, with the fake controller installed for its lifetime;
// with holdCalls its timer calls wait in `calls` until the test finishes them.
struct Rig {
  FakeController api;
  FakeEngine engine;
  FakeHost host;
  StateStorage state;
  HeldCalls calls;
  LiveSession session;
  ControllerApi *previous = SetController(&api);
  ~Rig() { SetController(previous); }
  explicit Rig(bool holdCalls = false)
      : session(state.Refs(), engine, host, holdCalls ? static_cast<CallRunner &>(calls) : ImmediateCalls()) {
    engine.frame = &state.frame, engine.frameAxes = &state.frameAxes, engine.frameVariant = &state.frameVariant;
    engine.models[{1, 4}] = {"FRAME1-SCARA-4轴", {{2, 2, 1, 2, 0, 0}, {1, 2, 3, 6, 0, 0}}, {0, 1}};
    engine.models[{1, 3}] = {"FRAME1-SCARA-3轴", {{2, 2, 1, 0, 0, 0}, {1, 2, 3, 0, 0, 0}}, {0}};
  }
};

}  // namespace orvanta::live::testing
