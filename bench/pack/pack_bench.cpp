// Packaging speed, as ratios to anchors measured in the same run, medians of
// interleaved rounds:
//   archive build of a 1000-entry project / reading and enciphering the
//   same bytes (goal <= 1.5);
//   picture conversion of 1920 x 1080 PNG, JPEG, BMP and GIF files / the
//   bare decode of the same files by their libraries (goal <= 1.5), and the
//   packed conversion / the unpacked one (goal <= 2).
#include <cstdio>
// jpeglib.h needs FILE declared first.
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "pack/archive.h"
#include "pack/pack_files.h"
#include "pack/picture.h"
#include "pack/qsecure.h"
#include "pack_fixtures.h"
#include "picture_fixtures.h"

namespace {

using benchsupport::Clock;
using benchsupport::Median;
using packtest::Bytes;

constexpr int kRounds = 9;
constexpr int kFiles = 1000;
constexpr int kW = 1920, kH = 1080;

double TimeUs(const std::function<void()> &fn) {
  const auto start = Clock::now();
  fn();
  return benchsupport::Micros(Clock::now() - start);
}

// Medians of rounds that alternate the two measurements.
std::pair<double, double> Interleaved(const std::function<void()> &ours, const std::function<void()> &anchor) {
  std::vector<double> a, b;
  for (int r = 0; r < kRounds; ++r) {
    a.push_back(TimeUs(ours));
    b.push_back(TimeUs(anchor));
  }
  return {Median(a), Median(b)};
}

bool Report(const char *what, double ours, double anchor, double goal) {
  const double ratio = ours / anchor;
  std::printf("%-34s %10.0f us  anchor %10.0f us  ratio %5.2f  goal <= %.1f  %s\n", what, ours, anchor, ratio,
              goal, ratio <= goal ? "met" : "NOT met");
  return ratio <= goal;
}

Bytes ReadFile(const std::string &path) {
  quelvo::ByteVec b;
  quelvo::File_ReadAll(path, &b);
  return Bytes(b.begin(), b.end());
}

// A photograph-like picture: smooth gradients with noisy patches.
Bytes Scene(int channels) {
  // Samples are interleaved by channel in row-major order.
  Bytes p(size_t(kW) * kH * channels);
  uint32_t noise = 12345;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < channels; ++c) {
        // One step of a linear congruential generator per sample; only its top 4 bits are used, so
        // a patch sample is XORed with a value from 0 to 15.
        noise = noise * 1103515245u + 12345u;
        // Patches are 120 x 90 tiles whose tile coordinates sum to a multiple of 5; for example,
        // the tile at x 0–119, y 0–89 is a patch.
        const bool patch = (x / 120 + y / 90) % 5 == 0;
        uint8_t v = uint8_t((x * (c + 1) / 8 + y / 5) & 0xFF);
        // The fourth channel is alpha: opaque where x % 300 < 200, a ramp elsewhere.
        if (c == 3) v = uint8_t(x % 300 < 200 ? 255 : (x * 2) & 0xFF);
        p[(size_t(y) * kW + x) * channels + c] = patch ? uint8_t(v ^ (noise >> 28)) : v;
      }
  return p;
}

void DecodePng(const std::string &path) {
  const Bytes file = ReadFile(path);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  png_image_begin_read_from_memory(&image, file.data(), file.size());
  // The format is set after the header is read and before PNG_IMAGE_SIZE, so the buffer is sized
  // for 8-bit RGBA output.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
}

void DecodeJpeg(const std::string &path) {
  const Bytes file = ReadFile(path);
  jpeg_decompress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&c, TRUE);
  // BGR output at 3 bytes per pixel matches the buffer size computed below.
  c.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&c);
  std::vector<uint8_t> out(size_t(c.output_width) * 3 * c.output_height);
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = &out[size_t(c.output_scanline) * c.output_width * 3];
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
}

int ReadGif(GifFileType *gif, GifByteType *out, int n) {
  // UserData holds the source bytes and the current read offset. Each call copies at most n bytes
  // from that offset, advances it and returns the count, which is 0 at the end.
  auto *src = static_cast<std::pair<const Bytes *, size_t> *>(gif->UserData);
  const size_t left = src->first->size() - src->second;
  const size_t k = size_t(n) < left ? size_t(n) : left;
  std::memcpy(out, src->first->data() + src->second, k);
  src->second += k;
  return int(k);
}

void DecodeGif(const std::string &path) {
  const Bytes file = ReadFile(path);
  std::pair<const Bytes *, size_t> src{&file, 0};
  int error = 0;
  GifFileType *gif = DGifOpen(&src, ReadGif, &error);
  DGifSlurp(gif);
  DGifCloseFile(gif, &error);
}

void DecodeBmp(const std::string &path) {
  const Bytes file = ReadFile(path);
  // For the 24-bit BMP the bare decode is just copying the pixel rows past the 54-byte file and
  // info headers.
  std::vector<uint8_t> pixels(file.begin() + 54, file.end());
}

}  // namespace

int main() {
  if (quelvo::Qsecure_Init() != 0) return 1;
  packtest::TempDir dir;
  bool met = true;

  // A 1000-entry project: programs (normalised) and plain files of 4 KiB.
  Bytes image = packtest::ProjectHeader(kFiles);
  std::vector<std::string> paths;
  for (int i = 0; i < kFiles; ++i) {
    // Every tenth entry is a program, with type 1; the others get 0xFF.
    const bool program = i % 10 == 0;
    const std::string name = "f" + std::to_string(i) + (program ? ".bas" : ".dat");
    std::string body;
    while (body.size() < 4096) body += program ? "  X = X + 1   ' count\r\n" : "0123456789abcdef";
    packtest::WriteText(dir.Path(name), body);
    packtest::AddEntry(image, name, program ? 1 : 0xFF);
    paths.push_back(dir.Path(name));
  }
  auto [build, read_encipher] = Interleaved(
      [&] {
        quelvo::ByteVec archive;
        // A failed build aborts the run instead of being timed as a fast one.
        if (quelvo::Qar_BuildEx(image.data(), dir.Path().c_str(), &archive, "pw", 1, 0) != 0) std::abort();
      },
      [&] {
        std::vector<uint8_t> all;
        for (const std::string &p : paths) {
          quelvo::ByteVec b;
          quelvo::File_ReadAll(p, &b);
          all.insert(all.end(), b.begin(), b.end());
        }
        // Pads with zeros to whole 32-byte blocks: 900 x 4096 + 100 x 4117 = 4,098,100 bytes
        // becomes 4,098,112.
        all.resize((all.size() + 31) & ~size_t(31));
        for (size_t i = 0; i < all.size(); i += 32) quelvo::Qsecure_EncryptBlock(&all[i]);
      });
  met &= Report("archive, 1000 entries", build, read_encipher, 1.5);

  // Pictures.
  const Bytes rgb = Scene(3), rgba = Scene(4);
  Bytes indices(size_t(kW) * kH);
  // The GIF index takes red's top 4 bits as its high nibble and green's as its low nibble: r 200,
  // g 37 gives 12 x 16 + 2 = 194.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t(rgb[3 * i] / 16 * 16 + rgb[3 * i + 1] / 16);
  std::vector<uint32_t> palette(256);
  // Grey palette: entry i has i in each of its three colour bytes.
  for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
  packtest::BmpSpec bmp;
  bmp.width = kW, bmp.height = kH, bmp.bits = 24, bmp.rows = packtest::Bgr24Rows(kW, kH, rgb);
  packtest::WriteBytes(dir.Path("p.png"), packtest::MakePng(kW, kH, PNG_FORMAT_RGBA, rgba.data()));
  packtest::WriteBytes(dir.Path("p.jpg"), packtest::MakeJpeg(kW, kH, 3, rgb, 90));
  packtest::WriteBytes(dir.Path("p.bmp"), packtest::MakeBmp(bmp));
  packtest::WriteBytes(dir.Path("p.gif"), packtest::MakeGif(kW, kH, 0, 0, kW, kH, palette, indices));
  const std::pair<const char *, void (*)(const std::string &)> kinds[] = {
      {"p.png", DecodePng}, {"p.jpg", DecodeJpeg}, {"p.bmp", DecodeBmp}, {"p.gif", DecodeGif}};
  for (const auto &[name, decode] : kinds) {
    const std::string path = dir.Path(name);
    auto convert = [&](int pack) {
      quelvo::ByteVec record;
      uint32_t length = 0;
      if (quelvo::Pic_FromImageFile(path.c_str(), pack, &record, &length) != 0) std::abort();
    };
    // `d = decode` copies the function pointer into the lambda, because C++17 lambdas cannot
    // capture a structured binding.
    auto [plain, bare] = Interleaved([&] { convert(0); }, [&, d = decode] { d(path); });
    // The packed conversion is compared with a fresh unpacked timing taken in the same rounds.
    auto [packed, plain2] = Interleaved([&] { convert(1); }, [&] { convert(0); });
    met &= Report((std::string(name) + " unpacked / bare decode").c_str(), plain, bare, 1.5);
    met &= Report((std::string(name) + " packed / unpacked").c_str(), packed, plain2, 2.0);
  }
  // The exit status is 0 whether or not the goals were met.
  std::printf("goals: %s\n", met ? "all met" : "NOT all met");
  return 0;
}
