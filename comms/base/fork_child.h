// Locks in a child made by fork: only the forking thread runs there, so a
// lock that another thread of the parent held at that moment would stay
// held for ever. The library's handler for the child (alone in the process,
// before anything else runs there) renews its process-wide locks with this.
#pragma once
#include <mutex>
#include <new>

namespace quelvo {

inline void RenewInForkChild(std::mutex &m) { new (&m) std::mutex(); }

}  // namespace quelvo
