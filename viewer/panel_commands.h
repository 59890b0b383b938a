// What the control panel asks of the view: its commands, and the view
// settings it changes (the panel keeps no state of the view's and writes
// none). The view implements it.
#pragma once

#include <cstdint>
#include <string>

#include "view_presets.h"

class PanelCommands {
 public:
  virtual ~PanelCommands() = default;
  virtual void OnConnect() = 0;
  virtual void Disconnect() = 0;
  virtual void OnRedetect() = 0;
  virtual void OnSettings() = 0;
  virtual void StartXyzDemo() = 0;
  virtual void OpenHelp() = 0;
  virtual void RefreshView() = 0;
  // Turns the view to the preset the view-angle combo names; returns
  // whether the manual view is on afterwards.
  virtual bool ApplyViewPreset(const std::string &item) = 0;
  // A turn button; it turns the view only in the manual view.
  virtual void TurnView(orvanta::TurnButton button, bool manualView) = 0;
  // Both view angles back to 0; pan and zoom stay.
  virtual void ResetViewAngles() = 0;
  // The model variant the panel's model combo chose.
  virtual void SelectVariant(int32_t variant) = 0;
  // Shows or hides the coordinate triads; returns whether they show now.
  virtual bool ToggleCoordinates() = 0;
  virtual bool ShowsCoordinates() const = 0;
};
