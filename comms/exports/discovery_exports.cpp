// Finding controllers on the network and opening one found.
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/trace.h"
#include "exports/connection_open.h"
#include "exports/export_prologue.h"
#include "link/conn_record.h"
#include "link/discovery.h"
#include "quelvo.h"

using namespace quelvo;

namespace {

int32_t BadSettings() {
  // Either malformed setting gives one err::kArgument and one trace message.
  return Trace_Fail(err::kArgument, "discovery", nullptr,
                    "QUELVO_DISCOVERY_PORT or QUELVO_DISCOVERY_BROADCAST is malformed");
}

}  // namespace

extern "C" QMC_API int32_t QMC_SearchEth(char *text, uint32_t size, int32_t wait_ms) {
  return Unlinked([&] {
    // A null buffer is the only case reported as err::kNullArgument. The buffer is emptied next,
    // so a negative wait or a failed search still leaves an empty string whenever size > 0.
    if (!text) return err::kNullArgument;
    if (size > 0) text[0] = '\0';
    if (wait_ms < 0) return err::kArgument;
    DiscoverySettings settings;
    if (!Disc_Settings(&settings)) return BadSettings();
    std::vector<std::string> lists;
    const int32_t rc = Disc_Search(Disc_LocalAddresses(), settings, static_cast<uint32_t>(wait_ms), &lists);
    if (rc != err::kOk) return rc;
    // Disc_Join writes the found lists into `text` only after the search succeeded.
    Disc_Join(lists, text, size);
    return err::kOk;
  });
}

extern "C" QMC_API int32_t QMC_SearchAndOpenEth(const char *address, uint32_t wait_ms, QMC_HANDLE *handle) {
  return Unlinked([&] {
    // A null address gets err::kNullArgument, a null handle pointer err::kArgument.
    if (!address) return err::kNullArgument;
    if (!handle) return err::kArgument;
    DiscoverySettings settings;
    if (!Disc_Settings(&settings)) return BadSettings();
    // "a.b.c.d:port": the controller is asked at its address; the link goes to the port.
    const char *colon = std::strchr(address, ':');
    // For "host:port" only "host" is probed, and the full text, port included, goes to Open_Link.
    const std::string probe = colon ? std::string(address, colon) : std::string(address);
    bool found = false;
    const int32_t rc = Disc_Probe(probe, settings, wait_ms, &found);
    if (rc != err::kOk) return rc;
    if (!found) return Trace_Fail(err::kEth, "discovery", address, "no controller answered within %u ms", wait_ms);
    // The open uses kConnDefaultTimeoutMs as the reply time-out. `wait_ms` bounds only the probe.
    return Open_Link(CONN_ETH, address, kConnDefaultTimeoutMs, handle);
  });
}
