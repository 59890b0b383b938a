// QMC_Execute round trips and latency (requests per execute, µs per execute)
// next to one plain request and the raw TCP ping-pong anchor; QMC_DirectCommand;
// and the cycle-upload push rate the reader path takes while 4 threads read.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "controller.h"
#include "core/req_core.h"
#include "link_open.h"
#include "quelvo.h"
#include "tcp_server.h"
#include "exports/export_prologue.h"

namespace {

using namespace benchsupport;

// Best of five rounds: the machine is shared, the quietest round is the figure.
template <typename Fn>
double MicrosEach(int n, Fn fn) {
  // Untimed warm-up of n / 10 calls, then five timed rounds of n / 5 calls each; with n = 4000
  // that is 400 calls, then 5 rounds of 800.
  for (int i = 0; i < n / 10; ++i) fn();  // warm-up
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n / 5; ++i) fn();
    // Seconds of the round divided by its call count, times 1e6, is microseconds per call; only
    // the lowest round is kept.
    best = std::min(best, Seconds(t0) / (n / 5) * 1e6);
  }
  return best;
}

void CommandText(qmcsim::Controller &sim, QMC_HANDLE h) {
  constexpr int kN = 4000;
  char reply[64];
  auto one_request = [&] {
    int32_t free = 0;
    // A single free-space request (code 3) on the open link's record, the one-request baseline the
    // Execute figures are set against.
    quelvo::OnOpenLink(h, [&](quelvo::ConnRecord &rec_) { return quelvo::Req_GetInt(rec_, 3, &free); });
  };
  const double single = MicrosEach(kN, one_request);
  // The log is cleared before the Execute timing so that the count below covers only those calls.
  sim.ClearLog();
  const double exec = MicrosEach(kN, [&] { QMC_Execute(h, "?1", 2000, reply, sizeof reply); });
  // Every Execute since the clear is counted: kN / 10 warm-up plus 5 rounds of kN / 5, so 400 +
  // 4000 = 4400 calls for kN = 4000.
  const double requests = static_cast<double>(sim.CountLog(72)) / (kN / 5 * 5 + kN / 10);
  // Checked before QMC_DirectCommand overwrites the same buffer, so it holds the last Execute's
  // reply.
  if (std::strcmp(reply, "1\n") != 0) std::printf("unexpected reply '%s'\n", reply);
  const double direct = MicrosEach(kN, [&] { QMC_DirectCommand(h, "?1", reply, sizeof reply); });
  const double anchor = PingPongUs(20000);
  std::printf("single request (free space, code 3): %7.1f us\n", single);
  std::printf("QMC_Execute \"?1\":                    %7.1f us, %.2f requests/execute, %.2f x single request\n", exec,
              requests, exec / single);
  std::printf("QMC_DirectCommand \"?1\":              %7.1f us, %.2f x single request\n", direct, direct / single);
  // Ratios to the anchor are printed only when the ping-pong gave a positive figure.
  if (anchor > 0)
    std::printf("anchor raw TCP ping-pong:             %7.1f us; single request %.2f x, execute %.2f x\n", anchor,
                single / anchor, exec / anchor);
}

void CyclePushRate(qmcsim::Controller &sim, QMC_HANDLE h) {
  constexpr int kItems = 8;
  // The simulator answers command 427 with a header carrying kItems and kItems * 8, then six bytes
  // per item.
  sim.SetHandler(427, [](const qmcsim::CommandRequest &) {
    qmcsim::CommandReply r;
    r.data = {kItems, 0, kItems * 8, 0};
    for (int i = 0; i < kItems; ++i) r.data.insert(r.data.end(), {0, 0, 1, 0, 0x00, 64});
    return r;
  });
  std::string list;
  // Names V0 to V7, comma-terminated, the list the cycle upload is enabled for.
  for (int i = 0; i < kItems; ++i) list += "V" + std::to_string(i) + ",";
  if (QMC_CycleUpEnable(h, 1, 0, list.c_str()) != 0) {
    std::printf("cycle enable failed\n");
    return;
  }
  // Pushes go out through the first session the simulator holds, the one this link opened.
  auto session = sim.Sessions().front();
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&, t] {
      const std::string name = "V" + std::to_string(t);
      double v;
      uint64_t n = 0;
      while (!stop.load(std::memory_order_relaxed)) n += QMC_CycleUpReadBuff(h, 1, name.c_str(), 0, &v) == 0;
      reads += n;
    });
  // One leading byte then 8 bytes per item, matching the kItems * 8 in the handler's reply.
  std::vector<uint8_t> block(1 + kItems * 8, 0x11);
  block[0] = 1;
  const auto t0 = Clock::now();
  uint16_t seq = 1;
  int pushed = 0;
  while (Seconds(t0) < 1.0) {
    // The sequence runs 1 to 60000 and wraps to 1, never 0.
    session->PushWithSequence(399, seq = static_cast<uint16_t>(seq % 60000 + 1), 0, block);
    ++pushed;
  }
  const double pushing = Seconds(t0);
  const auto settle = Clock::now();
  while (QMC_CycleUpGetRecvTimes(h, 1) < pushed && Seconds(settle) < 2.0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double total = Seconds(t0);
  stop.store(true);
  for (auto &t : readers) t.join();
  const int got = QMC_CycleUpGetRecvTimes(h, 1);
  // Blocks pushed but never counted as received are printed as lost.
  std::printf("cycle upload, 4 readers: %d blocks pushed in %.2f s, %d taken (%d lost): %.0f blocks/s; %.1f M reads/s\n",
              pushed, pushing, got, pushed - got, got / total, reads.load() / total / 1e6);
}

}  // namespace

int main() {
  qmcsim::Config cfg;
  cfg.unit = 254;  // pushes must carry an address the library takes
  qmcsim::Controller sim(cfg);
  qmcsim::TcpServer server(sim);
  // A non-empty return from Start is an error; port 0 lets the system choose, read back with
  // Port().
  if (!server.Start("127.0.0.1", 0).empty()) return 1;
  QMC_HANDLE h = testsupport::OpenLink(quelvo::CONN_ETH, "127.0.0.1:" + std::to_string(server.Port()));
  if (!h) {
    std::printf("cannot open a link (run inside a network namespace with lo up)\n");
    return 1;
  }
  CommandText(sim, h);
  CyclePushRate(sim, h);
  testsupport::CloseLink(h);
  server.Stop();
  return 0;
}
