/*
 * Chooses the library's open call for a typed name and assembles the dialog's name list from the
 * fixed names, the card and local controller counts and the words of a network search reply.
 */
#include "connect_dispatch.h"

#include <algorithm>
#include <cctype>

namespace orvanta::live {
namespace {

bool StartsWithNoCase(const std::string &text, const char *prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i)
    if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

void AddUnique(std::vector<std::string> &list, const std::string &name) {
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

constexpr char kLocalHost[] = "127.0.0.1";
constexpr uint32_t kProbeMilliseconds = 500;
constexpr uint32_t kSearchMilliseconds = 100;
constexpr size_t kSearchBufferSize = 10240;
constexpr int kMaxSearchWords = 20;
constexpr size_t kMaxWordLength = 255;

}  // namespace

int32_t OpenByName(ControllerApi &api, const std::string &name, QMC_HANDLE *handle) {
  if (StartsWithNoCase(name, "PCI")) return api.Open(4, name.c_str(), handle);
  if (StartsWithNoCase(name, "LOCAL")) return api.Open(5, name.c_str(), handle);
  // Only the exact local address skips the probe; any other text, address or not, goes to
  // SearchAndOpenEth with a 500 ms probe.
  if (name == kLocalHost) return api.OpenEth(name.c_str(), handle);
  return api.SearchAndOpenEth(name.c_str(), kProbeMilliseconds, handle);
}

std::vector<std::string> FixedConnectNames() { return {kLocalHost, "192.168.0.11", "LOCAL", "192.168.1.11"}; }

std::vector<std::string> ConnectNames(ControllerApi &api) {
  std::vector<std::string> names = FixedConnectNames();
  std::vector<char> found(kSearchBufferSize, 0);
  // A failed search yields the fixed names alone, without cards or local controllers.
  if (api.SearchEth(found.data(), static_cast<uint32_t>(found.size()), kSearchMilliseconds) != 0) return names;
  // Terminates the buffer so the word scan below stops inside it.
  found.back() = 0;

  const int32_t cards = api.GetMaxPciCards();
  // Cards are numbered from 1 ("PCI1"); the first local controller is plain "LOCAL", already a
  // fixed entry, so AddUnique skips it.
  for (int32_t k = 1; k <= cards; ++k) AddUnique(names, "PCI" + std::to_string(k));
  const int32_t locals = api.GetMaxLocalRTes();
  for (int32_t k = 0; k < locals; ++k) AddUnique(names, k == 0 ? std::string("LOCAL") : "LOCAL" + std::to_string(k));

  const char *p = found.data();
  // At most 20 words are read; a word over 255 characters is skipped but still counts toward the
  // 20.
  for (int word = 0; word < kMaxSearchWords; ++word) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    const char *start = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    // The library lists dotted addresses only; anything longer is not one.
    if (static_cast<size_t>(p - start) <= kMaxWordLength) AddUnique(names, std::string(start, p));
  }
  return names;
}

}  // namespace orvanta::live
