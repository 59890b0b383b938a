// Remote display and vision images: whole reads equal the simulator's
// pictures, runs are painted as their length bytes say, and hostile pieces
// and regions end with their codes without a write outside the caller's
// image (guard bytes around it; ASan in the sanitizer build).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "families.h"
#include "quelvo.h"
#include "sim_link.h"

namespace {

using testsupport::Bytes;
using testsupport::SimTcpLink;
using testsupport::SimWireLink;

constexpr int W = 800, H = 480;

// A screen of mixed runs: long flat stretches, short stripes and noise.
template <typename Pixel>
std::vector<Pixel> Pattern(uint32_t salt) {
  std::vector<Pixel> v(static_cast<size_t>(W) * H);
  uint32_t x = 2463534242u ^ salt;
  for (size_t i = 0; i < v.size(); ++i) {
    const size_t row = i / W, col = i % W;
    if (row < 160) {
      v[i] = static_cast<Pixel>(0x1234 + row / 40);
    } else if (row < 320) {
      v[i] = static_cast<Pixel>(((col / 3) & 1) ? 0xF800 : 0x07E0);
    } else {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      v[i] = static_cast<Pixel>(sizeof(Pixel) == 4 ? (x & 0xFFFFFF) : (x & 0xFFFF));
    }
  }
  return v;
}

// The caller's pixels with guard words before and after.
template <typename Pixel>
struct Guarded {
  static constexpr size_t kGuard = 64;
  explicit Guarded(size_t n) : all(n + 2 * kGuard, Pixel(0xA5A5A5A5u)) {}
  Pixel *pixels() { return all.data() + kGuard; }
  std::vector<Pixel> image() const { return {all.begin() + kGuard, all.end() - kGuard}; }
  bool GuardsIntact() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (all[i] != Pixel(0xA5A5A5A5u) || all[all.size() - 1 - i] != Pixel(0xA5A5A5A5u)) return false;
    return true;
  }
  std::vector<Pixel> all;
};

QMC_ELcdImage Screen(int32_t bits) { return QMC_ELcdImage{bits, W, 0, {}}; }
// The record a change check starts from: its one region is the whole
// screen the pixels hold.
QMC_ELcdImage WholeScreen(int32_t bits) { return QMC_ELcdImage{bits, W, 1, {{0, 0, W, H}}}; }

TEST(FamiliesDisplay, WholeReadsEqualTheSimulatorsScreen) {
  SimTcpLink link;
  auto &d = link.sim().families().display();
  d.SetScreen16(Pattern<uint16_t>(1));
  d.SetScreen32(Pattern<uint32_t>(2));
  QMC_ELcdOpenInfo info;
  ASSERT_EQ(QMC_ELcdOpen(link.handle(), 0, &info), 0);  // damages the whole screen
  QMC_ELcdImage img16 = WholeScreen(16);
  Guarded<uint16_t> p16(W * H);
  ASSERT_EQ(QMC_ELcdDataCheckAndGetAll(link.handle(), 0, &img16, p16.pixels()), 0);
  EXPECT_EQ(img16.region_count, 1);
  EXPECT_TRUE(p16.image() == d.Screen16());
  EXPECT_TRUE(p16.GuardsIntact());

  d.SetDamage({{0, 0, W, H}});
  QMC_ELcdImage img32 = WholeScreen(32);
  Guarded<uint32_t> p32(W * H);
  ASSERT_EQ(QMC_ELcdDataCheckAndGetAll32(link.handle(), 0, &img32, p32.pixels()), 0);
  EXPECT_TRUE(p32.image() == d.Screen32());
  EXPECT_TRUE(p32.GuardsIntact());

  // Several regions, read by the image's table.
  std::vector<uint16_t> fb = d.Screen16();
  fb[10 * W + 5] = 0x7FFF;
  d.SetScreen16(fb);
  d.SetDamage({{0, 0, 20, 20}, {700, 400, 100, 80}, {300, 200, 1, 1}});
  img16 = WholeScreen(16);
  Guarded<uint16_t> widened(W * H);
  ASSERT_EQ(QMC_ELcdDataCheckAndGetAll2(link.handle(), 0, &img16, widened.pixels()), 0);
  EXPECT_EQ(img16.region_count, 3);
  EXPECT_EQ(widened.pixels()[10 * W + 5], 0xFFDF);  // the second form's colour
  EXPECT_EQ(widened.pixels()[479 * W + 799], static_cast<uint16_t>(((fb.back() >> 5) << 6) | (fb.back() & 0x1F)));
  EXPECT_EQ(widened.pixels()[21 * W], 0xA5A5);  // outside every region: untouched
  EXPECT_TRUE(widened.GuardsIntact());

  // Nothing changed: nothing read.
  img16 = WholeScreen(16);
  link.sim().ClearLog();
  EXPECT_EQ(QMC_ELcdDataCheckAndGetAll(link.handle(), 0, &img16, p16.pixels()), 0);
  EXPECT_EQ(img16.region_count, 0);
  EXPECT_EQ(link.sim().CountLog(72, 158), 0u);
  EXPECT_EQ(QMC_ELcdDataGetEnd(link.handle(), 0), 0);
}

// Pieces the test writes itself, served for request 158 / 149.
Bytes PieceData(int32_t next, uint16_t kind, const Bytes &runs, int stated = -1) {
  Bytes d;
  testsupport::Le32(d, static_cast<uint32_t>(next));
  testsupport::Le16(d, kind);
  testsupport::Le16(d, static_cast<uint16_t>(stated < 0 ? runs.size() : static_cast<size_t>(stated)));
  d.insert(d.end(), runs.begin(), runs.end());
  return d;
}

TEST(FamiliesDisplay, RunLengthsAndClipping) {
  SimWireLink link(QMC_CONN_ETH);
  QMC_ELcdImage img = Screen(16);
  img.region_count = 1;
  img.regions[0] = {10, 1, 300, 3};
  Bytes runs;
  auto serve = [&](const Bytes &data) {
    link.sim().SetHandler(158, [data](const qmcsim::CommandRequest &) { return qmcsim::CommandReply{true, 0, data}; });
  };
  // Length byte 0: one pixel; 255: 256 pixels.
  serve(PieceData(0, 1, {0x01, 0x00, 0, 0x02, 0x00, 255}));
  Guarded<uint16_t> p(W * 4);
  int32_t next = -5;
  QMC_ELcdPiece raw;
  ASSERT_EQ(QMC_ELcdDataGet(link.handle(), 0, 0, (1 << 16) | 10, &next, &raw, &img, p.pixels()), 0);
  EXPECT_EQ(next, 0);
  EXPECT_EQ(raw.kind, 1);
  EXPECT_EQ(raw.length, 6);
  const uint16_t *row1 = p.pixels() + W;
  EXPECT_EQ(row1[9], 0xA5A5);
  EXPECT_EQ(row1[10], 1);
  EXPECT_EQ(row1[11], 2);
  EXPECT_EQ(row1[266], 2);
  EXPECT_EQ(row1[267], 0xA5A5);

  // A run past the region's right edge is cut there; the next run starts the next row.
  serve(PieceData(0, 1, {0x03, 0x00, 255, 0x03, 0x00, 255, 0x04, 0x00, 0}));
  ASSERT_EQ(QMC_ELcdDataGet(link.handle(), 0, 0, (1 << 16) | 100, nullptr, nullptr, &img, p.pixels()), 0);
  EXPECT_EQ(row1[309], 3);
  EXPECT_EQ(row1[310], 0xA5A5);
  EXPECT_EQ(p.pixels()[2 * W + 10], 3);  // second run: row 2 from the region's left
  EXPECT_EQ(p.pixels()[2 * W + 265], 3);
  EXPECT_EQ(p.pixels()[2 * W + 266], 4);
  // Rows below the region are never painted, however long the runs.
  serve(PieceData(0, 1, Bytes(3 * 600, 0x07)));
  ASSERT_EQ(QMC_ELcdDataGet(link.handle(), 0, 0, (3 << 16) | 10, nullptr, nullptr, &img, p.pixels()), 0);
  EXPECT_EQ(p.pixels()[3 * W + 309], 0x0707);
  EXPECT_EQ(p.pixels()[3 * W + 310], 0xA5A5);
  EXPECT_TRUE(p.GuardsIntact());
}

TEST(FamiliesDisplay, HostilePiecesAndRegions) {
  SimWireLink link(QMC_CONN_ETH);
  QMC_ELcdImage img = Screen(16);
  img.region_count = 1;
  img.regions[0] = {0, 0, 4, 2};
  Guarded<uint16_t> p(W * 2);
  auto serve = [&](uint16_t code, uint32_t status, const Bytes &data) {
    link.sim().SetHandler(code, [=](const qmcsim::CommandRequest &) { return qmcsim::CommandReply{true, status, data}; });
  };
  struct Case {
    const char *what;
    uint32_t status;
    Bytes data;
    int32_t rc;
  };
  const Case pieces[] = {
      {"kind 2", 0, PieceData(0, 2, {1, 0, 0}), 5028},
      {"run data past the reply", 0, PieceData(0, 1, {1, 0, 0}, 4), 20100},
      {"shorter than a piece head", 0, Bytes(7, 0), 20100},
      {"status 213", 213, PieceData(0, 1, {1, 0, 0}), 213},
  };
  for (const Case &c : pieces) {
    SCOPED_TRACE(c.what);
    serve(158, c.status, c.data);
    EXPECT_EQ(QMC_ELcdDataGet(link.handle(), 0, 0, 0, nullptr, nullptr, &img, p.pixels()), c.rc);
    EXPECT_EQ(QMC_ELcdDataGetAll(link.handle(), 0, &img, p.pixels()), c.rc);
  }
  // Run data refused: the raw piece keeps kind and length.
  serve(158, 0, PieceData(0, 1, {1, 0, 0}, 2049));
  QMC_ELcdPiece raw{};
  EXPECT_EQ(QMC_ELcdDataGet(link.handle(), 0, 0, 0, nullptr, &raw, nullptr, nullptr), 20100);
  EXPECT_EQ(raw.length, 2049);
  // An endless read: each piece claims a later start and paints nothing.
  link.sim().SetHandler(158, [](const qmcsim::CommandRequest &r) {
    Bytes d = PieceData(static_cast<int32_t>(r.args[4] | (r.args[5] << 8)) + 1, 1, {});
    return qmcsim::CommandReply{true, 0, d};
  });
  link.sim().ClearLog();
  EXPECT_EQ(QMC_ELcdDataGetAll(link.handle(), 0, &img, p.pixels()), 20100);
  EXPECT_EQ(link.sim().CountLog(72, 158), 9u);  // 4 x 2 pixels, one piece more
  // The image record's own faults: nothing is asked.
  struct Bad {
    const char *what;
    QMC_ELcdImage image;
    int32_t region;
    int32_t rc;
  };
  QMC_ELcdImage six = img, past = img, deep = img;
  six.region_count = 6;
  past.regions[0] = {797, 0, 4, 1};
  deep.bits = 24;
  const Bad bad[] = {
      {"6 regions", six, 0, 20002},
      {"region index at the count", img, 1, 20002},
      {"region past the row", past, 0, 20002},
      {"24 bits", deep, 0, 5029},
  };
  serve(158, 0, PieceData(0, 1, {1, 0, 0}));
  for (const Bad &b : bad) {
    SCOPED_TRACE(b.what);
    const int32_t rc = QMC_ELcdDataGet(link.handle(), 0, b.region, 0, nullptr, nullptr, &b.image, p.pixels());
    EXPECT_EQ(rc, b.rc);
    if (b.region == 0) {
      EXPECT_EQ(QMC_ELcdDataGetAll(link.handle(), 0, &b.image, p.pixels()), b.rc);
    }
  }
  EXPECT_EQ(QMC_ELcdDataGet32(link.handle(), 0, 0, 0, nullptr, nullptr, &img, p.pixels()), 5029);
  // Change checks: 6 regions, or fewer bytes than the regions they count.
  Bytes check(10, 0);
  check[1] = 6;
  check.resize(10 + 6 * 8, 0);
  serve(157, 0, check);
  QMC_ELcdRegionTable table;
  EXPECT_EQ(QMC_ELcdDataCheck(link.handle(), 0, &table, nullptr), 20100);
  check[1] = 2;
  check.resize(10 + 8 + 7);
  serve(157, 0, check);
  EXPECT_EQ(QMC_ELcdDataCheck(link.handle(), 0, &table, nullptr), 20100);
  // GetEnd answered with run data.
  serve(158, 0, PieceData(-1, 1, {1, 0, 0}));
  EXPECT_EQ(QMC_ELcdDataGetEnd(link.handle(), 0), 20100);
  EXPECT_TRUE(p.GuardsIntact());
}

// The change check names the regions, so the pixels' rows come from the
// record on entry: a controller reporting regions beyond them cannot make
// the read write past the caller's pixels.
TEST(FamiliesDisplay, ChangedRegionsBeyondTheCallersPixels) {
  SimWireLink link(QMC_CONN_ETH);
  constexpr int kRows = 4;
  auto check_reply = [](std::vector<QMC_ELcdRegion> regions) {
    Bytes d(10, 0);
    d[1] = static_cast<uint8_t>(regions.size());
    for (const QMC_ELcdRegion &g : regions)
      for (uint16_t v : {g.x, g.y, g.width, g.height}) testsupport::Le16(d, v);
    return d;
  };
  link.sim().SetHandler(158, [](const qmcsim::CommandRequest &) {
    return qmcsim::CommandReply{true, 0, PieceData(0, 1, {0x11, 0x22, 255, 0x11, 0x22, 255, 0x11, 0x22, 255})};
  });
  struct Case {
    const char *what;
    std::vector<QMC_ELcdRegion> reported;
    int32_t rc;
  } cases[] = {
      {"inside", {{0, 0, W, kRows}}, 0},
      {"one row below", {{0, 0, W, kRows + 1}}, 20100},
      {"starts below", {{0, 1000, 10, 10}}, 20100},
      {"second region far down", {{0, 0, 4, 1}, {0, 0xFFFF, 0xFFFF, 0xFFFF}}, 20100},
      {"past the row length", {{W - 1, 0, 2, 1}}, 20100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    link.sim().SetHandler(157, [&](const qmcsim::CommandRequest &) {
      return qmcsim::CommandReply{true, 0, check_reply(c.reported)};
    });
    QMC_ELcdImage img{16, W, 1, {{0, 0, W, kRows}}};
    const QMC_ELcdImage before = img;
    Guarded<uint16_t> p(W * kRows);
    link.sim().ClearLog();
    EXPECT_EQ(QMC_ELcdDataCheckAndGetAll(link.handle(), 0, &img, p.pixels()), c.rc);
    EXPECT_TRUE(p.GuardsIntact());
    if (c.rc != 0) {
      EXPECT_EQ(std::memcmp(&img, &before, sizeof img), 0);  // the record untouched
      EXPECT_EQ(link.sim().CountLog(72, 158), 0u);           // nothing read
    }
  }
  // A record that names no rows vouches for none: nothing is asked.
  QMC_ELcdImage none = Screen(16);
  Guarded<uint16_t> p(W);
  link.sim().ClearLog();
  EXPECT_EQ(QMC_ELcdDataCheckAndGetAll(link.handle(), 0, &none, p.pixels()), 20002);
  EXPECT_EQ(link.sim().CountLog(72, 157), 0u);
}

int g_events = 0;

TEST(FamiliesDisplay, EventsEveryNPieces) {
  SimWireLink link(QMC_CONN_ETH);
  auto &d = link.sim().families().display();
  d.SetScreen16(Pattern<uint16_t>(3));
  d.SetPieceBytes(120);  // at most 40 runs a piece
  d.SetDamage({{0, 320, 40, 10}});  // noise: one run a pixel, 400 runs, 10 pieces
  QMC_ELcdImage img = Screen(16);
  QMC_ELcdRegionTable table;
  ASSERT_EQ(QMC_ELcdDataCheck(link.handle(), 0, &table, nullptr), 0);
  img.region_count = table.count;
  std::memcpy(img.regions, table.regions, sizeof img.regions);
  Guarded<uint16_t> p(W * H);
  g_events = 0;
  link.sim().ClearLog();
  ASSERT_EQ(QMC_ELcdDataGetAllWithEvents(link.handle(), 0, &img, p.pixels(), 3, [](QMC_HANDLE) { ++g_events; }), 0);
  const size_t pieces = link.sim().CountLog(72, 158);
  EXPECT_GE(pieces, 10u);
  EXPECT_EQ(g_events, static_cast<int>(pieces / 3));
  const auto fb = d.Screen16();
  for (int r = 320; r < 330; ++r)
    for (int c = 0; c < 40; ++c) ASSERT_EQ(p.pixels()[r * W + c], fb[static_cast<size_t>(r) * W + c]);
}

TEST(FamiliesDisplay, VisionImages) {
  SimWireLink link(QMC_CONN_ETH);
  qmcsim::CameraImage img{100, 50, 32, {}};
  for (uint32_t i = 0; i < 5000; ++i) img.pixels.push_back((i / 7) * 0x010305u & 0xFFFFFF);
  link.sim().families().display().SetImage(1, img);
  Guarded<uint32_t> p(5000);
  uint16_t w = 0, h = 0, bits = 0;
  EXPECT_EQ(QMC_QVLatinImgGet32(link.handle(), 1, &w, &h, &bits, p.pixels(), 19999), 20030);
  EXPECT_EQ(w, 0);
  ASSERT_EQ(QMC_QVLatinImgGet32(link.handle(), 1, &w, &h, &bits, p.pixels(), 20000), 0);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(bits, 32);
  EXPECT_TRUE(p.image() == img.pixels);
  EXPECT_TRUE(p.GuardsIntact());
  Guarded<uint16_t> q(5000);
  ASSERT_EQ(QMC_QVLatinImgGet2(link.handle(), 1, nullptr, nullptr, nullptr, q.pixels(), 10000), 0);
  const uint16_t c = static_cast<uint16_t>(img.pixels[4999]);
  EXPECT_EQ(q.pixels()[4999], static_cast<uint16_t>(((c >> 5) << 6) | (c & 0x1F)));
  EXPECT_TRUE(q.GuardsIntact());
  // Descriptions no buffer can hold, or of a depth the reader cannot paint.
  struct Case {
    uint16_t width, height, bits;
    int32_t rc;
  };
  for (const Case &k : {Case{65535, 65535, 32, 20030}, Case{10, 10, 24, 5029}}) {
    link.sim().SetHandler(166, [k](const qmcsim::CommandRequest &) {
      Bytes d;
      testsupport::Le16(d, k.width);
      testsupport::Le16(d, k.height);
      testsupport::Le16(d, k.bits);
      d.resize(12, 0);
      return qmcsim::CommandReply{true, 0, d};
    });
    EXPECT_EQ(QMC_QVLatinImgGet32(link.handle(), 1, nullptr, nullptr, nullptr, p.pixels(), 0xFFFFFFFFu), k.rc);
  }
  // Pieces that start below the image, or runs past its end.
  link.sim().SetHandler(166, [](const qmcsim::CommandRequest &r) {
    Bytes d;
    if (r.args[4] == 0xFF) {
      d = {2, 0, 2, 0, 32, 0, 0, 0, 0, 0, 0, 0};
    } else {
      d = PieceData(0, 1, {9, 9, 9, 255, 8, 8, 8, 255});
    }
    return qmcsim::CommandReply{true, 0, d};
  });
  Guarded<uint32_t> small(4);
  EXPECT_EQ(QMC_QVLatinImgGet32(link.handle(), 1, nullptr, nullptr, nullptr, small.pixels(), 16), 0);
  EXPECT_EQ(small.pixels()[3], 0x090909u);
  EXPECT_TRUE(small.GuardsIntact());
}

}  // namespace
