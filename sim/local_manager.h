// Stand-in for the local real-time controller's manager window: a Unix-domain
// stream socket that takes one command and returns one answer per exchange.
// Wire form (both ways little-endian i32): the client sends the command, the
// manager answers with the result and keeps the connection for more.
// Command 0 asks the state (the answer is the state, initially 1); any other
// command becomes the new state and is answered with 0.
// The socket is made readable and writable by its owner only, and a client
// is served only when its credentials (SO_PEERCRED) pass the manager's
// check: by default the manager's own user or root, as the library believes
// only a manager of its own user or root. Others are disconnected unheard.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qmcsim {

// The default check: the user this process runs as, or root.
bool LocalManager_OwnUserOrRoot(uid_t peer);

class LocalManager {
 public:
  using PeerCheck = bool (*)(uid_t peer);
  explicit LocalManager(PeerCheck trusted = &LocalManager_OwnUserOrRoot) : trusted_(trusted) {}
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
  bool Trusted(int fd) const;
  const PeerCheck trusted_;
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
