// Callback channels and direct device calls of a local link.
#include "core/callbacks.h"
#include "exports/export_prologue.h"
#include "link/local_transport.h"

using namespace quelvo;

namespace {

// For the value results: what a call on any other link gives.
template <typename T, typename Fn>
T OnLocalValue(QMC_HANDLE handle, T none, Fn &&fn) noexcept {
  // Both fallback values given to OnOpenLinkValue are `none`, so a failed handle check and a link
  // without shared memory both return `none`, and the caller cannot tell these apart from a call
  // that found nothing.
  return OnOpenLinkValue<T>(handle, none, none,
                            [&](ConnRecord &rec) { return Local_HasSharedMemory(rec) ? fn(rec) : none; });
}

// Asks the local transport for four words for `code_selector`. Word 0 is an offset turned into a
// pointer to a block of QMC_LOCAL_BLOCK_SIZE bytes in shared memory, and words 1 to 3 go to the
// optional outputs. Any failure returns nullptr.
void *SharedBlock(QMC_HANDLE handle, uint32_t code_selector, bool latch, uint32_t *v1, uint32_t *v2,
                  uint32_t *v3) {
  return OnLocalValue<void *>(handle, nullptr, [&](ConnRecord &rec) -> void * {
    uint32_t words[4];
    // `latch` picks the table: the latch query for QMC_Local_GetQvLatchInfo, and the HMI query for
    // QMC_Local_GetHmiInfo.
    const int32_t rc = latch ? Local_GetLatchInfo(rec, code_selector, words) : Local_GetHmiInfo(rec, code_selector, words);
    if (rc != err::kOk) return nullptr;
    // The outputs are written only after both the query and the mapping succeed, so on any failure
    // the caller's three values stay as they were.
    void *at = Local_SharedAt(rec, words[0], QMC_LOCAL_BLOCK_SIZE);
    if (!at) return nullptr;
    if (v1) *v1 = words[1];
    if (v2) *v2 = words[2];
    if (v3) *v3 = words[3];
    return at;
  });
}

}  // namespace

// There is no shared-memory check here, unlike the value calls. Any open link reaches Cb_Setup,
// and its result is returned unchanged.
extern "C" QMC_API int32_t QMC_CallBack_Setup(QMC_HANDLE handle, int32_t channels) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Cb_Setup(rec, channels); });
}

extern "C" QMC_API int32_t QMC_CallBack_AddCmd(QMC_HANDLE handle, const char *name, int16_t first, int16_t second,
                                               int16_t third) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Cb_AddCommand(rec, name, first, second, third); });
}

extern "C" QMC_API int32_t QMC_CallBack_InitDown(QMC_HANDLE handle) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Cb_InitDown(rec); });
}

// Returns 0 for a bad handle or a non-local link, which looks the same as a local link reporting
// zero channels.
extern "C" QMC_API int32_t QMC_CallBack_GetChannels(QMC_HANDLE handle) {
  return OnLocalValue<int32_t>(handle, 0, [](ConnRecord &rec) { return Local_CallbackCount(rec); });
}

extern "C" QMC_API int32_t QMC_CallBack_Close(QMC_HANDLE handle) {
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Cb_Close(rec); });
}

// The send and receive exports differ only in the last flag given to Local_Mailbox: false here,
// true in QMC_CallBack_GetPtrRecv.
extern "C" QMC_API QMC_CallbackMailbox *QMC_CallBack_GetPtrSend(QMC_HANDLE handle, int32_t channel) {
  return OnLocalValue<QMC_CallbackMailbox *>(handle, nullptr, [&](ConnRecord &rec) {
    return reinterpret_cast<QMC_CallbackMailbox *>(Local_Mailbox(rec, channel, false));
  });
}

extern "C" QMC_API QMC_CallbackMailbox *QMC_CallBack_GetPtrRecv(QMC_HANDLE handle, int32_t channel) {
  return OnLocalValue<QMC_CallbackMailbox *>(handle, nullptr, [&](ConnRecord &rec) {
    return reinterpret_cast<QMC_CallbackMailbox *>(Local_Mailbox(rec, channel, true));
  });
}

// Returns 1 only when Local_MailboxFull is true. A bad handle or a non-local link also gives 0,
// the same as a channel that is not full.
extern "C" QMC_API int32_t QMC_Callback_CheckBuff(QMC_HANDLE handle, int32_t channel) {
  return OnLocalValue<int32_t>(handle, 0, [&](ConnRecord &rec) { return Local_MailboxFull(rec, channel) ? 1 : 0; });
}

extern "C" QMC_API int32_t QMC_Callback_WriteAck(QMC_HANDLE handle, int32_t channel, int32_t value,
                                                 const char *answer) {
  // This export returns a status, so a non-local link is reported as err::kNeedLocalLink rather
  // than folded into a zero result.
  return OnOpenLink(handle, [&](ConnRecord &rec) {
    return Local_HasSharedMemory(rec) ? Local_WriteAck(rec, channel, value, answer) : err::kNeedLocalLink;
  });
}

extern "C" QMC_API int32_t QMC_Callback_CheckandWaitBuff(QMC_HANDLE handle, int32_t channel, int32_t timeout_ms) {
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    if (!Local_HasSharedMemory(rec)) return err::kNeedLocalLink;
    // The time-out is rejected before the unsigned cast. Without this, -1 would become 4294967295
    // ms, a wait of about 49.7 days.
    if (timeout_ms < 0) return err::kArgument;
    return Local_WaitChannel(rec, channel, static_cast<uint32_t>(timeout_ms));
  });
}

extern "C" QMC_API void *QMC_Local_GetHmiInfo(QMC_HANDLE handle, uint32_t selector, uint32_t *value1,
                                              uint32_t *value2, uint32_t *value3) {
  return SharedBlock(handle, selector, false, value1, value2, value3);
}

// Unlike the other local calls, this one has no shared-memory check here; the record goes straight
// to Local_GetHmiKeys. The two outputs are written only when that call returns err::kOk.
extern "C" QMC_API int32_t QMC_Local_GetHmiKeyState(QMC_HANDLE handle, uint32_t first, uint32_t second,
                                                    uint32_t *out1, uint32_t *out2) {
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    uint32_t words[2];
    const int32_t rc = Local_GetHmiKeys(rec, first, second, words);
    if (rc != err::kOk) return rc;
    if (out1) *out1 = words[0];
    if (out2) *out2 = words[1];
    return err::kOk;
  });
}

// The same routine under its second name.
extern "C" QMC_API int32_t QMC_Local_GetHmiVKeyState(QMC_HANDLE handle, uint32_t first, uint32_t second,
                                                     uint32_t *out1, uint32_t *out2) {
  return QMC_Local_GetHmiKeyState(handle, first, second, out1, out2);
}

extern "C" QMC_API int32_t QMC_Local_GetRegister(QMC_HANDLE handle, const char *area, uint16_t width,
                                                 uint32_t first, uint32_t count, void *data) {
  // The area name, width, start, count and buffer are passed through unchecked; Local_ReadArea's
  // result is returned as is.
  return OnOpenLink(handle, [&](ConnRecord &rec) { return Local_ReadArea(rec, area, width, first, count, data); });
}

extern "C" QMC_API int32_t QMC_Local_DirectCommand(QMC_HANDLE handle, const char *command, char *reply) {
  // The link kind is checked before the arguments, so a non-local link reports err::kNeedLocalLink
  // even when `command` or `reply` is null.
  return OnOpenLink(handle, [&](ConnRecord &rec) -> int32_t {
    if (!Local_HasSharedMemory(rec)) return err::kNeedLocalLink;
    if (!command || !reply) return err::kArgument;
    return Local_DirectCommand(rec, command, reply);
  });
}

extern "C" QMC_API void *QMC_Local_GetQvLatchInfo(QMC_HANDLE handle, uint32_t latch, uint32_t *value1,
                                                  uint32_t *value2, uint32_t *value3) {
  // The same path as QMC_Local_GetHmiInfo, but the latch number is looked up in the latch table.
  return SharedBlock(handle, latch, true, value1, value2, value3);
}

// The device offers no way to write latch data.
extern "C" QMC_API int32_t QMC_Local_SetQvLatchInfo(QMC_HANDLE handle, uint32_t, uint32_t) {
  // Both numeric arguments are ignored. A local link always gets err::kDeviceCall, any other open
  // link gets err::kNeedLocalLink.
  return OnOpenLink(handle, [](ConnRecord &rec) {
    return Local_HasSharedMemory(rec) ? err::kDeviceCall : err::kNeedLocalLink;
  });
}

extern "C" QMC_API int32_t QMC_Local_SetQvLatchWrProtect(QMC_HANDLE handle, uint32_t, uint32_t) {
  // Behaves exactly like QMC_Local_SetQvLatchInfo: the arguments are unused and the result depends
  // only on whether the link has shared memory.
  return OnOpenLink(handle, [](ConnRecord &rec) {
    return Local_HasSharedMemory(rec) ? err::kDeviceCall : err::kNeedLocalLink;
  });
}
