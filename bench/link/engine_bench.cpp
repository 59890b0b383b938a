// Receive-path throughput of the Modbus engine, CRC throughput, the cost of
// a failure's trace line, and the handle check with a full table.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/errors.h"
#include "base/trace.h"
#include "link/conn_table.h"
#include "link/crc16.h"
#include "link/modbus_engine.h"

using namespace quelvo;

namespace {

struct Engine {
  ModbusEngine e;
  uint8_t send[kMbBufferSize], reply[kMbBufferSize], receive[kMbBufferSize + kMbRxSlack];
  uint64_t pushes = 0;
  explicit Engine(const MbBackend *format) {
    Mb_Init(&e, format, kMbBufferSize, send, reply, receive);
    e.owner = this;
    e.hooks.pushed = [](ModbusEngine &en, uint8_t *, uint32_t) { ++static_cast<Engine *>(en.owner)->pushes; };
  }
};

// Benchmark argument 1 is Modbus TCP, 0 RTU.
const MbBackend *FormatOf(int64_t arg) { return arg ? &kMbTcp : &kMbRtu; }

// The largest pushed packet a frame of the format can carry (about 2 KB).
std::vector<uint8_t> BigPush(const MbBackend *mode) {
  const uint32_t head = mode == &kMbTcp ? 8 : 4;
  const uint16_t p = static_cast<uint16_t>(kMbBufferSize - head);
  std::vector<uint8_t> f;
  if (mode == &kMbTcp) {
    const uint16_t n = static_cast<uint16_t>(p + 2);
    f = {0, 0, 0, 0, static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
  }
  f.push_back(254);
  f.push_back(kFcPushed);
  f.push_back(static_cast<uint8_t>(p));
  f.push_back(static_cast<uint8_t>(p >> 8));
  f.resize(f.size() + p - 2, 0x5A);
  if (mode == &kMbRtu) {
    const uint16_t c = Crc16Modbus(f.data(), f.size());
    f.push_back(static_cast<uint8_t>(c));
    f.push_back(static_cast<uint8_t>(c >> 8));
  }
  return f;
}

void FeedWhole(benchmark::State &state) {
  const MbBackend *mode = FormatOf(state.range(0));
  Engine eng(mode);
  const std::vector<uint8_t> frame = BigPush(mode);
  for (auto _ : state) Mb_FeedBytes(&eng.e, frame.data(), static_cast<uint32_t>(frame.size()));
  if (eng.pushes != static_cast<uint64_t>(state.iterations())) state.SkipWithError("frames lost");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
  state.SetLabel(mode == &kMbTcp ? "tcp" : "rtu");
}

void FeedByteByByte(benchmark::State &state) {
  const MbBackend *mode = FormatOf(state.range(0));
  Engine eng(mode);
  const std::vector<uint8_t> frame = BigPush(mode);
  for (auto _ : state)
    for (uint8_t b : frame) Mb_FeedBytes(&eng.e, &b, 1);
  if (eng.pushes != static_cast<uint64_t>(state.iterations())) state.SkipWithError("frames lost");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
  state.SetLabel(mode == &kMbTcp ? "tcp" : "rtu");
}

// A short command reply (14 bytes RTU), whole or with a broken CRC. Argument:
// 0 intact; 1 broken, nothing takes the trace (the library's default);
// 2 broken, traced at level 2 into a hook that drops it; 3 the same at
// level 3, with the bytes in hex. 1 against 0 is what the trace costs a
// failure when nobody listens.
void FeedFault(benchmark::State &state) {
  const int64_t how = state.range(0);
  Engine eng(&kMbRtu);
  std::vector<uint8_t> frame = {254, kFcCommand, 10, 0, 1, 0, 5, 0, 0, 0, 0, 0};
  const uint16_t c = Crc16Modbus(frame.data(), frame.size());
  frame.push_back(static_cast<uint8_t>(c));
  frame.push_back(static_cast<uint8_t>((c >> 8) ^ (how ? 0xFF : 0)));
  uint64_t lines = 0;
  if (how >= 2) Trace_SetHook([](const char *, void *n) { ++*static_cast<uint64_t *>(n); }, &lines);
  const uint8_t level = Trace_Level();
  Trace_SetLevel(how == 3 ? 3 : 2);
  for (auto _ : state) Mb_FeedBytes(&eng.e, frame.data(), static_cast<uint32_t>(frame.size()));
  Trace_SetHook(nullptr, nullptr);
  Trace_SetLevel(level);
  if (how >= 2 && lines < static_cast<uint64_t>(state.iterations())) state.SkipWithError("lines lost");
  static const char *const kLabels[] = {"intact", "broken, trace unheard", "broken, traced", "broken, traced with bytes"};
  state.SetLabel(kLabels[how]);
}

void Crc(benchmark::State &state) {
  std::vector<uint8_t> data(static_cast<size_t>(state.range(0)), 0xA5);
  for (auto _ : state) benchmark::DoNotOptimize(Crc16Modbus(data.data(), data.size()));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

int32_t OpenNothing(quelvo::ConnRecord &) { return err::kOk; }
const LinkTransport kNullTransport = {&OpenNothing, nullptr, nullptr, {}, kRtuFraming};

// 1024 open records, set up once for every benchmark thread and kept until exit.
const std::vector<ConnHandle> &FullTable() {
  static const std::vector<ConnHandle> handles = [] {
    Conn_InitTable();
    Conn_SetTransport(CONN_PCI, &kNullTransport);
    std::vector<ConnHandle> h;
    for (uint32_t i = 0; i < CONN_TABLE_SIZE; ++i) {
      quelvo::ConnRecord *rec = Conn_Alloc();
      Conn_Open(CONN_PCI, "PCI1", rec);
      h.push_back(Conn_HandleOf(rec));
    }
    return h;
  }();
  return handles;
}

void IsValidFullTable(benchmark::State &state) {
  const std::vector<ConnHandle> &handles = FullTable();
  size_t i = static_cast<size_t>(state.thread_index()) * 97;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Conn_IsValid(handles[i % handles.size()]));
    i += 389;
  }
}

}  // namespace

BENCHMARK(FeedWhole)->Arg(1)->Arg(0);
BENCHMARK(FeedByteByByte)->Arg(1)->Arg(0);
BENCHMARK(FeedFault)->DenseRange(0, 3);
BENCHMARK(Crc)->Arg(2048);
BENCHMARK(IsValidFullTable)->Threads(1)->Threads(8);
