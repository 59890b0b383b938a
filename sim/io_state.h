// The simulated controller's identity, digital and analogue I/O and axis
// flags, and the requests that reach them (111-129, 220).
//   111 address text  112, 113, 118 identity numbers (114 is the file
//   store's)  115 version record
//   116 current error  117 axis feature word  119 axis enable
//   120/122 one output  121 one input  123/125 outputs as a word
//   124 inputs as a word  126/127 DA channels  128 AD channels
//   129 the 17 state bytes of an axis  220 software test block (kept)
// Word requests (123-125) name a range by its first and last point, at
// most 32 points, bit 0 of the word being the first point; any other
// range is refused with kStatusParamRange, as are points, channels and axes
// beyond the sizes below.
#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "controller.h"

namespace qmcsim {

struct Identity {
  std::string ip = "127.0.0.1";
  int32_t client_id = 0x51000001;
  int32_t soft_id = 0x0203;
  int32_t chip_id = 0x00C0FFEE;
  int32_t version = 412;
  std::string version_text = "QMCSIM-4.12";  // at most 16 characters go out
  int32_t build = 20261213;
  int32_t error = 0;
};

class IoState {
 public:
  static constexpr int kPoints = 1024;   // inputs and outputs each
  static constexpr int kChannels = 16;   // DA and AD each
  static constexpr int kAxes = 64;
  using AxisState = std::array<uint8_t, 17>;

  IoState();
  // Answers the codes above; nothing for any other code.
  std::optional<CommandReply> Serve(const CommandRequest &req);

  void SetIdentity(const Identity &id);
  Identity GetIdentity() const;
  void SetInput(int point, bool on);
  bool Output(int point) const;
  void SetAIn(int channel, float v);
  float DaOut(int channel) const;
  void SetAxisFeatures(int axis, int32_t word);
  bool AxisEnabled(int axis) const;
  void SetAxisState(int axis, const AxisState &state);
  // The last software test request: its number and 20-byte block.
  std::pair<int32_t, std::vector<uint8_t>> SoftwareTest() const;
  // Back to the state at start (request 204 and the defaults).
  void Reset();

 private:
  CommandReply Word(const CommandRequest &req);

  mutable std::mutex mu_;
  Identity id_;
  std::vector<bool> in_, out_;
  std::array<float, kChannels> da_{}, ad_{};
  std::array<int32_t, kAxes> features_{};
  std::array<bool, kAxes> enabled_{};
  std::array<AxisState, kAxes> states_{};
  int32_t test_number_ = 0;
  std::vector<uint8_t> test_block_;
};

}  // namespace qmcsim
