// Links from the library to the simulated controller, for the register tests:
//  - SimTcpLink: the real Ethernet transport over loopback to qmcsim's TCP
//    front end;
//  - SimWireLink: a transport of a chosen kind whose wire is a direct call
//    into a simulator session (RTU framing for a serial link, Modbus TCP for
//    Ethernet); it keeps every frame the library sent, byte for byte.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bytes.h"
#include "controller.h"
#include "link/conn_hooks.h"
#include "link/conn_table.h"
#include "link_open.h"
#include "session.h"
#include "tcp_server.h"

namespace regstest {

using testsupport::Bytes;
using testsupport::CloseLink;
using testsupport::OpenLink;

class SimTcpLink {
 public:
  explicit SimTcpLink(qmcsim::Config cfg = {}, uint32_t timeout_ms = 2000) : sim_(cfg), server_(sim_) {
    const std::string err = server_.Start("127.0.0.1", 0);
    EXPECT_EQ(err, "");
    handle_ = OpenLink(quelvo::CONN_ETH, "127.0.0.1:" + std::to_string(server_.Port()), timeout_ms);
    EXPECT_NE(handle_, nullptr);
  }
  ~SimTcpLink() {
    CloseLink(handle_);
    server_.Stop();
  }
  qmcsim::Controller &sim() { return sim_; }
  quelvo::ConnHandle handle() const { return handle_; }

 private:
  qmcsim::Controller sim_;
  qmcsim::TcpServer server_;
  quelvo::ConnHandle handle_ = nullptr;
};

class SimWireLink {
 public:
  SimWireLink(int32_t kind, qmcsim::Config cfg = {}) : kind_(kind), sim_(cfg) {
    current_ = this;
    transport_.open = &Open;
    transport_.hooks = quelvo::Conn_StreamHooks(&Send, &quelvo::Conn_WaitReplyEvent);
    previous_ = quelvo::Conn_SetTransport(kind, &transport_);
    handle_ = OpenLink(kind, kind == quelvo::CONN_COM ? "COM1" : "127.0.0.1", 500);
    EXPECT_NE(handle_, nullptr);
  }
  ~SimWireLink() {
    // Freed, not only closed: a record kept in the table would reach this
    // object's transport again when the table is emptied at exit.
    CloseLink(handle_);
    quelvo::ConnRecord *rec = quelvo::Conn_Use(handle_).get();
    quelvo::Conn_Free(rec);
    quelvo::Conn_SetTransport(kind_, previous_);
    current_ = nullptr;
  }
  qmcsim::Controller &sim() { return sim_; }
  quelvo::ConnHandle handle() const { return handle_; }
  const std::vector<Bytes> &frames() const { return frames_; }
  // Answers requests itself while it returns a non-empty frame (the wire
  // bytes of the reply); the simulator answers the others.
  void SetResponder(std::function<Bytes(const Bytes &request)> responder) { responder_ = std::move(responder); }

 private:
  static int32_t Open(quelvo::ConnRecord &rec) {
    SimWireLink *self = current_;
    quelvo::ModbusEngine *engine = &rec.engine;
    const auto framing = self->kind_ == quelvo::CONN_COM ? qmcsim::Framing::kRtu : qmcsim::Framing::kTcp;
    self->session_ = self->sim_.OpenSession(
        framing,
        [engine](const uint8_t *b, size_t n) {
          quelvo::Mb_FeedBytes(engine, b, static_cast<uint32_t>(n));
          return true;
        },
        [] {});
    return 0;
  }
  // The simulator answers inside Feed, so the reply is in before the wait.
  static int32_t Send(quelvo::ModbusEngine &e, const uint8_t *frame, uint32_t len) {
    quelvo::OwnerOf(e).reply_event.Reset();
    SimWireLink &self = *current_;
    self.frames_.emplace_back(frame, frame + len);
    const Bytes reply = self.responder_ ? self.responder_(self.frames_.back()) : Bytes{};
    if (reply.empty())
      self.session_->Feed(frame, len);
    else
      quelvo::Mb_FeedBytes(&e, reply.data(), static_cast<uint32_t>(reply.size()));
    return 0;
  }

  static inline SimWireLink *current_ = nullptr;
  const int32_t kind_;
  qmcsim::Controller sim_;
  std::shared_ptr<qmcsim::Session> session_;
  quelvo::LinkTransport transport_;
  const quelvo::LinkTransport *previous_ = nullptr;
  std::vector<Bytes> frames_;
  std::function<Bytes(const Bytes &)> responder_;
  quelvo::ConnHandle handle_ = nullptr;
};

}  // namespace regstest
