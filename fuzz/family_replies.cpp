// Every reader of the export families (identity and I/O, run control and
// debugging, remote display and vision, maintenance, batches, arrays and
// variables) against whatever the controller answers, over a scripted link
// (scripted_link.h). Script: framing byte, then steps (reader byte, its
// arguments), each request's answer taken when it is sent. Outputs sit in
// buffers of their exact sizes, so ASan sees a write past one.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "quelvo.h"
#include "scripted_link.h"

namespace {

// An exact-size output buffer of its own for each call.
template <typename T>
struct Out {
  explicit Out(size_t n = 1) : v(n) {}
  T *p() { return v.data(); }
  std::vector<T> v;
};

QMC_ELcdImage Image(fuzz::FuzzInput &in) {
  QMC_ELcdImage img;
  const fuzz::Bytes b = in.Take(sizeof img);
  std::memset(&img, 0, sizeof img);
  if (!b.empty()) std::memcpy(&img, b.data(), b.size());
  img.row_length = img.row_length % 1024;  // keeps the pixels the regions may reach small
  for (QMC_ELcdRegion &g : img.regions) g.y = static_cast<uint16_t>(g.y % 64), g.height %= 64;
  return img;
}

// Pixels for every row the image's regions reach, plus nothing.
size_t PixelsFor(const QMC_ELcdImage &img) {
  size_t rows = 0;
  for (const QMC_ELcdRegion &g : img.regions) rows = std::max<size_t>(rows, size_t{g.y} + g.height);
  return std::max<size_t>(1, rows * static_cast<size_t>(img.row_length > 0 ? img.row_length : 0));
}

// Rows reached by the regions the record counts.
size_t RowsCounted(const QMC_ELcdImage &img) {
  size_t rows = 0;
  for (int32_t i = 0; i < img.region_count && i < QMC_ELCD_MAX_REGIONS; ++i)
    rows = std::max<size_t>(rows, size_t{img.regions[i].y} + img.regions[i].height);
  return rows;
}

void Step(QMC_HANDLE h, fuzz::FuzzInput &in) {
  const int32_t a = static_cast<int16_t>(in.Word());
  switch (in.Byte() % 23) {
    case 0: { Out<char> ip(QMC_IP_TEXT_SIZE); QMC_GetCurIpAddr(h, ip.p()); break; }
    case 1: { Out<int32_t> v; QMC_GetClientId(h, v.p()); QMC_GetHardId(h, v.p()); QMC_GetError(h, v.p()); break; }
    case 2: {
      Out<int32_t> v, b;
      Out<char> t(QMC_VERSION_TEXT_SIZE);
      QMC_GetSoftVersion(h, v.p(), t.p(), b.p());
      break;
    }
    case 3: { Out<int32_t> v; QMC_GetAxisFeatures(h, a, v.p()); break; }
    case 4: { Out<uint8_t> v; QMC_GetIn(h, a, v.p()); QMC_GetOutput(h, a, v.p()); break; }
    case 5: { Out<int32_t> v; QMC_GetInAll(h, a, a + 7, v.p()); QMC_GetOutAll(h, a, a, v.p()); break; }
    case 6: { Out<float> v; QMC_GetDaOut(h, a, v.p()); QMC_GetAIn(h, a, v.p()); break; }
    case 7: { Out<uint8_t> v(QMC_AXIS_STATE_SIZE); QMC_GetAxisStates(h, a, v.p()); break; }
    case 8: {
      Out<uint8_t> s, t;
      Out<int16_t> line;
      Out<int32_t> pos;
      Out<char> file(QMC_TASK_TEXT_SIZE);
      QMC_GetTaskState(h, a, s.p(), t.p(), line.p(), pos.p(), file.p());
      QMC_GetFileState(h, a, file.p());
      break;
    }
    case 9: {
      Out<uint8_t> depth;
      Out<int32_t> line;
      Out<char> name(QMC_STACK_TEXT_SIZE);
      QMC_GetTaskStackState(h, a, in.Word(), depth.p(), line.p(), name.p());
      break;
    }
    case 10: {
      Out<int16_t> type;
      Out<int32_t> value, pair(2);
      QMC_GetStringType(h, in.Word(), "NAME", type.p(), in.Byte() & 1 ? value.p() : nullptr,
                        in.Byte() & 1 ? pair.p() : nullptr);
      break;
    }
    case 11: {
      Out<int32_t> v(3);
      Out<char> name(QMC_TEXT_OUT_MAX);
      QMC_EnumLocal(h, a, in.Word(), in.Word(), v.p(), v.p() + 1, v.p() + 2, name.p());
      break;
    }
    case 12: { Out<QMC_ChildCard> c; QMC_EnumChildCard(h, a, c.p()); break; }
    case 13: { Out<char> mac(QMC_MAC_TEXT_SIZE); QMC_GetMac(h, mac.p()); break; }
    case 14: {
      const int32_t axes[4] = {0, 1, 2, 3};
      const float values[8] = {};
      Out<int32_t> r;
      QMC_MultiLineN(h, 0, 0, 2, 4, axes, values, r.p());
      break;
    }
    case 15: { Out<float> v(static_cast<size_t>(a & 255) + 1); QMC_ArrayReadf(h, "ARR", 0, (a & 255) + 1, v.p()); break; }
    case 16: { Out<float> v; QMC_GlobalVarGet(h, "SPEED", v.p()); QMC_GlobalArrayGet(h, "ARR", a, v.p()); break; }
    case 17: { Out<QMC_ELcdOpenInfo> o; QMC_ELcdOpen(h, a & 255, o.p()); break; }
    case 18: {
      Out<QMC_ELcdRegionTable> t;
      Out<QMC_ELcdState> s;
      QMC_ELcdDataCheck(h, 0, t.p(), s.p());
      break;
    }
    case 19: {
      QMC_ELcdImage img = Image(in);
      const int form = in.Byte() % 3;
      img.bits = form == 2 ? 32 : 16;
      Out<uint32_t> pixels(PixelsFor(img));
      Out<QMC_ELcdPiece> raw;
      Out<int32_t> next;
      const uint32_t pos = in.Long();
      if (form == 0) QMC_ELcdDataGet(h, 0, a & 7, pos, next.p(), raw.p(), &img, pixels.p());
      if (form == 1) QMC_ELcdDataGet2(h, 0, a & 7, pos, next.p(), raw.p(), &img, pixels.p());
      if (form == 2) QMC_ELcdDataGet32(h, 0, a & 7, pos, next.p(), raw.p(), &img, pixels.p());
      break;
    }
    case 20: {
      QMC_ELcdImage img = Image(in);
      const int form = in.Byte() % 3;
      img.bits = form == 2 ? 32 : 16;
      Out<uint32_t> pixels(PixelsFor(img));
      if (form == 0) QMC_ELcdDataGetAll(h, 0, &img, pixels.p());
      if (form == 1) QMC_ELcdDataGetAll2WithEvents(h, 0, &img, pixels.p(), 1 + (a & 3), [](QMC_HANDLE) {});
      if (form == 2) QMC_ELcdDataGetAll32(h, 0, &img, pixels.p());
      // The change check takes its regions from the reply: the caller's
      // pixels hold only the rows its record's own regions reach.
      std::vector<uint8_t> held(std::max<size_t>(1, RowsCounted(img) * static_cast<size_t>(std::max(img.row_length, 0)) *
                                                       (form == 2 ? 4 : 2)));
      if (form == 0) QMC_ELcdDataCheckAndGetAll(h, 0, &img, held.data());
      if (form == 1) QMC_ELcdDataCheckAndGetAll2(h, 0, &img, held.data());
      if (form == 2) QMC_ELcdDataCheckAndGetAll32(h, 0, &img, held.data());
      break;
    }
    case 21: {
      Out<uint16_t> w, hh, bits;
      Out<int32_t> extra;
      QMC_QVLatinImgGetInfo(h, a, w.p(), hh.p(), bits.p(), extra.p());
      QMC_ELcdDataGetEnd(h, 0);
      break;
    }
    default: {
      const uint32_t size = in.Word() % 8192;
      Out<uint8_t> pixels(size ? size : 1);
      const int form = in.Byte() % 3;
      if (form == 0) QMC_QVLatinImgGet(h, a, nullptr, nullptr, nullptr, pixels.p(), size);
      if (form == 1) QMC_QVLatinImgGet2(h, a, nullptr, nullptr, nullptr, pixels.p(), size);
      if (form == 2) QMC_QVLatinImgGet32(h, a, nullptr, nullptr, nullptr, pixels.p(), size);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return fuzz::RunLinkScript(data, size, &Step);
}
