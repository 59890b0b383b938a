// The connection table: 1024 slots, allocation with reclaim and eviction of
// closed records, handle checks, opening, closing and freeing.
//
// A handle is an opaque token naming a slot and the generation of the record
// in it; it is never the record's address. Code that gets a handle from a
// caller turns it into a record only through Conn_Use / Conn_UseOpen, whose
// ConnRef keeps the record alive until it goes out of scope: a close, a
// reclaim or an eviction on another thread can then never free it under the
// caller's feet, and a stale handle is refused without touching any record.
//
// In a child made by fork the parent's records are not the child's: at the
// fork (Conn_AfterForkInChild) their handles stop naming them and the
// child's copies of their descriptors are closed, and they are never freed
// there (their locks and threads are the parent's).
#pragma once
#include <cstdint>

#include "link/conn_record.h"

namespace quelvo {

// A reference lives on the stack of the thread that took it, and a thread's
// references are chained, innermost first: an unload or a fork tells the
// references of the thread it runs on from those of others.
class ConnRef {
 public:
  ConnRef() = default;
  // Takes over a reference already counted in `refs`.
  ConnRef(std::atomic<uint32_t> *refs, ConnRecord *rec);
  ConnRef(ConnRef &&o) noexcept { Take(o); }
  ConnRef &operator=(ConnRef &&o) noexcept;
  ConnRef(const ConnRef &) = delete;
  ConnRef &operator=(const ConnRef &) = delete;
  ~ConnRef() { Reset(); }
  void Reset();
  explicit operator bool() const { return rec_ != nullptr; }
  ConnRecord *get() const { return rec_; }
  ConnRecord *operator->() const { return rec_; }
  ConnRecord &operator*() const { return *rec_; }
  // The references the calling thread holds in `refs`.
  static uint32_t HeldHere(const std::atomic<uint32_t> *refs);

 private:
  void Take(ConnRef &o);  // o's reference and o's place in the chain
  static ConnRef **LinkTo(const ConnRef *ref);

  std::atomic<uint32_t> *refs_ = nullptr;
  ConnRecord *rec_ = nullptr;
  ConnRef *outer_ = nullptr;  // the thread's reference taken before this one
};

// Lifecycle.
int32_t Conn_InitTable();
ConnRecord *Conn_Alloc();
// As Conn_Alloc, for an open: the record comes referenced, so that an
// unload ending every call meanwhile waits for the open to let go instead
// of freeing the record under it. 0, 20005 when no slot can be had, 20009
// while the table is shut.
int32_t Conn_AllocHeld(ConnRef *out);
// Lets go of a record whose open failed, then frees it, unless another
// free (an unload's) took it meanwhile.
void Conn_FreeHeld(ConnRef rec);
// An unload under way: no record is allocated while the table is shut.
void Conn_ShutTable(bool shut);
// `reply_timeout_ms` is the link's time-out from the start (it also bounds
// the transport's connect).
int32_t Conn_Open(int32_t kind, const char *connect, ConnRecord *rec,
                  uint32_t reply_timeout_ms = kConnDefaultTimeoutMs);
int32_t Conn_Close(ConnRecord *rec);
// Ends every call on the record at once (its waits, the callers queued for
// its locks, which it refuses from then on, and an open under way);
// harmless to repeat.
void Conn_EndCalls(ConnRecord *rec);
inline bool Conn_CallsEnded(const ConnRecord &rec) { return rec.calls_ended.load(); }
// A transport's open installs its state through this as soon as the state
// holds what its stop must reach, and before it waits on anything: false
// when the record's calls were ended meanwhile, and the open must fail at
// once. The state is the record's either way.
bool Conn_InstallState(ConnRecord &rec, LinkState *state);
void Conn_Destroy(ConnRecord *rec);
int32_t Conn_Free(ConnRecord *rec);
// Frees every record; the references the calling thread holds itself are
// not waited for (an unload on a thread inside a call: exit from a
// callback, whose call never returns).
int32_t Conn_FreeAll();
// In a child after fork, where only the forking thread runs: the parent's
// records are set aside (their transports let go of this process's
// descriptors), the references and the table lock the parent's other
// threads held are dropped. Nothing but the forking thread may run.
void Conn_AfterForkInChild();

// Handles.
bool Conn_IsValid(ConnHandle h);
ConnRef Conn_Use(ConnHandle h);      // any record the table still holds, open or closed
ConnRef Conn_UseOpen(ConnHandle h);  // only an open link
inline ConnHandle Conn_HandleOf(const ConnRecord *rec) { return rec ? rec->handle : nullptr; }
bool Conn_IsOpen(const ConnRecord &rec);
// The slot of the open link the handle names, or -1; a look that takes no
// reference (it writes nothing), so the link may close right after. For
// state kept per slot beyond any one record, which names its owner.
int32_t Conn_OpenSlot(ConnHandle h);
// A close has begun (the link lock is shut): a wait under way ends at once,
// and an exchange it cut short gives the closed link's 20009.
inline bool Conn_IsClosing(const ConnRecord &rec) { return rec.link_lock.IsShut(); }
// No exchange under way and none waiting for the link (a glance).
inline bool Conn_LinkIdle(const ConnRecord &rec) { return !rec.link_lock.Busy(); }

// Transports, by kind; tests may install their own (nullptr = not built).
const LinkTransport *Conn_TransportFor(int32_t kind);
const LinkTransport *Conn_SetTransport(int32_t kind, const LinkTransport *transport);

// Reader threads mark themselves, so a callback that calls back into its own
// link gets an error instead of waiting for itself.
void Conn_EnterReaderThread(const ConnRecord *rec);
bool Conn_OnOwnReaderThread(const ConnRecord *rec);
// Reader threads are threads of their link (Conn_OnOwnLinkThread): a close
// from there (the keep-alive's, on a broken link) never waits for a lock its
// joiner may hold and never joins itself; the thread is joined by the next
// table operation instead.
bool Conn_OnOwnLinkThread(const ConnRecord *rec);
// Joins the threads that closed their own link, unless another table
// operation is running (opens, frees and closes reap as well).
void Conn_Reap();

// Test seam: called at the two points of a close whose order decides
// whether a link thread closing its own link could wait for its joiner.
enum class CloseStep : uint8_t {
  kOwnThreadCloses,  // a thread of the link itself starts closing it
  kReleasing,        // another closer holds the teardown and is about to join the link's threads
};
using CloseSeam = void (*)(const ConnRecord &rec, CloseStep step);
void Conn_SetCloseSeam(CloseSeam seam);

// Slot bookkeeping (Conn_Open / Conn_Close) and inspection for tests.
void Conn_MarkSlot(ConnRecord *rec, SlotState state);
SlotState Conn_SlotState(uint32_t slot);
uint32_t Conn_CountRecords();

}  // namespace quelvo
