// Finding controllers on the network and opening one found.
#include <cstring>
#include <string>
#include <vector>

#include "exports/connection_open.h"
#include "link/conn_record.h"
#include "link/discovery.h"
#include "link/link_errors.h"
#include "quelvo.h"

namespace {

constexpr int32_t kErrNullText = 3206;

}  // namespace

using namespace quelvo;

extern "C" QMC_API int32_t QMC_SearchEth(char *text, uint32_t size, int32_t wait_ms) {
  if (!text) return kErrNullText;
  if (size > 0) text[0] = '\0';
  if (wait_ms < 0) return kErrArgument;
  DiscoverySettings settings;
  if (!Disc_Settings(&settings)) return kErrArgument;
  std::vector<std::string> lists;
  const int32_t rc = Disc_Search(Disc_LocalAddresses(), settings, static_cast<uint32_t>(wait_ms), &lists);
  if (rc != kOk) return rc;
  Disc_Join(lists, text, size);
  return kOk;
}

extern "C" QMC_API int32_t QMC_SearchAndOpenEth(const char *address, uint32_t wait_ms, QMC_HANDLE *handle) {
  if (!address) return kErrNullText;
  if (!handle) return kErrArgument;
  DiscoverySettings settings;
  if (!Disc_Settings(&settings)) return kErrArgument;
  // "a.b.c.d:port": the controller is asked at its address; the link goes to the port.
  const char *colon = std::strchr(address, ':');
  const std::string probe = colon ? std::string(address, colon) : std::string(address);
  bool found = false;
  const int32_t rc = Disc_Probe(probe, settings, wait_ms, &found);
  if (rc != kOk) return rc;
  if (!found) return kErrEth;
  return Open_Link(CONN_ETH, address, CONN_DEFAULT_TIMEOUT_MS, handle);
}
