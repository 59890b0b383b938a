/*
 * Creates and removes the file-system items the simulator owns: a symbolic link to its
 * pseudo-terminal, and the device folder. MakeSerialLink and RemoveSerialLink bracket a run. The
 * first replaces only a link into /dev/pts/ whose terminal no longer exists. The second removes
 * the link only while it still points at the same terminal.
 */
#include "start_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace qmcsim {
namespace {

constexpr char kPtyFolder[] = "/dev/pts/";

// The target of a symbolic link; empty when `path` is none.
std::string LinkTarget(const std::string &path) {
  std::vector<char> buf(4096);
  // readlink adds no terminating zero, so the returned length sizes the string. A target long
  // enough to fill the whole buffer may be cut short, and is treated as no link.
  const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
  return n > 0 && static_cast<size_t>(n) < buf.size() ? std::string(buf.data(), static_cast<size_t>(n)) : "";
}

std::string Failure(const std::string &what) { return what + " (" + std::strerror(errno) + ")"; }

}  // namespace

std::string MakeSerialLink(const std::string &link, const std::string &pty) {
  struct stat st {};
  if (::lstat(link.c_str(), &st) == 0) {
    const std::string old = S_ISLNK(st.st_mode) ? LinkTarget(link) : "";
    // An empty target (not a link, or unreadable) also fails this prefix test, so regular files
    // and links to other places are never touched.
    if (old.rfind(kPtyFolder, 0) != 0)
      return link + " exists and is not a link to a pseudo-terminal: remove it or choose another --serial-link";
    struct stat terminal {};
    // stat follows the link, so success means the terminal node still exists and some running
    // program may own it.
    if (::stat(old.c_str(), &terminal) == 0)
      return link + " links to " + old + ", which is in use (by another qmcsim?): choose another --serial-link";
    // A stale link of a simulator that ended without removing it.
    if (::unlink(link.c_str()) != 0 && errno != ENOENT) return Failure("cannot replace the stale link " + link);
  } else if (errno != ENOENT) {
    return Failure("cannot look at " + link);
  }
  if (::symlink(pty.c_str(), link.c_str()) != 0) return Failure("cannot link " + link + " to " + pty);
  return "";
}

void RemoveSerialLink(const std::string &link, const std::string &pty) {
  if (!link.empty() && LinkTarget(link) == pty) ::unlink(link.c_str());
}

std::string MakeFolder(const std::string &dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0)
    return S_ISDIR(st.st_mode) ? "" : "the device folder " + dir + " is not a folder";
  // Each missing level in turn, as mkdir -p does.
  for (size_t at = dir.find('/', 1);; at = dir.find('/', at + 1)) {
    // The search starts at index 1 to skip a leading slash, so for "/a/b" the levels tried are
    // "/a" and then "/a/b". npos as the length takes the whole path last.
    const std::string level = dir.substr(0, at);
    if (::mkdir(level.c_str(), 0700) != 0) {
      if (errno != EEXIST) return Failure("cannot make the device folder " + dir);
      // EEXIST is fine for a level that is already a folder. This stat catches a level that exists
      // as a file instead.
      if (::stat(level.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "cannot make the device folder " + dir + ": " + level + " is not a folder";
    }
    if (at == std::string::npos) return "";
  }
}

}  // namespace qmcsim
