// Where the viewer's controller calls run. A controller that is
// slow or silent keeps a call waiting up to the link's time-out: run on the
// window's thread, that call would freeze the window for as long. The
// window's side asks a CallRunner to run the call and to hand its result
// back on the window's thread, where the live logic decides what follows.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvanta::live {

class CallRunner {
 public:
  virtual ~CallRunner() = default;
  // Runs call, then done with its result on the window's thread, unless
  // the runner is stopped first (then done never runs).
  virtual void Run(std::function<int32_t()> call, std::function<void(int32_t)> done) = 0;
};

// Runs each call and its done at once, on the caller's thread.
CallRunner &ImmediateCalls();

// One thread of its own runs the calls one after another, in the order
// given; each result waits until the window's thread collects it with
// Deliver(). The thread starts with the first call.
class CallThread final : public CallRunner {
 public:
  // wake runs on the call thread after each call; it must make the
  // window's thread call Deliver() soon (post it an event) and not block.
  explicit CallThread(std::function<void()> wake);
  ~CallThread() override;  // Stop()
  CallThread(const CallThread &) = delete;
  CallThread &operator=(const CallThread &) = delete;

  void Run(std::function<int32_t()> call, std::function<void(int32_t)> done) override;
  // Runs the done of every call finished so far, in order (window's thread).
  void Deliver();
  // A call is queued or running.
  bool Busy() const;
  // Drops the calls not yet started and every result not yet delivered,
  // waits for the running call to return and joins the thread. A call
  // blocked on a controller returns at its time-out, or at once when its
  // link is closed. Run may be called again afterwards.
  void Stop();
  // The first half of Stop, which returns at once: nothing more is
  // delivered and wake is not called again (a wake under way has ended
  // when it returns), but the running call may still be under way. Stop
  // (or the destructor) joins the thread later; no Run in between.
  void RequestStop();

 private:
  struct Job {
    std::function<int32_t()> call;
    std::function<void(int32_t)> done;
  };
  struct Result {
    std::function<void(int32_t)> done;
    int32_t value;
  };
  void Loop();

  const std::function<void()> wake_;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::mutex wakeMu_;         // held while wake_ runs
  bool wakeStopped_ = false;  // under wakeMu_: no wake_ any more
  std::deque<Job> jobs_;
  std::deque<Result> results_;
  bool running_ = false;  // a call is under way
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace orvanta::live
