/*
 * Publishes each device of a SimDevices set on its own Unix stream socket and serves every
 * accepted connection on a thread of its own. Start binds one listener per device, then runs
 * AcceptLoop, which polls all listeners plus the read end of a wake pipe. Each accepted connection
 * opens its device and goes to Serve, which loops reading a request head, its input and any passed
 * descriptor, answering through Answer. Stop wakes the acceptor, shuts connections down, joins
 * every thread and removes the sockets; connections_ and servers_ are shared under mu_.
 */
#include "device_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link/device_wire.h"
#include "wake_fds.h"

namespace qmcsim {

std::string DeviceServer::Start(const std::string &folder) {
  if (!listeners_.empty()) return "already started";
  stopping_ = false;
  if (::pipe2(wake_, O_CLOEXEC) != 0) return std::string("pipe: ") + std::strerror(errno);
  for (const auto &[cls, index] : devices_.List()) {
    Listener l;
    l.path = folder + "/" + quelvo::DeviceBus_Name(cls, index);
    l.cls = cls;
    l.index = index;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (l.path.size() >= sizeof addr.sun_path) return "path too long: " + l.path;
    std::memcpy(addr.sun_path, l.path.c_str(), l.path.size() + 1);
    ::unlink(l.path.c_str());
    l.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (l.fd < 0 || ::bind(l.fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(l.fd, 8) != 0) {
      const std::string err = l.path + ": " + std::strerror(errno);
      if (l.fd >= 0) ::close(l.fd);
      // Stop closes the listeners already made and the pipe; no acceptor runs yet, so nothing is
      // joined.
      Stop();
      return err;
    }
    ::chmod(l.path.c_str(), 0600);
    listeners_.push_back(l);
  }
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return "";
}

void DeviceServer::Stop() {
  stopping_ = true;
  if (wake_[1] >= 0) WakeLoop(wake_[1]);
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Only shutdown here, since each Serve thread closes its own fd; this makes its blocking
    // receive return so the joins below finish.
    for (int fd : connections_) ::shutdown(fd, SHUT_RDWR);
  }
  // The acceptor is already joined, so no thread can be appended while this runs.
  for (auto &t : servers_) t.join();
  servers_.clear();
  for (Listener &l : listeners_) {
    ::close(l.fd);
    ::unlink(l.path.c_str());
  }
  listeners_.clear();
  CloseFds({&wake_[0], &wake_[1]});
}

void DeviceServer::AcceptLoop() {
  std::vector<pollfd> fds;
  for (const Listener &l : listeners_) fds.push_back({l.fd, POLLIN, 0});
  fds.push_back({wake_[0], POLLIN, 0});
  while (!stopping_) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The wake entry is last; any event on it ends the loop.
    if (fds.back().revents) break;
    // Entries keep the order of listeners_, so fds[i] belongs to listeners_[i].
    for (size_t i = 0; i + 1 < fds.size(); ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      const int c = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::shared_ptr<quelvo::DeviceEndpoint> device = devices_.Open(listeners_[i].cls, listeners_[i].index);
      if (!device) {
        ::close(c);
        continue;
      }
      std::lock_guard<std::mutex> lock(mu_);
      connections_.push_back(c);
      // The opening ends with its connection, on the thread that served it.
      servers_.emplace_back([this, c, device]() mutable {
        Serve(c, *device);
        device.reset();
      });
    }
  }
}

bool DeviceServer::Answer(quelvo::DeviceEndpoint &device, const uint8_t *head, const std::vector<uint8_t> &input,
                          int passed_fd, std::vector<uint8_t> *out, int *out_fd) {
  quelvo::DeviceRequestHead req;
  *out_fd = -1;
  if (!quelvo::DeviceWire_ParseRequest(head, &req) || input.size() != req.in_len) return false;
  quelvo::DeviceReplyHead reply;
  std::vector<uint8_t> data(req.out_cap);
  switch (req.op) {
    case quelvo::DeviceOp::kCall: {
      uint32_t returned = 0;
      reply.ok = device.Call(req.code, input.data(), req.in_len, data.data(), req.out_cap, &returned);
      // A device claiming more than the capacity sends no data, so the insert below never reads
      // past data: out_cap 16 with returned 20 gives out_len 0.
      reply.out_len = reply.ok && returned <= req.out_cap ? returned : 0;
      break;
    }
    case quelvo::DeviceOp::kMap: {
      uint64_t size = 0;
      *out_fd = device.ShareArea(&size);
      reply.ok = *out_fd >= 0;
      reply.value = size;
      break;
    }
    case quelvo::DeviceOp::kEvent:
      reply.ok = passed_fd >= 0 && device.RegisterEvent(req.code, passed_fd);
      break;
  }
  out->resize(quelvo::kDeviceWireHead);
  quelvo::DeviceWire_PutReply(reply, out->data());
  out->insert(out->end(), data.begin(), data.begin() + reply.out_len);
  return true;
}

void DeviceServer::Serve(int fd, quelvo::DeviceEndpoint &device) {
  for (;;) {
    uint8_t head[quelvo::kDeviceWireHead];
    int passed = -1;
    if (!quelvo::DeviceWire_RecvAll(fd, head, sizeof head, &passed, -1)) break;
    quelvo::DeviceRequestHead req;
    bool ok = quelvo::DeviceWire_ParseRequest(head, &req);
    // A malformed head reads no input, and the loop ends below.
    std::vector<uint8_t> input(ok ? req.in_len : 0);
    if (ok && req.in_len) ok = quelvo::DeviceWire_RecvAll(fd, input.data(), req.in_len, nullptr, -1);
    std::vector<uint8_t> out;
    int out_fd = -1;
    if (ok) ok = Answer(device, head, input, passed, &out, &out_fd);
    // The passed descriptor is closed here once Answer is done with it, on success or failure
    // alike.
    if (passed >= 0) ::close(passed);
    if (ok) ok = quelvo::DeviceWire_SendAll(fd, out.data(), static_cast<uint32_t>(out.size()), out_fd, 5000);
    if (out_fd >= 0) ::close(out_fd);
    if (!ok) break;
  }
  // The fd leaves connections_ before it is closed, so Stop never shuts down a reused descriptor
  // number.
  std::lock_guard<std::mutex> lock(mu_);
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (*it == fd) {
      connections_.erase(it);
      break;
    }
  }
  ::close(fd);
}

}  // namespace qmcsim
