// The thread that drives time-based pushes (periodic 400 packets, cycle
// upload blocks) of a front end's sessions.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "session.h"

namespace qmcsim {

class Ticker {
 public:
  using SessionList = std::function<std::vector<std::shared_ptr<Session>>()>;
  explicit Ticker(SessionList sessions) : sessions_(std::move(sessions)) {}
  ~Ticker() { Stop(); }
  void Start();
  void Stop();  // joins the thread; idempotent
  void Nudge();  // something new is due: look again now

 private:
  void Loop();
  SessionList sessions_;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stop_ = false;
  bool nudged_ = false;
};

}  // namespace qmcsim
