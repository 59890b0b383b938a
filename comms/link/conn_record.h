// The connection record behind every handle, and the hooks record through
// which a transport plugs into it.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "link/binary_semaphore.h"
#include "link/event.h"
#include "link/modbus_engine.h"
#include "link/stoppable_thread.h"
#include "quelvo.h"

namespace quelvo {

using ConnHandle = QMC_HANDLE;

enum ConnKind : uint8_t { CONN_COM = 1, CONN_ETH = 2, CONN_PCI = 4, CONN_LOCAL = 5 };

constexpr uint32_t CONN_OPEN_MAGIC = 0xF1F2F3F4u;
constexpr uint32_t CONN_TABLE_SIZE = 1024;
constexpr uint64_t CONN_IDLE_RECLAIM_MS = 1200000;  // 20 minutes
constexpr uint32_t CONN_DEFAULT_TIMEOUT_MS = 5000;
constexpr uint32_t CONN_DEFAULT_AUTOCLOSE = 3;
constexpr uint32_t CONN_CYCLE_CHANNELS = 4;
constexpr uint32_t CONN_CALLBACK_CHANNELS = 8;

struct ConnRecord;

// Receives pushed sub-type 400 packets: handle, value, data length, data
// (followed by a zero byte).
using AutoUpCallback = void (*)(ConnHandle, int32_t, int32_t, uint8_t *);

// One transport = one file filling one of these. open runs after the record
// was initialised; stop runs under the record's three locks and must only
// flag the threads and unblock them (no joins: a blocked thread may be
// waiting for one of those locks); release runs without locks and joins the
// threads, then closes what they used. Both stop and release must be
// harmless when called again.
struct LinkTransport {
  int32_t (*open)(ConnRecord &rec) = nullptr;
  void (*stop)(ConnRecord &rec) = nullptr;
  void (*release)(ConnRecord &rec) = nullptr;
  MbHooks hooks;
};

struct CycleChannel {
  std::atomic<bool> active{false};
  BinarySemaphore lock{true, BinarySemaphore::Order::kUnfair};  // held for microseconds by readers and the reader thread
  std::vector<uint8_t> block;   // owned by the cycle-upload layer
  uint32_t receive_count = 0;
  std::shared_ptr<void> state;  // further per-channel state of the cycle-upload layer
};

enum class SlotState : uint8_t { Empty, Opening, Open, Closed };

struct ConnRecord {
  std::atomic<uint32_t> open_marker{0};
  std::atomic<uint64_t> close_ms{0};
  std::atomic<uint32_t> reply_timeout_ms{CONN_DEFAULT_TIMEOUT_MS};
  std::atomic<uint32_t> autoclose_count{CONN_DEFAULT_AUTOCLOSE};
  std::atomic<uint32_t> consecutive_timeouts{0};
  std::atomic<int32_t> fault_code{0};
  uint8_t send_buffer[MB_BUFFER_SIZE] = {};
  uint8_t reply_buffer[MB_BUFFER_SIZE] = {};
  uint8_t receive_buffer[MB_BUFFER_SIZE + MB_RX_SLACK] = {};
  int16_t display_features[3] = {};
  ModbusEngine engine;
  char connect_string[1024] = {};
  uint32_t com_port = 0;
  char ip_text[1024] = {};
  uint16_t tcp_port = 502;
  // Device links (PCI/PCIe card, local real-time controller).
  int device_fd = -1;
  int device_class = 0;
  int16_t device_number = 0;
  int16_t class_member_index = 0;
  int16_t driver_index = 0;
  uint16_t packet_size = 0;
  std::unique_ptr<Event> card_event;
  uint32_t shared_memory = 0;
  int32_t area_size = 0;
  int32_t half_area_size = 0;
  uintptr_t shared_base = 0;
  uint8_t *send_ring = nullptr;
  uint8_t *receive_ring = nullptr;
  int32_t callback_enabled = 0;
  uint32_t callback_first_channel = 0;
  int32_t callback_channels = 0;
  int32_t callback_mailbox[2] = {};
  std::unique_ptr<Event> channel_events[CONN_CALLBACK_CHANNELS];
  // Transport threads and their state.
  StoppableThread receive_thread;
  StoppableThread udp_thread;
  StoppableThread keepalive_thread;
  std::atomic<bool> run{false};
  std::atomic<bool> link_broken{false};  // the stream reader ended on a peer close or error
  // A running requester may take the link lock ahead of waiting ones: a
  // hand-over to the longest waiter costs a thread switch per request, and
  // nothing needs the order (the keep-alive probes only an idle link; a
  // close shuts the lock to new takers before it waits for it).
  BinarySemaphore link_lock{true, BinarySemaphore::Order::kUnfair};
  BinarySemaphore ring_lock;
  BinarySemaphore command_lock;
  std::atomic<std::thread::id> command_holder{};  // who took it through QMC_Signal_BasicP
  std::atomic<int> tcp_fd{-1};
  std::atomic<int> udp_fd{-1};
  void *serial_port = nullptr;  // the serial transport's port object
  Event reply_event;            // auto-reset
  int32_t axis_count = 0;
  std::atomic<float> transfer_progress{0.0f};
  int64_t transfer_total = 0;
  uint32_t transfer_done = 0;
  int32_t transfer_state = 0;
  std::atomic<AutoUpCallback> autoup_callback{nullptr};
  uint16_t last_pushed_sequence = 0xFFFF;  // guarded by push_mutex
  std::mutex push_mutex;                   // both readers may complete pushes
  CycleChannel cycle[CONN_CYCLE_CHANNELS];

  // Table bookkeeping.
  uint32_t slot = 0;
  ConnHandle handle = nullptr;
  const LinkTransport *transport = nullptr;
  std::mutex teardown;  // serialises transport release between close and destroy
  // A thread of the link closed it and could not join itself: the next
  // table operation joins it (Conn_Reap).
  std::atomic<bool> reap_pending{false};
  // Scratch the transports may keep per link (e.g. the UDP stream's assembler).
  std::shared_ptr<void> transport_state;
};

inline ConnRecord &OwnerOf(ModbusEngine &e) { return *static_cast<ConnRecord *>(e.owner); }

}  // namespace quelvo
