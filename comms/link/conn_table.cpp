#include "link/conn_table.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <new>

#include "base/errors.h"
#include "base/fork_child.h"
#include "base/mono_clock.h"

namespace quelvo {
namespace {

static_assert(sizeof(void *) == 8, "handle tokens need 64-bit pointers");
constexpr uint64_t kTokenTag = 1ull << 63;  // non-canonical: a token is never a valid address
constexpr uint64_t kSlotMask = CONN_TABLE_SIZE - 1;
constexpr unsigned kSlotBits = 10;
static_assert((1u << kSlotBits) == CONN_TABLE_SIZE, "slot bits");

// Set in a slot's reference count while a free waits for it to drop to 0:
// the reference that brings it there wakes the free.
constexpr uint32_t kRefsWaited = 1u << 31;

struct alignas(64) Slot {  // one cache line each: checks on different handles never contend
  std::atomic<uint64_t> token{0};  // the published handle, 0 while none
  std::atomic<uint32_t> refs{0};   // references, and kRefsWaited
  std::atomic<ConnRecord *> rec{nullptr};
  std::atomic<SlotState> state{SlotState::Empty};
};

Slot g_slots[CONN_TABLE_SIZE];
std::mutex g_table_lock;
uint64_t g_generation = 0;  // under g_table_lock
bool g_shut = false;        // under g_table_lock
thread_local const ConnRecord *t_reader = nullptr;
thread_local const ConnRecord *t_link_thread = nullptr;
thread_local ConnRef *t_innermost = nullptr;  // the chain of this thread's references
// In a child after fork: the parent's records, set aside for good (kept
// reachable, never freed: their locks may be held by threads that are
// not here).
ConnRecord *g_inherited = nullptr;

// Under g_table_lock: records are freed only under it.
void ReapLocked() {
  for (Slot &s : g_slots) {
    ConnRecord *rec = s.rec.load();
    if (!rec || s.state.load() == SlotState::Inherited || !rec->reap_pending.exchange(false)) continue;
    std::lock_guard<std::mutex> lock(rec->teardown);
    if (rec->transport && rec->transport->release) rec->transport->release(*rec);
  }
}

uint64_t Token(ConnHandle h) { return reinterpret_cast<uint64_t>(h); }

uint32_t Users(const Slot &s) { return s.refs.load() & ~kRefsWaited; }

// Drops one reference, and wakes the free waiting on the count (it may wait
// for the count to fall to the references its own thread holds, not to 0).
void Unref(std::atomic<uint32_t> &refs) {
  if (refs.fetch_sub(1) & kRefsWaited)
    ::syscall(SYS_futex, reinterpret_cast<uint32_t *>(&refs), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// Takes a record out of reach of new Conn_Use calls; fails (and leaves it
// reachable) while someone still uses it.
bool TryUnpublish(Slot &s) {
  const uint64_t t = s.token.load();
  s.token.store(0);
  if (Users(s) == 0) return true;
  s.token.store(t);
  return false;
}

// Asleep until the exports still using the record have let go (their calls
// end quickly once the record is destroyed), but for `stays` references.
void WaitUnused(Slot &s, uint32_t stays) {
  s.token.store(0);
  for (uint32_t v = s.refs.load(); (v & ~kRefsWaited) > stays; v = s.refs.load()) {
    if (!(v & kRefsWaited) && !s.refs.compare_exchange_strong(v, v | kRefsWaited)) continue;
    // Returns at once when the count moved on since it was read; the bound
    // only makes a lost wake cost a look.
    const timespec bound{0, 100 * 1000 * 1000};
    ::syscall(SYS_futex, reinterpret_cast<uint32_t *>(&s.refs), FUTEX_WAIT_PRIVATE, v | kRefsWaited, &bound,
              nullptr, 0);
  }
  s.refs.fetch_and(~kRefsWaited);
}

void Empty(Slot &s) {
  ConnRecord *rec = s.rec.load();
  s.rec.store(nullptr);
  s.state.store(SlotState::Empty);
  delete rec;
}

// Destroys and frees a record that exports may still be using: their calls
// end at once, and the record's threads are joined and its descriptors
// closed only after the last of them has let go (a call still inside may be
// asleep on one of them). A reader thread holds a reference only inside an
// export its callback made, which ends at once too. `stays`: references
// the caller's own thread holds, which are not waited for.
void Retire(Slot &s, uint32_t stays = 0) {
  ConnRecord *rec = s.rec.load();
  s.token.store(0);
  Conn_EndCalls(rec);
  WaitUnused(s, stays);
  Conn_Destroy(rec);
  Empty(s);
}

ConnRecord *Place(uint32_t i) {
  ConnRecord *rec = new (std::nothrow) ConnRecord();
  if (!rec) return nullptr;
  Slot &s = g_slots[i];
  const uint64_t token = kTokenTag | (++g_generation << kSlotBits) | i;
  rec->slot = i;
  rec->handle = reinterpret_cast<ConnHandle>(token);
  s.rec.store(rec);
  s.state.store(SlotState::Opening);
  s.token.store(token);
  return rec;
}

uint64_t IdleMs(const Slot &s, uint64_t now) {
  const uint64_t closed = s.rec.load()->close_ms.load();
  return now > closed ? now - closed : 0;
}

// Conn_Alloc under g_table_lock.
ConnRecord *AllocLocked() {
  ReapLocked();
  const uint64_t now = NowMs();
  for (Slot &s : g_slots) {
    if (s.state.load() == SlotState::Closed && IdleMs(s, now) > CONN_IDLE_RECLAIM_MS &&
        TryUnpublish(s)) {
      Conn_Destroy(s.rec.load());
      Empty(s);
    }
  }
  for (uint32_t i = 0; i < CONN_TABLE_SIZE; ++i) {
    if (g_slots[i].state.load() != SlotState::Empty) continue;
    if (ConnRecord *rec = Place(i)) return rec;
    break;  // out of memory: an eviction frees room
  }
  // Evict the longest-closed record (lowest slot on a tie) that nobody uses.
  for (;;) {
    int best = -1;
    uint64_t best_idle = 0;
    for (uint32_t i = 0; i < CONN_TABLE_SIZE; ++i) {
      Slot &s = g_slots[i];
      if (s.state.load() != SlotState::Closed || Users(s) != 0) continue;
      const uint64_t idle = IdleMs(s, now);
      if (idle > best_idle) {
        best = static_cast<int>(i);
        best_idle = idle;
      }
    }
    if (best < 0) return nullptr;
    Slot &s = g_slots[best];
    if (!TryUnpublish(s)) continue;  // picked up by an export meanwhile: look again
    Conn_Destroy(s.rec.load());
    Empty(s);
    return Place(static_cast<uint32_t>(best));
  }
}

}  // namespace

ConnRef::ConnRef(std::atomic<uint32_t> *refs, ConnRecord *rec) : refs_(refs), rec_(rec) {
  if (!refs_) return;
  outer_ = t_innermost;
  t_innermost = this;
}

// Where the chain names `ref`; null when it is not in this thread's chain.
ConnRef **ConnRef::LinkTo(const ConnRef *ref) {
  ConnRef **at = &t_innermost;
  while (*at && *at != ref) at = &(*at)->outer_;
  return *at ? at : nullptr;
}

void ConnRef::Take(ConnRef &o) {
  refs_ = o.refs_;
  rec_ = o.rec_;
  outer_ = o.outer_;
  if (ConnRef **at = refs_ ? LinkTo(&o) : nullptr) *at = this;
  o.refs_ = nullptr;
  o.rec_ = nullptr;
  o.outer_ = nullptr;
}

ConnRef &ConnRef::operator=(ConnRef &&o) noexcept {
  if (this != &o) {
    Reset();
    Take(o);
  }
  return *this;
}

void ConnRef::Reset() {
  if (refs_) {
    if (ConnRef **at = LinkTo(this)) *at = outer_;
    Unref(*refs_);
  }
  refs_ = nullptr;
  rec_ = nullptr;
  outer_ = nullptr;
}

uint32_t ConnRef::HeldHere(const std::atomic<uint32_t> *refs) {
  uint32_t n = 0;
  for (const ConnRef *r = t_innermost; r; r = r->outer_) n += r->refs_ == refs;
  return n;
}

int32_t Conn_InitTable() {
  Conn_FreeAll();
  return err::kOk;
}

ConnRecord *Conn_Alloc() {
  std::lock_guard<std::mutex> lock(g_table_lock);
  return AllocLocked();
}

int32_t Conn_AllocHeld(ConnRef *out) {
  std::lock_guard<std::mutex> lock(g_table_lock);
  if (g_shut) return err::kHandle;
  ConnRecord *rec = AllocLocked();
  if (!rec) return err::kTooMany;
  // Taken before the table lock goes: a free can never come first.
  Slot &s = g_slots[rec->slot];
  s.refs.fetch_add(1);
  *out = ConnRef(&s.refs, rec);
  return err::kOk;
}

void Conn_FreeHeld(ConnRef rec) {
  if (!rec) return;
  // The handle, not the record: once let go, the record may be freed by an
  // unload, and its memory given to another.
  const uint64_t token = Token(rec->handle);
  rec.Reset();  // an unload holding the table waits for this reference
  std::lock_guard<std::mutex> lock(g_table_lock);
  ReapLocked();
  Slot &s = g_slots[token & kSlotMask];
  if (s.token.load() == token) Retire(s);
}

void Conn_ShutTable(bool shut) {
  std::lock_guard<std::mutex> lock(g_table_lock);
  g_shut = shut;
}

ConnRef Conn_Use(ConnHandle h) {
  const uint64_t t = Token(h);
  if (!(t & kTokenTag)) return {};
  Slot &s = g_slots[t & kSlotMask];
  s.refs.fetch_add(1);
  if (s.token.load() != t) {
    Unref(s.refs);
    return {};
  }
  return ConnRef(&s.refs, s.rec.load());
}

bool Conn_IsOpen(const ConnRecord &rec) { return rec.open_marker.load() == CONN_OPEN_MAGIC; }

ConnRef Conn_UseOpen(ConnHandle h) {
  ConnRef r = Conn_Use(h);
  if (r && !Conn_IsOpen(*r)) r.Reset();
  return r;
}

bool Conn_IsValid(ConnHandle h) { return static_cast<bool>(Conn_UseOpen(h)); }

int32_t Conn_OpenSlot(ConnHandle h) {
  const uint64_t t = Token(h);
  if (!(t & kTokenTag)) return -1;
  const Slot &s = g_slots[t & kSlotMask];
  return s.token.load() == t && s.state.load() == SlotState::Open ? static_cast<int32_t>(t & kSlotMask) : -1;
}

void Conn_MarkSlot(ConnRecord *rec, SlotState state) { g_slots[rec->slot].state.store(state); }

int32_t Conn_Free(ConnRecord *rec) {
  if (!rec) return err::kOk;
  std::lock_guard<std::mutex> lock(g_table_lock);
  ReapLocked();
  Slot &s = g_slots[rec->slot];
  if (s.rec.load() != rec || s.state.load() == SlotState::Inherited) return err::kOk;
  Retire(s);
  return err::kOk;
}

int32_t Conn_FreeAll() {
  std::lock_guard<std::mutex> lock(g_table_lock);
  for (Slot &s : g_slots)
    if (s.rec.load() && s.state.load() != SlotState::Inherited) Retire(s, ConnRef::HeldHere(&s.refs));
  return err::kOk;
}

void Conn_AfterForkInChild() {
  RenewInForkChild(g_table_lock);
  g_shut = false;
  for (Slot &s : g_slots) {
    const uint32_t own = ConnRef::HeldHere(&s.refs);
    s.refs.store(own);
    ConnRecord *rec = s.rec.load();
    if (!rec || s.state.load() == SlotState::Inherited) continue;
    s.token.store(0);  // the parent's handles name nothing here
    rec->reap_pending.store(false);
    if (rec->transport && rec->transport->disown) rec->transport->disown(*rec);
    if (own) {
      // Still held by the call the fork was made in: it lets go when it
      // returns, and the slot is never used again.
      s.state.store(SlotState::Inherited);
      continue;
    }
    s.rec.store(nullptr);
    s.state.store(SlotState::Empty);
    rec->inherited_next = g_inherited;
    g_inherited = rec;
  }
}

void Conn_EnterReaderThread(const ConnRecord *rec) { t_reader = t_link_thread = rec; }
bool Conn_OnOwnLinkThread(const ConnRecord *rec) { return rec && t_link_thread == rec; }

void Conn_Reap() {
  // Never waits: the table's holder may be an unload waiting for this very
  // caller's reference (and every table operation reaps anyway).
  std::unique_lock<std::mutex> lock(g_table_lock, std::try_to_lock);
  if (lock) ReapLocked();
}
bool Conn_OnOwnReaderThread(const ConnRecord *rec) { return rec && t_reader == rec; }

SlotState Conn_SlotState(uint32_t slot) {
  return slot < CONN_TABLE_SIZE ? g_slots[slot].state.load() : SlotState::Empty;
}

uint32_t Conn_CountRecords() {
  uint32_t n = 0;
  for (const Slot &s : g_slots) n += s.state.load() != SlotState::Empty;
  return n;
}

}  // namespace quelvo
