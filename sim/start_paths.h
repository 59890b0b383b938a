// What the qmcsim program makes in the file system at start and takes away
// at its end: the --serial-link symbolic link and the --devices folder.
#pragma once
#include <string>

namespace qmcsim {

// Makes `link` a symbolic link to the pseudo-terminal `pty`. Something
// already at `link` is replaced only when it is a stale link of a
// simulator: a symbolic link into /dev/pts/ whose terminal is gone. Returns
// an error text, empty on success.
std::string MakeSerialLink(const std::string &link, const std::string &pty);
// Removes `link` if it still points at `pty` (and not at what another
// program put there since).
void RemoveSerialLink(const std::string &link, const std::string &pty);

// Makes the folder `dir` (and the folders above it) when missing, readable
// by this user only, as the devices served in it are. An error text names
// the folder.
std::string MakeFolder(const std::string &dir);

}  // namespace qmcsim
