// A minimal controller on loopback for the link's own tests: accepts one TCP
// connection, cuts the stream into Modbus TCP frames and lets the test answer
// each one. Answers are written exactly as given (several frames, partial
// frames or garbage in one write are the test's business).
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bytes.h"
#include "loopback.h"

namespace quelvo_test {

using testsupport::Bytes;

inline Bytes Mbap(const Bytes &pdu) {
  Bytes out = {0, 0, 0, 0, uint8_t(pdu.size() >> 8), uint8_t(pdu.size())};
  testsupport::Append(out, pdu);
  return out;
}

// A reply packet (function 72, unit 254) as a whole TCP frame.
inline Bytes ReplyFrame(uint16_t code, uint16_t seq, int32_t status, const Bytes &data = {},
                        uint8_t function = 72) {
  const uint16_t len = uint16_t(10 + data.size());
  Bytes pdu = {254, function, uint8_t(len), uint8_t(len >> 8), uint8_t(code), uint8_t(code >> 8),
               uint8_t(seq), uint8_t(seq >> 8)};
  for (int i = 0; i < 4; ++i) pdu.push_back(uint8_t(uint32_t(status) >> (8 * i)));
  testsupport::Append(pdu, data);
  return Mbap(pdu);
}

struct Request {
  Bytes frame;  // the whole frame as received
  uint8_t function() const { return frame[7]; }
  uint16_t code() const { return uint16_t(frame[10] | (frame[11] << 8)); }
  uint16_t seq() const { return uint16_t(frame[12] | (frame[13] << 8)); }
  Bytes args() const { return Bytes(frame.begin() + 14, frame.end()); }
};

class LoopbackPeer {
 public:
  // Returns the bytes to write back (empty: no answer).
  using Handler = std::function<Bytes(const Request &)>;

  explicit LoopbackPeer(Handler h) : handler_(std::move(h)) {
    listen_ = testsupport::BindLoopback(SOCK_STREAM, &port_);
    ::listen(listen_, 4);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackPeer() {
    stop_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    DropConnection();
    thread_.join();
    ::close(listen_);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  void SetHandler(Handler h) {
    std::lock_guard<std::mutex> lock(mu_);
    handler_ = std::move(h);
  }
  // Writes raw bytes to the connected library (a push, garbage).
  void Write(const Bytes &b) {
    std::lock_guard<std::mutex> lock(write_mu_);
    const int fd = conn_.load();
    if (fd >= 0) ::send(fd, b.data(), b.size(), MSG_NOSIGNAL);
  }
  // Closes the current connection (a controller that goes away).
  void DropConnection() {
    std::lock_guard<std::mutex> lock(write_mu_);
    const int fd = conn_.load();
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  }
  std::vector<Request> Received() {
    std::lock_guard<std::mutex> lock(mu_);
    return log_;
  }
  std::vector<std::chrono::steady_clock::time_point> Times() {
    std::lock_guard<std::mutex> lock(mu_);
    return times_;
  }
  // Waits until the handler saw `n` frames.
  bool WaitFor(size_t n, int ms = 5000) {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return log_.size() >= n; });
  }
  // Sends a datagram from `from_ip` to the library's UDP socket, found as
  // the local address of the library's TCP connection (UDP and TCP share it).
  void SendUdp(const Bytes &b, const char *from_ip, uint16_t to_port) {
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, from_ip, &from.sin_addr);
    ::bind(s, reinterpret_cast<sockaddr *>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(to_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(s, b.data(), b.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    ::close(s);
  }

 private:
  void Serve() {
    while (!stop_) {
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      const int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      conn_ = fd;
      ServeOne(fd);
      {
        std::lock_guard<std::mutex> lock(write_mu_);
        conn_ = -1;
      }
      ::close(fd);
    }
  }
  void ServeOne(int fd) {
    Bytes in;
    uint8_t buf[4096];
    for (;;) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      in.insert(in.end(), buf, buf + n);
      while (in.size() >= 6) {
        const size_t total = 6 + ((in[4] << 8) | in[5]);
        if (in.size() < total) break;
        Request r{Bytes(in.begin(), in.begin() + total)};
        in.erase(in.begin(), in.begin() + total);
        Handler h;
        {
          std::lock_guard<std::mutex> lock(mu_);
          log_.push_back(r);
          times_.push_back(std::chrono::steady_clock::now());
          h = handler_;
        }
        cv_.notify_all();
        const Bytes out = h ? h(r) : Bytes{};
        if (!out.empty()) Write(out);
      }
    }
  }

  Handler handler_;
  int listen_ = -1;
  uint16_t port_ = 0;
  std::atomic<int> conn_{-1};
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mu_, write_mu_;
  std::condition_variable cv_;
  std::vector<Request> log_;
  std::vector<std::chrono::steady_clock::time_point> times_;
};

}  // namespace quelvo_test
