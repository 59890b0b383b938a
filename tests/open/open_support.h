// Peers for the link tests: the simulated controller over TCP and over a
// pseudo-terminal, and hand-built RTU frames for tests that play the
// controller byte by byte.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bytes.h"
#include "controller.h"
#include "eventually.h"
#include "session.h"
#include "tcp_server.h"

namespace opentest {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using testsupport::Eventually;
using testsupport::kPatienceMs;

inline int64_t MsSince(Clock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

// Sets an environment variable for one test and restores it after.
class ScopedEnv {
 public:
  ScopedEnv(const char *name, const std::string &value) : name_(name) {
    if (const char *old = getenv(name)) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

// An RTU frame: unit, function, data, CRC low byte first (the CRC is the
// standard Modbus one: the frames' first bytes are checked by hand in the
// round-trip test).
inline Bytes Rtu(uint8_t unit, uint8_t function, const Bytes &data) {
  Bytes f{unit, function};
  testsupport::Append(f, data);
  uint16_t crc = 0xFFFF;
  for (uint8_t b : f) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  f.push_back(static_cast<uint8_t>(crc));
  f.push_back(static_cast<uint8_t>(crc >> 8));
  return f;
}

// A reply packet: length, code, sequence, status, data (little-endian).
inline Bytes ReplyBytes(uint16_t code, uint16_t seq, uint32_t status, const Bytes &data = {}) {
  const uint16_t len = static_cast<uint16_t>(10 + data.size());
  Bytes p{static_cast<uint8_t>(len), static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(code),
          static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(seq), static_cast<uint8_t>(seq >> 8)};
  for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(status >> (8 * i)));
  p.insert(p.end(), data.begin(), data.end());
  return p;
}

// A pseudo-terminal whose slave the library opens as a serial port. The
// test either plays the controller itself on the master side (Read/Write)
// or lets the simulator serve it (Serve). The peer keeps a slave descriptor
// of its own, so the library's close never hangs the master up.
class PtyPeer {
 public:
  PtyPeer() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    char name[128] = {};
    if (ptsname_r(master_, name, sizeof name) != 0) return;
    slave_path_ = name;
    slave_keep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    wake_ = eventfd(0, EFD_CLOEXEC);
  }
  ~PtyPeer() {
    if (pump_.joinable()) {
      const uint64_t one = 1;
      (void)!::write(wake_, &one, sizeof one);
      pump_.join();
    }
    if (session_) session_->Stop();
    for (int fd : {master_, slave_keep_, wake_})
      if (fd >= 0) ::close(fd);
  }
  bool ok() const { return master_ >= 0 && slave_keep_ >= 0 && wake_ >= 0; }
  const std::string &slave_path() const { return slave_path_; }
  int master() const { return master_; }

  // The simulator answers everything the library sends.
  void Serve(qmcsim::Controller &c) {
    session_ = c.OpenSession(
        qmcsim::Framing::kRtu, [this](const uint8_t *b, size_t n) { return Write(Bytes(b, b + n)); }, [] {});
    pump_ = std::thread([this] {
      pollfd p[2] = {{master_, POLLIN, 0}, {wake_, POLLIN, 0}};
      uint8_t buf[4096];
      while (::poll(p, 2, -1) >= 0 && !p[1].revents) {
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) session_->Feed(buf, static_cast<size_t>(n));
      }
    });
  }

  // The other side goes away: the slave sees a hang-up.
  void HangUp() {
    for (int *fd : {&master_, &slave_keep_}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }

  bool Write(const Bytes &b) {
    size_t done = 0;
    while (done < b.size()) {
      const ssize_t n = ::write(master_, b.data() + done, b.size() - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  // One RTU frame of function 72 as the library sent it (empty on time-out).
  Bytes ReadCommandFrame(int timeout_ms = kPatienceMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    Bytes got;
    while (got.size() < 4 || got.size() < static_cast<size_t>(got[2] | (got[3] << 8)) + 4) {
      pollfd p{master_, POLLIN, 0};
      const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (left <= 0 || ::poll(&p, 1, left) <= 0) return {};
      uint8_t b;
      if (::read(master_, &b, 1) != 1) return {};
      got.push_back(b);
    }
    return got;
  }

 private:
  int master_ = -1, slave_keep_ = -1, wake_ = -1;
  std::string slave_path_;
  std::shared_ptr<qmcsim::Session> session_;
  std::thread pump_;
};

// The simulator behind a TCP listener on 127.0.0.1.
struct TcpSim {
  explicit TcpSim(qmcsim::Config cfg = {}) : controller(cfg), server(controller) {
    const std::string err = server.Start("127.0.0.1", 0);
    EXPECT_EQ(err, "");
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(server.Port()); }
  qmcsim::Controller controller;
  qmcsim::TcpServer server;
};

}  // namespace opentest
