// Finding controllers on the network: the UDP query "Get IPAddr", answered
// by every controller that hears it, to the sender's address and port.
//
// Settings (environment, ignored in set-user-ID programs): the query goes to
// UDP port QUELVO_DISCOVERY_PORT (default 502) and is broadcast to
// QUELVO_DISCOVERY_BROADCAST (default 255.255.255.255). Tests point them at
// simulators on loopback (127.255.255.255 reaches listeners bound there).
#pragma once
#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quelvo {

constexpr char kDiscQuery[] = "Get IPAddr";  // sent without its zero byte
constexpr uint32_t kDiscQueryLen = 10;
constexpr uint32_t kDiscListCapacity = 511;  // characters of one interface's answer list
constexpr uint32_t kDiscMaxInterfaces = 16;

struct DiscoverySettings {
  uint16_t port = 502;
  in_addr broadcast{};
};

// False when a setting is present but malformed (nothing is then sent).
bool Disc_Settings(DiscoverySettings *out);

// Dotted addresses of the up IPv4 interfaces, in the system's order, at most 16.
std::vector<std::string> Disc_LocalAddresses();

// Broadcasts the query from each local address (bound to the discovery
// port, or to a port of the system's choice when that is taken or needs
// privilege) and collects for wait_ms the addresses that answered, one list
// per local address: "a.b.c.d " per answer, in arrival order, never the
// local address itself, at most kDiscListCapacity characters. 0, or -1
// when a socket cannot be created.
int32_t Disc_Search(const std::vector<std::string> &locals, const DiscoverySettings &settings, uint32_t wait_ms,
                    std::vector<std::string> *lists);

// Appends the lists to `text` (which the caller has emptied) in order,
// leaving out any list that would not fit with its terminating zero.
void Disc_Join(const std::vector<std::string> &lists, char *text, uint32_t size);

// Sends the query to `address` and waits up to wait_ms for an answer from
// that address (datagrams from anyone else do not count). 0 with *found
// set or cleared, or -1 when no socket can be created.
int32_t Disc_Probe(const std::string &address, const DiscoverySettings &settings, uint32_t wait_ms, bool *found);

}  // namespace quelvo
