// Stand-in for the local real-time controller's manager window: a Unix-domain
// stream socket that takes one command and returns one answer per exchange.
// Wire form (both ways little-endian i32): the client sends the command, the
// manager answers with the result and keeps the connection for more.
// Command 0 asks the state (the answer is the state, initially 1); any other
// command becomes the new state and is answered with 0.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qmcsim {

class LocalManager {
 public:
  LocalManager() = default;
  ~LocalManager();
  LocalManager(const LocalManager &) = delete;
  LocalManager &operator=(const LocalManager &) = delete;

  // Listens at `path` (an existing socket file there is replaced); error text or empty.
  std::string Start(const std::string &path);
  void Stop();  // joins; removes the socket file; idempotent
  std::vector<int32_t> Commands() const;  // every command received, in order
  void SetSilent(bool silent) { silent_ = silent; }  // read commands, never answer

 private:
  void Loop();
  void Serve(int fd);
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  std::string path_;
  std::thread thread_;
  std::atomic<bool> silent_{false};
  mutable std::mutex mu_;
  std::vector<int32_t> commands_;
  int32_t state_ = 1;
};

}  // namespace qmcsim
