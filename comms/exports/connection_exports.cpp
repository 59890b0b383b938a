// The open family, closing, and the auto-upload callback.
#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "base/errors.h"
#include "base/le_bytes.h"
#include "base/trace.h"
#include "core/command_text.h"
#include "core/cycle_upload.h"
#include "core/req_core.h"
#include "exports/connection_open.h"
#include "exports/export_prologue.h"
#include "link/conn_table.h"
#include "link/conn_transact.h"
#include "link/connect_text.h"
#include "quelvo.h"

namespace quelvo {
namespace {

constexpr uint32_t kComProbeMs = 300;
constexpr char kAutoUpOn[] = "IFAUTOUP_PORT=1";
constexpr char kAutoUpOff[] = "IFAUTOUP_PORT=0";

// The connect text to store, after the checks Conn_Open leaves to us: card
// texts are resolved against the cards present, local texts made canonical.
int32_t Prepare(int32_t kind, const char *connect, char *stored, size_t size) {
  if (kind == CONN_PCI) {
    CardTarget card;
    const int32_t rc = Conn_ParseCard(connect, &card);
    if (rc != err::kOk)
      return Trace_Fail(rc, "card", connect, "%s",
                        rc == err::kCardNumber ? "no such card" : "not PCI or PCIE and a number");
  }
  if (kind == CONN_LOCAL) {
    int16_t index = 0;
    Conn_ParseLocal(connect, &index, stored, static_cast<uint32_t>(size));
    return err::kOk;
  }
  std::snprintf(stored, size, "%s", connect);
  return err::kOk;
}

int32_t RunOpenSequence(ConnRecord &rec) {
  uint8_t spec[kReqSysSpecSize];
  const int32_t rc = Req_GetSysSpecification(rec, spec);
  if (rc != err::kOk) return rc;
  rec.axis_count = static_cast<int16_t>(GetLe16(spec + 4));
  CycleUp_Disable(rec, kCycleAll);  // a controller without cyclic upload refuses; that is fine
  uint8_t ext[kReqExtSpecSize];
  Req_QueryExtSpec(rec, ext);  // asked for its side effect on the controller; not kept
  return err::kOk;
}

}  // namespace

int32_t Open_Link(int32_t kind, const char *connect, uint32_t timeout_ms, QMC_HANDLE *out) {
  if (const int32_t rc = Lib_Status()) return rc;
  if (!connect || !out) return err::kArgument;
  char stored[sizeof(quelvo::ConnRecord::connect_string)];
  int32_t rc = Prepare(kind, connect, stored, sizeof stored);
  if (rc != err::kOk) return rc;
  // Held as any call holds its link: an unload meanwhile ends the open
  // instead of freeing the record under it, and a close leaves it ours.
  ConnRef rec;
  rc = Conn_AllocHeld(&rec);
  if (rc == err::kTooMany) return Trace_Fail(rc, "open", connect, "the connection table is full");
  if (rc != err::kOk) return Trace_Fail(rc, "open", connect, "the library unloads");
  rc = Conn_Open(kind, stored, rec.get(), timeout_ms);
  if (rc != err::kOk) {
    Conn_FreeHeld(std::move(rec));
    return rc;
  }
  rc = RunOpenSequence(*rec);
  if (rc == err::kOk && Conn_CallsEnded(*rec))
    rc = Trace_Fail(err::kHandle, "open", connect, "ended before the link was up: the library unloads");
  if (rc != err::kOk) {
    Conn_Close(rec.get());
    return rc;
  }
  *out = Conn_HandleOf(rec.get());
  return err::kOk;
}

}  // namespace quelvo

using namespace quelvo;

extern "C" QMC_API int32_t QMC_Open(int32_t kind, const char *connect, QMC_HANDLE *handle) {
  return Unlinked([&] { return Open_Link(kind, connect, kConnDefaultTimeoutMs, handle); });
}

extern "C" QMC_API int32_t QMC_FastOpen(int32_t kind, const char *connect, int32_t timeout_ms, QMC_HANDLE *handle) {
  return Unlinked([&] {
    if (timeout_ms < 0) return err::kArgument;
    return Open_Link(kind, connect, static_cast<uint32_t>(timeout_ms), handle);
  });
}

namespace {

void ComText(int32_t port, char (&text)[32]) { std::snprintf(text, sizeof text, "%s%4d", "COM", port); }

}  // namespace

extern "C" QMC_API int32_t QMC_OpenCom(int32_t port, QMC_HANDLE *handle) {
  char text[32];
  ComText(port, text);
  return QMC_Open(CONN_COM, text, handle);
}

extern "C" QMC_API int32_t QMC_PeakCom(int32_t port, int32_t timeout_ms, QMC_HANDLE *handle) {
  char text[32];
  ComText(port, text);
  return QMC_FastOpen(CONN_COM, text, timeout_ms, handle);
}

extern "C" QMC_API int32_t QMC_SearchAndOpenCom(uint32_t first, uint32_t last, uint32_t *found_port,
                                                int32_t reserved, QMC_HANDLE *handle) {
  return Unlinked([&] {
    if (!found_port || !handle) return err::kArgument;
    // Ports beyond 1024 never open; stopping there also keeps the loop finite.
    for (uint32_t port = first; port <= last && port <= 1024; ++port) {
      if (QMC_PeakCom(static_cast<int32_t>(port), kComProbeMs, handle) == err::kOk) {
        *found_port = port;
        return err::kOk;
      }
    }
    return Trace_Fail(err::kCom, "serial search", nullptr, "no controller answered from COM%u to COM%u", first, last);
  });
}

extern "C" QMC_API int32_t QMC_OpenEth(const char *connect, QMC_HANDLE *handle) {
  return QMC_Open(CONN_ETH, connect, handle);
}

extern "C" QMC_API int32_t QMC_OpenEth2(uint32_t address, QMC_HANDLE *handle) {
  in_addr a{};
  a.s_addr = address;
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return QMC_OpenEth(text, handle);
}

extern "C" QMC_API int32_t QMC_OpenPci(int32_t card, QMC_HANDLE *handle) {
  return Unlinked([&] {
    if (card < 0 || card > 0x7FFF) return err::kArgument;
    char text[32];
    std::snprintf(text, sizeof text, "PCI%d", card + 1);
    return QMC_Open(CONN_PCI, text, handle);
  });
}

extern "C" QMC_API int32_t QMC_GetMaxPciCards(void) {
  return UnlinkedValue(0, [] { return Conn_CountPciCards() + Conn_CountPcieCards(); });
}

extern "C" QMC_API int32_t QMC_GetMaxLocalRTes(void) {
  return UnlinkedValue(0, [] { return Conn_CountLocalDevices(); });
}

extern "C" QMC_API int32_t QMC_Close(QMC_HANDLE handle) {
  return OnOpenLink(handle, [](ConnRecord &rec) {
    // Either would wait for itself: the command lock's holder, or a callback
    // on the reader thread that the close has to join.
    if (Conn_HoldsCommandLock(rec) || Conn_OnOwnReaderThread(&rec)) return err::kReentered;
    if (rec.autoup_callback.load()) {
      // Bounded by the reply time-out; the close goes on regardless. Not
      // sent behind callers the close is about to turn away: it would wait
      // for each of them in turn.
      if (Conn_LinkIdle(rec)) CmdText_Direct(rec, kAutoUpOff, nullptr, 0);
      rec.autoup_callback.store(nullptr);
    }
    Conn_Close(&rec);
    return err::kOk;
  });
}

extern "C" QMC_API int32_t QMC_SetAutoUpCallBack(QMC_HANDLE handle, QMC_AutoUpCallBack callback) {
  return OnOpenLink(handle, [&](ConnRecord &rec) {
    const int32_t rc = CmdText_Direct(rec, callback ? kAutoUpOn : kAutoUpOff, nullptr, 0);
    if (rc == err::kOk) rec.autoup_callback.store(callback);
    return rc;
  });
}
