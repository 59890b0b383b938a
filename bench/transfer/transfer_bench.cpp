// Bulk transfer throughput against the simulated controller.
//
// A standalone qmcsim (a child process) at its own proposal (chunk 1024,
// window 1): 8 MiB down and back up, each round followed by a round of the
// windowed chunk stream of the same chunk and window; the figure is the
// median of ours over the median of the anchor's (goal >= 0.8), with the CPU
// time the simulator spent per 8 MiB.
//
// An in-process simulator over loopback TCP: downloads of chunk 992 and 1408 x window 1, 8, 100 x reply
// delay 0 and 1 ms, and uploads (every piece awaited), each round followed
// by a round of the windowed chunk stream with the same chunk, window and
// delay; the figure is the median of ours over the median of the anchor's
// (goal >= 0.8), the raw stream printed as the ceiling.
//
// The paced pseudo-terminal at 38400 bit/s: a download and an upload, as a
// ratio of the time the line itself needs for every byte that crossed it
// (10 bits a byte) to the time taken (goal >= 0.8).
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "link/serial_transport.h"
#include "link_open.h"
#include "pty_server.h"
#include "quelvo.h"
#include "tcp_server.h"
#include "transfer/xfer.h"

namespace {

using namespace benchsupport;

constexpr int kRounds = 5;

std::vector<uint8_t> Data(size_t n) {
  std::vector<uint8_t> d(n);
  for (size_t i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
  return d;
}

int32_t Down(QMC_HANDLE h, const std::vector<uint8_t> &data) {
  quelvo::ConnRef r = quelvo::Conn_UseOpen(h);
  return r ? quelvo::Xfer_DownMem(*r, 209, 0, data.data(), static_cast<uint32_t>(data.size()), "BENCH") : -1;
}

int32_t Up(QMC_HANDLE h, std::vector<uint8_t> &buffer) {
  quelvo::ConnRef r = quelvo::Conn_UseOpen(h);
  uint32_t got = 0;
  return r ? quelvo::Xfer_UpMem(*r, 210, buffer.data(), static_cast<uint32_t>(buffer.size()), "BENCH", &got) : -1;
}

// Ours against a qmcsim process, download and upload in turn, each beside
// the anchor at the chunk and window the simulator uses.
void StandaloneFigures() {
  std::string line;
  const pid_t sim = SpawnUntil({QMCSIM_PROGRAM, "--listen", "127.0.0.1:0"}, "listening on", &line);
  if (sim < 0) {
    std::printf("qmcsim did not start\n");
    return;
  }
  const std::string address = line.substr(line.rfind(' ') + 1);
  QMC_HANDLE h = testsupport::OpenLink(QMC_CONN_ETH, address, 5000);
  if (!h) {
    std::printf("no link to qmcsim at %s\n", address.c_str());
  } else {
    constexpr long kTotal = 8L << 20;
    constexpr int kChunk = 1024, kPiece = 1000;  // what qmcsim proposes and sends unless told otherwise
    const std::vector<uint8_t> data = Data(static_cast<size_t>(kTotal));
    std::vector<uint8_t> buffer(data.size());
    Down(h, data);  // warms both sides, not counted
    std::vector<double> down, down_anchor, up, up_anchor, sim_cpu_down, sim_cpu_up;
    for (int r = 0; r < kRounds; ++r) {
      double cpu = ProcessCpuSeconds(sim);
      auto t0 = Clock::now();
      if (const int32_t rc = Down(h, data)) std::printf("download failed: %d\n", rc);
      down.push_back(static_cast<double>(kTotal) / Seconds(t0) / 1e6);
      sim_cpu_down.push_back(ProcessCpuSeconds(sim) - cpu);
      down_anchor.push_back(BulkMBs(kChunk, 1, 0, kTotal));
      cpu = ProcessCpuSeconds(sim);
      t0 = Clock::now();
      if (const int32_t rc = Up(h, buffer)) std::printf("upload failed: %d\n", rc);
      up.push_back(static_cast<double>(kTotal) / Seconds(t0) / 1e6);
      sim_cpu_up.push_back(ProcessCpuSeconds(sim) - cpu);
      up_anchor.push_back(BulkMBs(kPiece, 1, 0, kTotal));
      std::printf("qmcsim round %d: down %.1f MB/s (anchor %.1f), up %.1f MB/s (anchor %.1f)\n", r + 1, down.back(),
                  down_anchor.back(), up.back(), up_anchor.back());
    }
    std::printf("standalone qmcsim, download chunk %d window 1: %7.1f MB/s, anchor %7.1f MB/s: %.2f x (goal >= 0.8); "
                "qmcsim CPU %.3f s per 8 MiB\n",
                kChunk, Median(down), Median(down_anchor), Median(down) / Median(down_anchor), Median(sim_cpu_down));
    std::printf("standalone qmcsim, upload   piece %d (every piece awaited): %7.1f MB/s, anchor %7.1f MB/s: %.2f x "
                "(goal >= 0.8); qmcsim CPU %.3f s per 8 MiB\n",
                kPiece, Median(up), Median(up_anchor), Median(up) / Median(up_anchor), Median(sim_cpu_up));
    testsupport::CloseLink(h);
  }
  ::kill(sim, SIGTERM);
  ::waitpid(sim, nullptr, 0);
}

void TcpFigures() {
  qmcsim::Controller sim;
  qmcsim::TcpServer server(sim);
  if (!server.Start("127.0.0.1", 0).empty()) return;
  QMC_HANDLE h = testsupport::OpenLink(QMC_CONN_ETH, "127.0.0.1:" + std::to_string(server.Port()), 5000);
  if (!h) return;
  std::printf("raw stream (ceiling): %.1f MB/s\n", BulkMBs(992, 0, 0, 16L << 20));
  Down(h, Data(1 << 20));  // warms the link and the simulator's store, not counted
  for (int delay_ms : {0, 1}) {
    for (int chunk : {992, 1408}) {
      for (int window : {1, 8, 100}) {
        // Enough chunks for a steady figure, few enough that a 1 ms delay
        // per acknowledgement stays within seconds.
        const long total = delay_ms == 0 ? (8L << 20) : static_cast<long>(chunk) * 200;
        const std::vector<uint8_t> data = Data(static_cast<size_t>(total));
        sim.Files().SetProposal({false, static_cast<uint16_t>(chunk), static_cast<uint16_t>(window)});
        sim.Faults().Clear();
        if (delay_ms) sim.Faults().Add(qmcsim::Fault{qmcsim::FaultKind::kDelay, -1, 72, 209, delay_ms, 0, {}});
        std::vector<double> ours, anchor;
        for (int r = 0; r < kRounds; ++r) {
          const auto t0 = Clock::now();
          const int32_t rc = Down(h, data);
          const double s = Seconds(t0);
          if (rc != 0) std::printf("download failed: %d\n", rc);
          ours.push_back(static_cast<double>(total) / s / 1e6);
          anchor.push_back(BulkMBs(chunk, window, delay_ms * 1000, total));
        }
        const double o = Median(ours), a = Median(anchor);
        std::printf("download chunk %4d window %3d delay %d ms: %7.1f MB/s, anchor %7.1f MB/s: %.2f x\n", chunk,
                    window, delay_ms, o, a, a > 0 ? o / a : 0);
      }
    }
  }
  sim.Faults().Clear();
  for (int chunk : {992, 1408}) {
    const long total = 8L << 20;
    sim.Files().Put(209, "BENCH", Data(static_cast<size_t>(total)));
    sim.Files().SetPieceMax(static_cast<uint32_t>(chunk));
    std::vector<uint8_t> buffer(static_cast<size_t>(total));
    std::vector<double> ours, anchor;
    for (int r = 0; r < kRounds; ++r) {
      const auto t0 = Clock::now();
      const int32_t rc = Up(h, buffer);
      const double s = Seconds(t0);
      if (rc != 0) std::printf("upload failed: %d\n", rc);
      ours.push_back(static_cast<double>(total) / s / 1e6);
      anchor.push_back(BulkMBs(chunk, 1, 0, total));
    }
    const double o = Median(ours), a = Median(anchor);
    std::printf("upload   piece %4d (every piece awaited):  %7.1f MB/s, anchor %7.1f MB/s: %.2f x\n", chunk, o, a,
                a > 0 ? o / a : 0);
  }
  testsupport::CloseLink(h);
  server.Stop();
}

void PtyFigures() {
  constexpr int kBaud = 38400;
  qmcsim::Controller sim;
  qmcsim::PtyServer pty(sim);
  if (!pty.Start().empty()) return;
  ::setenv("QUELVO_COM8", pty.SlavePath().c_str(), 1);
  quelvo::Serial_SetDefaultLine(kBaud, 8, 0, 0);
  QMC_HANDLE h = testsupport::OpenLink(QMC_CONN_COM, "COM8", 5000);
  if (!h) {
    std::printf("serial link not opened\n");
    return;
  }
  const std::vector<uint8_t> data = Data(6000);
  sim.Files().Put(209, "BENCH", data);
  std::vector<uint8_t> buffer(data.size());
  struct Kind {
    const char *what;
    bool up;
  } kinds[] = {{"download", false}, {"upload", true}};
  std::vector<double> ratio[2];
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 2; ++k) {
      const uint64_t before = pty.BytesIn() + pty.BytesOut();
      const auto t0 = Clock::now();
      const int32_t rc = kinds[k].up ? Up(h, buffer) : Down(h, data);
      const double s = Seconds(t0);
      if (rc != 0) std::printf("%s failed: %d\n", kinds[k].what, rc);
      const double line = static_cast<double>(pty.BytesIn() + pty.BytesOut() - before) * 10 / kBaud;
      ratio[k].push_back(line / s);
    }
  }
  for (int k = 0; k < 2; ++k)
    std::printf("pty %d bit/s %-8s of %zu bytes: %.2f x the line's own throughput\n", kBaud, kinds[k].what,
                data.size(), Median(ratio[k]));
  testsupport::CloseLink(h);
  pty.Stop();
}

}  // namespace

// Arguments name the parts to run (standalone, tcp, pty); none: all three.
int main(int argc, char **argv) {
  auto wanted = [&](const char *part) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i)
      if (std::string(argv[i]) == part) return true;
    return false;
  };
  if (wanted("standalone")) StandaloneFigures();
  if (wanted("tcp")) TcpFigures();
  if (wanted("pty")) PtyFigures();
  return 0;
}
