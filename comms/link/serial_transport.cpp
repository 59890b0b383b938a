// Serial link: Modbus RTU over a tty, one reader thread waiting in poll().
#include "link/serial_transport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>

#include "base/errors.h"
#include "base/fork_child.h"
#include "base/stoppable_thread.h"
#include "base/trace.h"
#include "link/conn_hooks.h"
#include "link/conn_table.h"
#include "link/connect_text.h"
#include "link/line_settle.h"

namespace quelvo {
namespace {

constexpr uint32_t kReadChunk = 2047;

std::mutex g_defaults_mu;
SerialDefaults g_defaults;

// What the serial transport keeps per link: its port, the line it applied
// (so that a rate change keeps the link's own parity and stop bits), the
// thread reading the port and what tells when the line has settled.
struct SerialState : LinkState {
  explicit SerialState(ConnRecord &rec) : settle(rec) {}
  SerialPort port;
  SerialLine line;
  StoppableThread reader;
  LineSettle settle;
};

SerialState *StateIf(ConnRecord &r) { return static_cast<SerialState *>(r.transport_state.get()); }

SerialPort *PortOf(ConnRecord &r) {
  SerialState *st = StateIf(r);
  return st ? &st->port : nullptr;
}

void ReaderThread(ConnRecord &r, SerialState &st, StoppableThread &self) {
  SerialPort &port = st.port;
  Conn_EnterReaderThread(&r);
  const TraceScope about(r.connect_string);  // the link its faults are traced for
  uint8_t buf[kReadChunk];
  bool broken = false;
  while (r.run.load() && !self.StopRequested()) {
    const int ready = port.WaitReadable();
    if (ready == 0) continue;  // woken: the loop test decides
    int n = ready > 0 ? port.Read(buf, sizeof buf) : -1;
    if (n < 0) {
      broken = true;
      break;
    }
    if (n > 0) {
      st.settle.Heard();
      Mb_FeedBytes(&r.engine, buf, static_cast<uint32_t>(n));
      st.settle.Fed();
    }
  }
  if (!broken) return;
  // The device went away (adapter unplugged, other side hung up): the next
  // failing exchange closes the link, and a waiting request ends now.
  if (r.run.load()) {
    Trace_Fail(err::kModbusTimeout, "serial read", r.connect_string, "the port broke or hung up");
    int32_t healthy = 0;
    r.fault_code.compare_exchange_strong(healthy, err::kModbusTimeout);
  }
  r.link_broken.store(true);
  Conn_SignalReply(r.engine);
}

void ComStop(ConnRecord &r) {
  r.run.store(false);
  if (SerialState *st = StateIf(r)) {
    st->reader.RequestStop();
    st->port.Wake();
  }
}

void ComRelease(ConnRecord &r) {
  if (SerialState *st = StateIf(r)) st->reader.Join();
  r.transport_state.reset();
}

// In a child after fork: a wake-up would stir the parent's reader (the
// descriptor is shared), a cleared exclusive mark open its tty to others.
void ComDisown(ConnRecord &r) {
  if (SerialState *st = StateIf(r)) st->port.Disown();
}

int32_t ComOpen(ConnRecord &r) {
  ComStop(r);
  ComRelease(r);
  uint32_t number = 0;
  int32_t rc = Conn_ParseComPort(r.connect_string, &number);
  if (rc != err::kOk) return Trace_Fail(rc, "serial port", r.connect_string, "not COM and a number");
  if (number < 1 || number > kSerialMaxPort)
    return Trace_Fail(err::kCom, "serial port", r.connect_string, "not a port from 1 to %u", kSerialMaxPort);
  std::unique_ptr<SerialState> made(new (std::nothrow) SerialState(r));
  if (!made) return Trace_Errno(err::kOs, "new", r.connect_string, ENOMEM);
  SerialState *st = made.get();
  const SerialDefaults d = Serial_Defaults();
  // Defaults the port refuses fail the open: running at some other speed
  // than the caller set would only look like a silent controller.
  const std::string path = Serial_DevicePath(number);
  if (!st->port.Open(path) || !st->port.Apply(d.line)) {
    const SysFailure why = st->port.Failure();
    made.reset();
    return Trace_Sys(err::kCom, path.c_str(), why);
  }
  st->line = d.line;
  r.engine.unit = d.unit;
  // Handed over once the port is set up (nothing above waits): a stop may
  // come from now on, and only the record's release takes the state apart.
  if (!Conn_InstallState(r, made.release())) return err::kHandle;
  r.run.store(true);
  ConnRecord *rec = &r;
  if (!st->reader.Start([rec, st](StoppableThread &t) { ReaderThread(*rec, *st, t); })) {
    const int error = errno;
    ComStop(r);  // the port is closed when the failed open frees the record
    return Trace_Errno(err::kOs, "thread", r.connect_string, error);
  }
  return err::kOk;
}

// A send is complete within the write bound or it fails. After an exchange
// that went wrong it first waits for the line to settle.
int32_t ComSend(ModbusEngine &e, const uint8_t *frame, uint32_t len) {
  ConnRecord &r = OwnerOf(e);
  SerialState *st = StateIf(r);
  if (!st || !st->port.IsOpen())
    return Trace_Fail(err::kUnknown, "serial write", r.connect_string, "the port is closed");
  if (!st->settle.BeforeSend(st->line))
    return Trace_Fail(err::kHandle, "serial write", r.connect_string, "the link closed while the line settled");
  r.reply_event.Reset();
  if (r.link_broken.load()) return Trace_Fail(err::kSend, "serial write", r.connect_string, "the port broke");
  if (st->port.Write(frame, len, kSerialWriteBoundMs)) return err::kOk;
  return Trace_Sys(err::kSend, r.connect_string, st->port.Failure());
}

int32_t ComWaitReply(ModbusEngine &e, uint32_t timeout_ms) {
  const int32_t rc = Conn_WaitReplyEvent(e, timeout_ms);
  if (SerialState *st = StateIf(OwnerOf(e))) st->settle.WaitEnded(timeout_ms);
  return rc;
}

// On the reader thread: a push is no answer to anything.
void ComOnPushed(ModbusEngine &e, uint8_t *packet, uint32_t len) {
  if (SerialState *st = StateIf(OwnerOf(e))) st->settle.PushCame();
  Conn_OnPushed(e, packet, len);
}

constexpr MbHooks ComHooks() {
  MbHooks h = Conn_StreamHooks(&ComSend, &ComWaitReply);
  h.pushed = &ComOnPushed;
  return h;
}

}  // namespace

const LinkTransport kComTransport = {&ComOpen, &ComStop, &ComRelease, ComHooks(), kRtuFraming, &ComDisown};

SerialDefaults Serial_Defaults() {
  std::lock_guard<std::mutex> lock(g_defaults_mu);
  return g_defaults;
}

void Serial_SetDefaultLine(int32_t baud, int32_t data_bits, int32_t parity, int32_t stop_bits) {
  std::lock_guard<std::mutex> lock(g_defaults_mu);
  g_defaults.line.baud = static_cast<uint32_t>(baud);
  g_defaults.data_bits = data_bits;
  g_defaults.line.parity = parity;
  g_defaults.line.stop_bits = stop_bits;
}

void Serial_AfterForkInChild() { RenewInForkChild(g_defaults_mu); }

void Serial_SetDefaultUnit(uint8_t unit) {
  std::lock_guard<std::mutex> lock(g_defaults_mu);
  g_defaults.unit = unit ? unit : kMbUnitBroadcast;
}

std::string Serial_DevicePath(uint32_t port) {
  char name[32];
  std::snprintf(name, sizeof name, "QUELVO_COM%u", port);
  if (const char *path = secure_getenv(name); path && *path) return path;
  std::snprintf(name, sizeof name, "/dev/ttyS%u", port - 1);
  return name;
}

int32_t Conn_SetComBaud(ConnRecord &r, uint32_t baud) {
  if (r.engine.kind != CONN_COM) return err::kArgument;
  r.link_lock.Acquire();
  int32_t rc = err::kOk;
  // The port object is only looked at while the link is open: a close
  // clears the marker under this lock before it deletes the object.
  SerialPort *port = Conn_IsOpen(r) ? PortOf(r) : nullptr;
  if (port && port->IsOpen()) {
    auto *state = static_cast<SerialState *>(r.transport_state.get());
    SerialLine line = state ? state->line : Serial_Defaults().line;
    line.baud = baud;
    if (!port->Apply(line)) {
      rc = Trace_Sys(err::kArgument, r.connect_string, port->Failure());
    } else if (state) {
      state->line = line;
    }
  }
  r.link_lock.Release();
  return rc;
}

}  // namespace quelvo
