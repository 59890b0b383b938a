// The one way into the library from a QMC_ export. Every export begins with
// the start-up status (a failed start-up is returned by every export), then,
// when it takes a handle, turns the handle into its record once and keeps the
// record pinned (ConnRef) until it returns; everything below the exports takes
// that record, never the token. An allocation failure below becomes 20006:
// nothing is thrown across the C boundary.
//
// An export with a handle:
//
//   extern "C" QMC_API int32_t QMC_GetState(QMC_HANDLE handle, uint8_t *state) {
//     return OnOpenLink(handle, [&](ConnRecord &rec) { return Req_GetByte(rec, kReqState, state); });
//   }
//
// One without:
//
//   extern "C" QMC_API int32_t QMC_SetComDefaultID(int32_t unit) {
//     return Unlinked([&] { Serial_SetDefaultUnit(static_cast<uint8_t>(unit)); return err::kOk; });
//   }
//
// Exports that return a value rather than a code name what they give when the
// start-up failed or the handle is not open (UnlinkedValue, OnOpenLinkValue):
//
//   extern "C" QMC_API uint8_t QMC_GetAxises(QMC_HANDLE handle) {
//     return OnOpenLinkValue<uint8_t>(handle, 0, 0, [](ConnRecord &rec) { return rec.axis_count; });
//   }
//
// A lambda with several returns names its type: [&](ConnRecord &rec) -> int32_t.
#pragma once
#include <cstdint>
#include <new>

#include "base/errors.h"
#include "base/trace.h"
#include "exports/lib_init.h"
#include "link/conn_table.h"
#include "quelvo.h"

namespace quelvo {

// Start-up status, then `fn()`.
template <typename Fn>
int32_t Unlinked(Fn &&fn) noexcept {
  if (const int32_t rc = Lib_Status()) return rc;
  try {
    return fn();
  } catch (const std::bad_alloc &) {
    return Trace_Fail(err::kOs, "new", nullptr, "out of memory");
  }
}

// Start-up status, then `fn(rec)` on the open link the handle names (20009
// when it names none).
template <typename Fn>
int32_t OnOpenLink(QMC_HANDLE handle, Fn &&fn) noexcept {
  return Unlinked([&]() -> int32_t {
    ConnRef r = Conn_UseOpen(handle);
    return r ? fn(*r) : err::kHandle;
  });
}

// As OnOpenLink, for the record of a link that may have closed meanwhile
// (the command lock outlives the link).
template <typename Fn>
int32_t OnAnyLink(QMC_HANDLE handle, Fn &&fn) noexcept {
  return Unlinked([&]() -> int32_t {
    ConnRef r = Conn_Use(handle);
    return r ? fn(*r) : err::kHandle;
  });
}

// For exports without a handle whose result is a value (a count): `failed`
// after a failed start-up or an allocation failure.
template <typename T, typename Fn>
T UnlinkedValue(T failed, Fn &&fn) noexcept {
  if (Lib_Status() != 0) return failed;
  try {
    return fn();
  } catch (const std::bad_alloc &) {
    return failed;
  }
}

// For exports with a handle whose result is a value: `failed` after a failed
// start-up or an allocation failure, `not_open` for a handle that names no
// open link.
template <typename T, typename Fn>
T OnOpenLinkValue(QMC_HANDLE handle, T failed, T not_open, Fn &&fn) noexcept {
  if (Lib_Status() != 0) return failed;
  try {
    ConnRef r = Conn_UseOpen(handle);
    return r ? fn(*r) : not_open;
  } catch (const std::bad_alloc &) {
    return failed;
  }
}

}  // namespace quelvo
