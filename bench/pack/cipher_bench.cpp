// Block cipher throughput, one core: ECB over a 4 MiB buffer. Passes of our
// encipher, our decipher and the anchor alternate; the medians are printed
// as MB/s with the ratio to the anchor and the goal (>= 100 MB/s).
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#ifdef HAVE_MCRYPT
#include <mcrypt.h>
#endif

#include "bench_support.h"
#include "pack/qsecure.h"

namespace {

using benchsupport::Median;

// 4 MiB is a multiple of 32, so the block loops cover the buffer exactly, with no partial block.
constexpr size_t kBytes = 4u << 20;
constexpr int kPasses = 9;
constexpr double kGoal = 100.0;

// Times one in-place pass, so each pass works on the previous pass's output. Rates are in decimal
// MB: 4,194,304 bytes in 20 ms gives about 209.7 MB/s.
double MBps(std::vector<uint8_t> &buf, const std::function<void(uint8_t *, size_t)> &run) {
  auto t0 = std::chrono::steady_clock::now();
  run(buf.data(), buf.size());
  std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
  return buf.size() / 1e6 / dt.count();
}

}  // namespace

int main() {
  // A failed cipher setup stops the run before any timing.
  if (quelvo::Qsecure_Init() != 0) {
    std::fprintf(stderr, "cipher key setting is not valid\n");
    return 1;
  }
  std::vector<uint8_t> buf(kBytes);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = uint8_t(i * 131 + 7);
  auto encipher = [](uint8_t *p, size_t n) {
    // Works in place, one 32-byte block at a time.
    for (size_t i = 0; i < n; i += 32) quelvo::Qsecure_EncryptBlock(p + i);
  };
  auto decipher = [](uint8_t *p, size_t n) {
    for (size_t i = 0; i < n; i += 32) quelvo::Qsecure_DecryptBlock(p + i);
  };
  std::function<void(uint8_t *, size_t)> anchor;
#ifdef HAVE_MCRYPT
  // The anchor is Rijndael with a 256-bit block in ECB mode, the same block size the loops above
  // step by.
  MCRYPT td = mcrypt_module_open(const_cast<char *>("rijndael-256"), nullptr, const_cast<char *>("ecb"), nullptr);
  // Only the first three key bytes are set; the rest of the array is zero-initialised.
  unsigned char key[32] = {1, 2, 3};
  const bool anchored = td && mcrypt_generic_init(td, key, 32, nullptr) >= 0;
  if (anchored) anchor = [td](uint8_t *p, size_t n) { mcrypt_generic(td, p, int(n)); };
#endif
  std::vector<double> enc, dec, anc, ratio;
  for (int p = 0; p < kPasses; ++p) {
    enc.push_back(MBps(buf, encipher));
    dec.push_back(MBps(buf, decipher));
    // Per-pass ratios are taken so that each one compares runs made under the same machine
    // conditions.
    if (anchor) anc.push_back(MBps(buf, anchor)), ratio.push_back(enc.back() / anc.back());
  }
  std::printf("median of %d interleaved passes:\n", kPasses);
  std::printf("qsecure encipher      %8.1f MB/s\n", Median(enc));
  std::printf("qsecure decipher      %8.1f MB/s\n", Median(dec));
  if (!anc.empty()) {
    std::printf("anchor mcrypt rijndael-256 %8.1f MB/s\n", Median(anc));
    std::printf("ratio encipher / anchor    %8.2f\n", Median(ratio));
  }
#ifdef HAVE_MCRYPT
  if (anchored) mcrypt_generic_deinit(td);
  if (td) mcrypt_module_close(td);
#endif
  // The goal requires both directions to reach 100 MB/s; the exit status is 0 either way.
  const bool met = Median(enc) >= kGoal && Median(dec) >= kGoal;
  std::printf("goal >= %.0f MB/s on one core: %s\n", kGoal, met ? "met" : "NOT met");
  return 0;
}
