// What the live controller logic asks of the view window: its timers, its
// modal dialogs and message boxes, and its repaint. The view implements it;
// tests use a recording fake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "axis_panel.h"
#include "settings_model.h"

namespace orvanta::live {

enum class TimerId : int { kLinkCheck = 1, kPositionPoll = 2 };

// How the connection dialog ended and what it held.
struct ConnectChoice {
  enum Button : int { kCancel = 2, kSerial = 1003, kScan = 1004, kByName = 1005 };
  int button = kCancel;
  std::string portText;   // serial port list text
  std::string baudText;   // baud list text
  int32_t parity = 0;     // parity list index: 0 none, 1 odd, 2 even
  std::string nameText;   // name list text
};

class ViewHost {
 public:
  virtual ~ViewHost() = default;
  virtual void StartTimer(TimerId id, int32_t milliseconds) = 0;  // replaces a running one
  virtual void StopTimer(TimerId id) = 0;
  virtual void ShowMessage(const std::string &text) = 0;  // modal, OK button
  // Ends, as cancelled, an open dialog that works on the link (settings,
  // robot choice, demo axes): the link is gone.
  virtual void EndLinkDialogs() = 0;
  virtual void Invalidate() = 0;                          // repaint the whole view
  virtual void SetTitle(const std::string &title) = 0;
  virtual void ResetView() = 0;                           // angles, pan, zoom, manual view
  virtual void ShowPanel(const AxisPanel &panel) = 0;     // axis fields and connect buttons
  // Position polls started or stopped failing: code is the library's result,
  // 0 once a poll succeeds again. Called on changes only.
  virtual void ShowPollStatus(int32_t code) = 0;
  // A command's controller calls are under way (status says which, for the
  // user) or, with an empty status, no longer: the window stays live and
  // shows it is busy.
  virtual void ShowBusy(const std::string &status) = 0;
  // Modal dialogs. The timers keep running while one is open.
  virtual ConnectChoice RunConnectDialog() = 0;
  // Returns the chosen line, or -1 when cancelled.
  virtual int32_t ChooseRobot(const std::vector<std::string> &lines, int32_t preselected) = 0;
  // Asks for the demo's X, Y, Z axis numbers (axes holds the defaults);
  // false when cancelled.
  virtual bool AskDemoAxes(int32_t (&axes)[3]) = 0;
  // Shows the axis settings; true when the user confirmed and the model
  // wrote the edited values into the robot state.
  virtual bool RunSettingsDialog(SettingsModel &model) = 0;
};

}  // namespace orvanta::live
