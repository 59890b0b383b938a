#include "exports/library_callers.h"

#include <link.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "base/errors.h"
#include "base/trace.h"

namespace quelvo {

// One count per cache line (export_gate.S: 64 bytes apart, 256 of them).
struct alignas(64) CallerWord {
  std::atomic<uint32_t> inside{0};  // callers inside, and kWaited
};
static_assert(sizeof(CallerWord) == 64, "the gate steps 64 bytes from word to word");

}  // namespace quelvo

extern "C" {
// Kept by the gate; hidden: reached from its code, never from outside.
__attribute__((visibility("hidden"))) quelvo::CallerWord quelvo_callers[256];
#if QUELVO_EXPORT_GATE
// The calls under way on this thread, kept by the gate beside the shared
// count (initial-exec: the gate reaches it in two instructions, with no
// call that could touch an argument register).
__attribute__((visibility("hidden"), tls_model("initial-exec"))) __thread uint32_t quelvo_gate_depth;
__attribute__((visibility("hidden"))) quelvo::CallerWord *quelvo_own_caller_word();
__attribute__((visibility("hidden"))) extern void *quelvo_leave;
__attribute__((visibility("hidden"))) extern const unsigned char quelvo_leave_code[];
__attribute__((visibility("hidden"))) extern const unsigned char quelvo_leave_code_end[];
#endif
}

namespace quelvo {
namespace {

constexpr uint32_t kWaited = 1u << 31;  // the unloader sleeps on the word
std::atomic<bool> g_unmapped_at_unload{false};

#if QUELVO_EXPORT_GATE
// True when `code` lies in the program itself (the first object the loader
// lists) rather than in a shared object loaded beside it.
bool InProgram(const void *code) {
  struct Look {
    uintptr_t at;
    int index = 0;
    bool found = false, program = false;
  } look{reinterpret_cast<uintptr_t>(code)};
  dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *data) -> int {
        Look &l = *static_cast<Look *>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr) &ph = info->dlpi_phdr[i];
          const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
          if (ph.p_type == PT_LOAD && l.at >= start && l.at - start < ph.p_memsz) {
            l.found = true;
            l.program = l.index == 0;
            return 1;
          }
        }
        ++l.index;
        return 0;
      },
      &look);
  return look.found && look.program;
}

// The leave step copied into a mapping of its own, which stays for the life
// of the process (a caller may still be in it after the unload: one page).
// A memory file mapped for execution, never writable: allowed where
// writable memory may not become executable.
void *CopyLeaveStep() {
  const size_t size = static_cast<size_t>(quelvo_leave_code_end - quelvo_leave_code);
  const int fd = ::memfd_create("quelvo-leave", MFD_CLOEXEC);
  if (fd < 0) {
    Trace_Errno(err::kOs, "memfd_create", "quelvo-leave", errno);
    return nullptr;
  }
  void *copy = MAP_FAILED;
  if (::write(fd, quelvo_leave_code, size) != static_cast<ssize_t>(size)) {
    Trace_Errno(err::kOs, "write", "quelvo-leave", errno);
  } else {
    copy = ::mmap(nullptr, size, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
    if (copy == MAP_FAILED) Trace_Errno(err::kOs, "mmap", "quelvo-leave", errno);
  }
  ::close(fd);
  return copy == MAP_FAILED ? nullptr : copy;
}
#endif

}  // namespace

void LibCallers_Prepare() {
#if QUELVO_EXPORT_GATE
  if (g_unmapped_at_unload.load() || InProgram(quelvo_leave_code)) return;
  g_unmapped_at_unload.store(true);
  // Without a copy the step stays in the library: a caller let go by it may
  // still be on its last instructions when the unload returns.
  if (void *copy = CopyLeaveStep()) __atomic_store_n(&quelvo_leave, copy, __ATOMIC_RELEASE);
#endif
}

void LibCallers_WaitLeft() {
  if (!g_unmapped_at_unload.load()) return;
#if QUELVO_EXPORT_GATE
  const CallerWord *own_word = quelvo_own_caller_word();
  const uint32_t own = quelvo_gate_depth;
#else
  const CallerWord *own_word = nullptr;
  const uint32_t own = 0;
#endif
  for (CallerWord &word : quelvo_callers) {
    std::atomic<uint32_t> &inside = word.inside;
    const uint32_t stays = &word == own_word ? own : 0;
    for (uint32_t v = inside.load(); (v & ~kWaited) > stays; v = inside.load()) {
      if (!(v & kWaited) && !inside.compare_exchange_strong(v, v | kWaited)) continue;
      // Returns at once when the count moved on since it was read; the bound
      // only makes a lost wake cost a look.
      const timespec bound{0, 100 * 1000 * 1000};
      ::syscall(SYS_futex, reinterpret_cast<uint32_t *>(&inside), FUTEX_WAIT_PRIVATE, v | kWaited, &bound,
                nullptr, 0);
    }
    inside.fetch_and(~kWaited);
  }
}

void LibCallers_AfterForkInChild() {
  for (CallerWord &word : quelvo_callers) word.inside.store(0);
#if QUELVO_EXPORT_GATE
  quelvo_own_caller_word()->inside.store(quelvo_gate_depth);
#endif
}

}  // namespace quelvo
