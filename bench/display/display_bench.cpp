// Full 800 x 480 screen reads (16 and 32 bits) over loopback TCP, as a ratio
// to pieces per frame x one state-request round trip (goal <= 1.2x); and the
// painting of a recorded screen's pieces as a ratio to memcpy of the image's
// bytes (goal <= 3x), with a screen of one-pixel runs as a figure of its own.
// Medians of interleaved rounds.
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "core/lcd_paint.h"
#include "core/req_core.h"
#include "families.h"
#include "link_open.h"
#include "quelvo.h"
#include "tcp_server.h"

namespace {

using namespace benchsupport;

constexpr int W = 800, H = 480, kRounds = 15;

// An operator screen: flat panels (half the rows), lines of text (runs of
// 1 to 12 pixels, three rows in eight) and a camera view of noise (the last
// eighth). With `noise_only`, one run per pixel everywhere.
template <typename Pixel>
std::vector<Pixel> Screen(bool noise_only) {
  std::vector<Pixel> v(static_cast<size_t>(W) * H);
  uint32_t x = 88172645u;
  auto next = [&] { return x ^= x << 13, x ^= x >> 17, x ^= x << 5; };
  for (size_t row = 0; row < static_cast<size_t>(H); ++row) {
    Pixel *line = &v[row * W];
    if (noise_only || row >= 420) {
      for (size_t c = 0; c < static_cast<size_t>(W); ++c) line[c] = static_cast<Pixel>(next() & 0xFFFFFF);
    } else if (row < 240) {
      for (size_t c = 0; c < static_cast<size_t>(W); ++c) line[c] = static_cast<Pixel>(0x1234 + row / 40 + c / 200);
    } else {
      Pixel ink = 0;
      for (size_t c = 0; c < static_cast<size_t>(W);) {
        const size_t n = 1 + next() % 12;
        ink = static_cast<Pixel>(ink ? 0 : 0xFFFF);
        for (size_t k = 0; k < n && c < static_cast<size_t>(W); ++k) line[c++] = ink;
      }
    }
  }
  // Neighbours differ, so noise is one run per pixel.
  for (size_t i = 1; i < v.size(); ++i)
    if (v[i] == v[i - 1] && (noise_only || i >= 420u * W)) v[i] = static_cast<Pixel>(v[i] ^ 1);
  return v;
}

struct Piece {
  uint32_t position;
  std::vector<uint8_t> reply;  // next, kind, length, runs
};

void ScreenRead(qmcsim::Controller &sim, QMC_HANDLE h, bool wide) {
  auto &d = sim.families().display();
  QMC_ELcdImage img{wide ? 32 : 16, W, 1, {{0, 0, W, H}}};
  std::vector<uint32_t> pixels(static_cast<size_t>(W) * H);
  std::vector<double> frames, states;
  double pieces = 0;
  for (int r = 0; r < kRounds; ++r) {
    d.SetDamage({{0, 0, W, H}});
    QMC_ELcdRegionTable table;
    QMC_ELcdDataCheck(h, 0, &table, nullptr);
    sim.ClearLog();
    const auto t0 = Clock::now();
    const int32_t rc = wide ? QMC_ELcdDataGetAll32(h, 0, &img, pixels.data()) : QMC_ELcdDataGetAll(h, 0, &img, pixels.data());
    frames.push_back(Micros(Clock::now() - t0));
    if (rc != 0) std::printf("read failed: %d\n", rc);
    pieces = static_cast<double>(sim.CountLog(72, wide ? 149 : 158));
    const auto s = TimeEach(static_cast<int>(pieces), [&] {
      uint8_t state;
      QMC_GetState(h, &state);
    });
    states.push_back(Median(s));
  }
  const double frame = Median(frames), state = Median(states);
  std::printf("%s-bit screen read: %8.0f us/frame, %.0f pieces, state round trip %5.1f us: %.2f x pieces x round trip\n",
              wide ? "32" : "16", frame, pieces, state, frame / (pieces * state));
}

std::vector<Piece> Record(qmcsim::Controller &sim, QMC_HANDLE h) {
  sim.families().display().SetDamage({{0, 0, W, H}});
  QMC_ELcdRegionTable table;
  QMC_ELcdDataCheck(h, 0, &table, nullptr);
  std::vector<Piece> out;
  uint32_t pos = 0;
  for (;;) {
    static QMC_ELcdPiece raw;
    int32_t next = 0;
    if (QMC_ELcdDataGet(h, 0, 0, pos, &next, &raw, nullptr, nullptr) != 0) break;
    Piece p{pos, {}};
    for (int i = 0; i < 4; ++i) p.reply.push_back(static_cast<uint8_t>(static_cast<uint32_t>(next) >> (8 * i)));
    p.reply.insert(p.reply.end(), {1, 0, static_cast<uint8_t>(raw.length), static_cast<uint8_t>(raw.length >> 8)});
    p.reply.insert(p.reply.end(), raw.data, raw.data + raw.length);
    out.push_back(std::move(p));
    if (next <= static_cast<int32_t>(pos)) break;
    pos = static_cast<uint32_t>(next);
  }
  return out;
}

void Paint(qmcsim::Controller &sim, QMC_HANDLE h, const char *what, bool noise) {
  sim.families().display().SetScreen16(Screen<uint16_t>(noise));
  const std::vector<Piece> pieces = Record(sim, h);
  quelvo::LcdImage img{16, W, 1, {{0, 0, W, H}}};
  std::vector<uint16_t> pixels(static_cast<size_t>(W) * H), copy(pixels.size());
  const std::vector<uint16_t> source = sim.families().display().Screen16();
  std::vector<double> paint, memcpys;
  for (int r = 0; r < kRounds * 4; ++r) {
    paint.push_back(Median(TimeEach(1, [&] {
      for (const Piece &p : pieces) {
        quelvo::LcdPiece piece;
        quelvo::Lcd_SplitPiece(p.reply.data(), static_cast<uint32_t>(p.reply.size()), &piece);
        quelvo::Lcd_PaintScreen(img, 0, p.position, piece, quelvo::PixelForm::k16, pixels.data());
      }
    })));
    memcpys.push_back(Median(TimeEach(1, [&] { std::memcpy(copy.data(), source.data(), source.size() * 2); })));
  }
  if (pixels != source) std::printf("painted screen differs from the simulator's\n");
  const double p = Median(paint), m = Median(memcpys);
  std::printf("paint %-22s %7.1f us (%zu pieces), memcpy of the image %6.1f us: %.2f x memcpy\n", what, p,
              pieces.size(), m, p / m);
}

}  // namespace

int main() {
  qmcsim::Controller sim;
  qmcsim::TcpServer server(sim);
  if (!server.Start("127.0.0.1", 0).empty()) return 1;
  QMC_HANDLE h = testsupport::OpenLink(QMC_CONN_ETH, "127.0.0.1:" + std::to_string(server.Port()), 2000);
  if (!h) return 1;
  sim.families().display().SetScreen16(Screen<uint16_t>(false));
  sim.families().display().SetScreen32(Screen<uint32_t>(false));
  ScreenRead(sim, h, false);
  ScreenRead(sim, h, true);
  Paint(sim, h, "an operator screen:", false);
  Paint(sim, h, "runs of 1 pixel:", true);
  testsupport::CloseLink(h);
  server.Stop();
  return 0;
}
