// The connection record behind every handle, and the hooks record through
// which a transport plugs into it.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/binary_semaphore.h"
#include "base/event.h"
#include "link/modbus_engine.h"
#include "quelvo.h"

namespace quelvo {

using ConnHandle = QMC_HANDLE;

enum ConnKind : uint8_t { CONN_COM = 1, CONN_ETH = 2, CONN_PCI = 4, CONN_LOCAL = 5 };

constexpr uint32_t CONN_OPEN_MAGIC = 0xF1F2F3F4u;
constexpr uint32_t CONN_TABLE_SIZE = 1024;
constexpr uint64_t CONN_IDLE_RECLAIM_MS = 1200000;  // 20 minutes
constexpr uint32_t kConnDefaultTimeoutMs = 5000;
constexpr uint32_t kConnDefaultAutoClose = 3;
constexpr uint32_t kConnCycleChannels = 4;

struct ConnRecord;

// Receives pushed sub-type 400 packets: handle, value, data length, data
// (followed by a zero byte).
using AutoUpCallback = void (*)(ConnHandle, int32_t, int32_t, uint8_t *);

// What a link's frames look like on its wire. The engine builds and parses
// frames with the backend; everything above it reads the sizes instead of
// asking which protocol a link speaks.
struct LinkFraming {
  const MbBackend *backend = nullptr;  // the engine's part for this wire format
  uint8_t header = 0;       // bytes before the unit address (the MBAP header)
  uint8_t trailer = 0;      // bytes after the packet (the CRC)
  uint16_t max_frame = 0;   // the longest frame either side sends
  uint16_t data_limit = 0;  // register data bytes one request may carry
  // The longest command packet one frame carries: the frame less its
  // header, unit address, function code and trailer.
  constexpr uint32_t MaxPacket() const { return max_frame - header - 2u - trailer; }
};

constexpr LinkFraming kRtuFraming{&kMbRtu, kMbRtu.header, kMbRtu.trailer, kMbBufferSize, 192};
constexpr LinkFraming kTcpFraming{&kMbTcp, kMbTcp.header, kMbTcp.trailer, kMbBufferSize, 992};
// Card and local links: RTU frames, with the data limit of any link but a serial one.
constexpr LinkFraming kDeviceFraming{&kMbRtu, kMbRtu.header, kMbRtu.trailer, kMbBufferSize, 992};

// A transport's own state for one link: each transport derives its type from
// this, creates it in open and is the only code that looks inside.
struct LinkState {
  virtual ~LinkState() = default;
};

// One transport = one file filling one of these. open runs after the record
// was initialised; stop runs as soon as a close begins, while an exchange may
// still be under way, and again under the record's three locks: it must only
// flag the threads and unblock them and every wait (no joins: a blocked
// thread may be waiting for one of those locks); release runs without locks
// and joins the threads, then closes what they used. Both stop and release
// must be harmless when called again. stop may also run while open is under
// way (the library unloads): open hands its state over through
// Conn_InstallState before it waits on anything, and every later wait of
// open ends at stop as an exchange's would; what open leaves behind is
// released with the record. disown runs in a child after fork, alone: it
// closes this process's copies of the descriptors the state holds and does
// nothing else (no shutdown, no wake-up, no message, no lock, no join):
// the peer, the other copies and the threads are the parent's.
struct LinkTransport {
  int32_t (*open)(ConnRecord &rec) = nullptr;
  void (*stop)(ConnRecord &rec) = nullptr;
  void (*release)(ConnRecord &rec) = nullptr;
  MbHooks hooks;
  LinkFraming framing;
  void (*disown)(ConnRecord &rec) = nullptr;
};

// Inherited: the parent's record in a child after fork, still held by a call
// of the forking thread; never reused or freed there.
enum class SlotState : uint8_t { Empty, Opening, Open, Closed, Inherited };

struct ConnRecord {
  std::atomic<uint32_t> open_marker{0};
  std::atomic<uint64_t> close_ms{0};
  std::atomic<uint32_t> reply_timeout_ms{kConnDefaultTimeoutMs};
  std::atomic<uint32_t> autoclose_count{kConnDefaultAutoClose};
  std::atomic<uint32_t> consecutive_timeouts{0};
  std::atomic<int32_t> fault_code{0};
  uint8_t send_buffer[kMbBufferSize] = {};
  uint8_t reply_buffer[kMbBufferSize] = {};
  uint8_t receive_buffer[kMbBufferSize + kMbRxSlack] = {};
  ModbusEngine engine;
  const LinkFraming *framing = nullptr;  // the transport's, from the open on
  char connect_string[1024] = {};
  // Set while the transport's threads may run; they end once it is cleared.
  std::atomic<bool> run{false};
  std::atomic<bool> link_broken{false};  // the stream reader ended on a peer close or error
  // A running requester may take the link lock ahead of waiting ones: a
  // hand-over to the longest waiter costs a thread switch per request, and
  // nothing needs the order (the keep-alive probes only an idle link; a
  // close shuts the lock to new takers before it waits for it).
  BinarySemaphore link_lock{true, BinarySemaphore::Order::kUnfair};
  BinarySemaphore command_lock;
  std::atomic<std::thread::id> command_holder{};  // who took it through QMC_Signal_BasicP
  Event reply_event;  // auto-reset
  // Set when a close begins, until the next open: a command job pausing
  // between polls of a busy controller wakes at once.
  Event closing_event{true};
  int32_t axis_count = 0;
  int16_t display_features[3] = {};  // the remote display's, as its open read them
  std::atomic<float> transfer_progress{0.0f};
  // One bulk transfer at a time (taken after command_lock, before link_lock).
  BinarySemaphore transfer_lock;
  std::atomic<std::thread::id> transfer_holder{};
  std::atomic<AutoUpCallback> autoup_callback{nullptr};
  std::atomic<uint16_t> last_pushed_sequence{0xFFFF};  // both readers may complete pushes
  // The cycle-upload channels are kept per slot by their layer (readers
  // reach them without pinning the record); this serialises their enables
  // and disables.
  std::mutex cycle_config;

  // An open under way meets the end of the record's calls (an unload) here:
  // the open sets the record up and installs its transport's state under it,
  // the end marks the calls ended and stops the transport under it. So the
  // open either finds them ended before it waits on anything, or the stop
  // reaches what it waits on.
  std::mutex open_gate;
  std::atomic<bool> calls_ended{false};  // set under open_gate, never cleared

  // Table bookkeeping.
  uint32_t slot = 0;
  ConnHandle handle = nullptr;
  const LinkTransport *transport = nullptr;
  std::mutex teardown;  // serialises transport release between close and destroy
  // A thread of the link closed it and could not join itself: the next
  // table operation joins it (Conn_Reap).
  std::atomic<bool> reap_pending{false};
  std::unique_ptr<LinkState> transport_state;  // the transport's own, typed by it
  ConnRecord *inherited_next = nullptr;        // in a child after fork: the parent's records, chained
};

inline ConnRecord &OwnerOf(ModbusEngine &e) { return *static_cast<ConnRecord *>(e.owner); }

}  // namespace quelvo
