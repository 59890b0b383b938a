// Block cipher throughput, one core: ECB over a 4 MiB buffer, best of several
// passes. Prints MB/s for our encipher and decipher and for the anchor, their
// ratio and the goal (>= 100 MB/s).
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#ifdef HAVE_MCRYPT
#include <mcrypt.h>
#endif

#include "pack/qsecure.h"

namespace {

constexpr size_t kBytes = 4u << 20;
constexpr int kPasses = 9;
constexpr double kGoal = 100.0;

double BestMBps(std::vector<uint8_t> &buf, const std::function<void(uint8_t *, size_t)> &run) {
  double best = 0;
  for (int p = 0; p < kPasses; ++p) {
    auto t0 = std::chrono::steady_clock::now();
    run(buf.data(), buf.size());
    std::chrono::duration<double> dt = std::chrono::steady_clock::now() - t0;
    double mbps = buf.size() / 1e6 / dt.count();
    if (mbps > best) best = mbps;
  }
  return best;
}

}  // namespace

int main() {
  if (quelvo::Qsecure_Init() != 0) {
    std::fprintf(stderr, "cipher key setting is not valid\n");
    return 1;
  }
  std::vector<uint8_t> buf(kBytes);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = uint8_t(i * 131 + 7);

  double enc = BestMBps(buf, [](uint8_t *p, size_t n) {
    for (size_t i = 0; i < n; i += 32) quelvo::Qsecure_EncryptBlock(p + i);
  });
  double dec = BestMBps(buf, [](uint8_t *p, size_t n) {
    for (size_t i = 0; i < n; i += 32) quelvo::Qsecure_DecryptBlock(p + i);
  });
  std::printf("qsecure encipher      %8.1f MB/s\n", enc);
  std::printf("qsecure decipher      %8.1f MB/s\n", dec);

#ifdef HAVE_MCRYPT
  MCRYPT td = mcrypt_module_open(const_cast<char *>("rijndael-256"), nullptr,
                                 const_cast<char *>("ecb"), nullptr);
  unsigned char key[32] = {1, 2, 3};
  if (td && mcrypt_generic_init(td, key, 32, nullptr) >= 0) {
    double anchor = BestMBps(buf, [td](uint8_t *p, size_t n) { mcrypt_generic(td, p, int(n)); });
    mcrypt_generic_deinit(td);
    std::printf("anchor mcrypt rijndael-256 %8.1f MB/s\n", anchor);
    std::printf("ratio encipher / anchor    %8.2f\n", enc / anchor);
  }
  if (td) mcrypt_module_close(td);
#endif
  bool met = enc >= kGoal && dec >= kGoal;
  std::printf("goal >= %.0f MB/s on one core: %s\n", kGoal, met ? "met" : "NOT met");
  return 0;
}
