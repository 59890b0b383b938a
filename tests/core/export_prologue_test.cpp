// Every export that takes a handle, run through the ways its prologue must
// refuse the call: the library's start-up failed, or the handle is stale
// (its record freed), foreign (never issued by the library) or names a
// closed link. The table must name every such export quelvo.h declares.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "controller.h"
#include "link/conn_table.h"
#include "quelvo.h"
#include "tcp_server.h"

namespace {

using quelvo::err::kBadHexKey;
using quelvo::err::kHandle;

// The exports of the linked static library, or those of a shared library
// loaded on its own.
struct Api {
  // Handle from dlopen, or null to call the exports linked into this test; Api{} is the null form
  // the in-process tests use.
  void *lib = nullptr;
  template <typename F>
  F Get(const char *name, F linked) const {
    // With no library loaded, the statically linked function is returned as is; with one, dlsym
    // looks the same name up in that library and the result is cast to the caller's function
    // pointer type.
    return lib ? reinterpret_cast<F>(dlsym(lib, name)) : linked;
  }
};
// #fn is the symbol name handed to dlsym, and &fn is both the linked fallback and, by template
// deduction, the pointer type; the macro needs a variable named api in scope, which every row's
// lambda takes as its first parameter.
#define CALL(fn, ...) api.Get(#fn, &fn)(__VA_ARGS__)

// Results as numbers: codes, counts, values (a text: 1 when there is one).
using Call = std::function<int64_t(const Api &api, QMC_HANDLE h)>;

// One export under test: its declared name, one call with fixed arguments, and the result wanted
// in each of the three refusal cases that Case selects.
struct Row {
  const char *name;
  Call call;
  // e.g. Code rows want kBadHexKey here whatever handle is passed, since a failed start-up is
  // answered before the handle is looked at.
  int64_t startup_failed;  // what a failed start-up gives
  int64_t bad;             // ... a stale or foreign handle
  // Differs from bad only for QMC_Signal_BasicP and QMC_Signal_BasicV, whose rows want 0 for a
  // closed link.
  int64_t closed;          // ... the handle of a closed link
};

// Status-code exports: a failed start-up gives kBadHexKey, and a stale, foreign or closed handle
// gives kHandle.
Row Code(const char *name, Call call) { return {name, std::move(call), kBadHexKey, kHandle, kHandle}; }
// Count exports: a failed start-up gives 0, not a code, while any unusable handle still gives
// kHandle.
Row Count(const char *name, Call call) { return {name, std::move(call), 0, kHandle, kHandle}; }
// Exports that return a value, not a code, answer every refusal with one neutral value, e.g. 0xFF
// for QMC_GetConnectType, and 0 for the text and pointer getters, whose rows reduce the result to
// 1 when it is non-null.
Row Value(const char *name, Call call, int64_t neutral) { return {name, std::move(call), neutral, neutral, neutral}; }
// A code the export gives without looking at the handle, after a successful start-up.
Row Fixed(const char *name, Call call, int64_t result) { return {name, std::move(call), kBadHexKey, result, result}; }

// Where the rows' exports write their outputs; a refused call writes none.
struct Outputs {
  // Sizes cover the largest length any row passes, e.g. 64 for the archive rows' bytes and sizeof
  // text for the text rows.
  uint8_t bytes[64];
  char text[64];
  int32_t i32[4];
  uint32_t u32;
  uint16_t u16[4];
  float f32[4];
  double f64;
  // big and big_bytes are sized to the header's output maximum for the rows that pass a buffer
  // with no length, such as QMC_FindFirst3File and QMC_ReadCmdBinPrefix.
  char big[QMC_TEXT_OUT_MAX];
  uint8_t big_bytes[QMC_TEXT_OUT_MAX];
  int16_t type;
  char name[QMC_TEXT_OUT_MAX];
  // card, info and table receive the struct outputs of QMC_EnumChildCard, QMC_ELcdOpen and
  // QMC_ELcdDataCheck.
  QMC_ChildCard card;
  QMC_ELcdOpenInfo info;
  QMC_ELcdRegionTable table;
};
// Global, so the captureless lambdas in Table can name it and Mismatches can inspect it after each
// call; every row refills it first, so what one test leaves in it does not carry into the next
// check.
Outputs g_out;
// Every byte of g_out holds this before each call; any other byte afterwards counts as a written
// output.
constexpr uint8_t kGuard = 0xA5;
// memset covers padding too, so the scan below can compare every byte of the struct.
void FillOutputs() { std::memset(&g_out, kGuard, sizeof g_out); }
// Returns false at the first byte that is no longer the guard; a call that writes nothing leaves
// all sizeof g_out bytes equal to it.
bool OutputsUntouched() {
  const auto *p = reinterpret_cast<const uint8_t *>(&g_out);
  for (size_t i = 0; i < sizeof g_out; ++i)
    if (p[i] != kGuard) return false;
  return true;
}

// Built afresh on each call, in the order rows are reported. The lambdas capture nothing: the
// references below name fields of the global g_out and the two arrays are static, so a row can
// pass them without a capture.
std::vector<Row> Table() {
  auto &bytes = g_out.bytes;
  auto &text = g_out.text;
  auto &i32 = g_out.i32;
  auto &u32 = g_out.u32;
  auto &u16 = g_out.u16;
  auto &f32 = g_out.f32;
  auto &f64 = g_out.f64;
  auto &big = g_out.big;
  auto &big_bytes = g_out.big_bytes;
  // Static so captureless lambdas can refer to it, and const because most image rows only read it;
  // the CheckAndGetAll rows get a copy instead.
  static const QMC_ELcdImage kImage{16, 800, 1, {{0, 0, 1, 1}}};
  // Input to QMC_3FileRamDownPart_Bin; it lives outside g_out, so it is not part of the guard
  // check.
  static const uint32_t offsets[2] = {0, 4};
  return {
      Code("QMC_Close", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Close, h); }),
      Code("QMC_SetTimeOut", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_SetTimeOut, h, 100); }),
      Code("QMC_GetTimeOut", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetTimeOut, h, i32); }),
      Code("QMC_SetTimeOutAutoClose", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_SetTimeOutAutoClose, h, 1); }),
      Code("QMC_GetTimeOutAutoClose", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetTimeOutAutoClose, h, i32); }),
      Code("QMC_SetComCurID", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_SetComCurID, h, 3); }),
      Code("QMC_GetSysSpecification", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetSysSpecification, h, bytes); }),
      Code("QMC_GetState", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetState, h, bytes); }),
      Code("QMC_GetStopPauseTaskid", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetStopPauseTaskid, h, bytes); }),
      Value("QMC_GetAxises", [](const Api &api, QMC_HANDLE h) { return int64_t{CALL(QMC_GetAxises, h)}; }, 0),
      Value("QMC_GetConnectType", [](const Api &api, QMC_HANDLE h) { return int64_t{CALL(QMC_GetConnectType, h)}; }, 0xFF),
      Value("QMC_GetConnectString", [](const Api &api, QMC_HANDLE h) -> int64_t { return CALL(QMC_GetConnectString, h) != nullptr; }, 0),
      Value("QMC_GetProgress", [](const Api &api, QMC_HANDLE h) -> int64_t { return CALL(QMC_GetProgress, h) != 0.0f; }, 0),
      Code("QMC_SetAutoUpCallBack", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_SetAutoUpCallBack, h, nullptr); }),
      // The command lock is the record's: P and V still work once the link closed.
      {"QMC_Signal_BasicP", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Signal_BasicP, h); }, kBadHexKey, kHandle, 0},
      {"QMC_Signal_BasicV", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Signal_BasicV, h); }, kBadHexKey, kHandle, 0},
      Code("QMC_Execute", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Execute, h, "?1", 100, text, sizeof text); }),
      Code("QMC_ExecuteNoAck", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ExecuteNoAck, h, "?1", 100); }),
      Code("QMC_ExecuteWaitDown", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ExecuteWaitDown, h, 100); }),
      Code("QMC_ExecuteGetReceive", [](const Api &api, QMC_HANDLE h) {
        return CALL(QMC_ExecuteGetReceive, h, text, sizeof text, &u32, bytes);
      }),
      Count("QMC_ExecuteGetRemainBuffSpace", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ExecuteGetRemainBuffSpace, h); }),
      Code("QMC_DirectCommand", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_DirectCommand, h, "?1", text, sizeof text); }),
      Code("QMC_RegisterRead", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_RegisterRead, h, "D", 16, 0, 1, u16); }),
      Code("QMC_RegisterWrite", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_RegisterWrite, h, "D", 16, 0, 1, u16); }),
      Code("QMC_Modbus_Set0x", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Modbus_Set0x, h, 0, 1, bytes); }),
      Code("QMC_Modbus_Get0x", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Modbus_Get0x, h, 0, 1, bytes); }),
      Code("QMC_Modbus_Get4x", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Modbus_Get4x, h, 0, 1, u16); }),
      Code("QMC_Modbus_Set4x", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Modbus_Set4x, h, 0, 1, u16); }),
      Code("QMC_Modbus_GetLong", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Modbus_GetLong, h, 0, 1, i32); }),
      Code("QMC_Modbus_GetIEEE", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Modbus_GetIEEE, h, 0, 1, f32); }),
      Code("QMC_Modbus_SetLong", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Modbus_SetLong, h, 0, 1, i32); }),
      Code("QMC_Modbus_SetIEEE", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Modbus_SetIEEE, h, 0, 1, f32); }),
      Code("QMC_CycleUpEnable", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CycleUpEnable, h, 1, 0, "VR(0)"); }),
      Code("QMC_CycleUpDisable", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CycleUpDisable, h, 1); }),
      Count("QMC_CycleUpGetRecvTimes", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CycleUpGetRecvTimes, h, 1); }),
      Code("QMC_CycleUpForceOnce", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CycleUpForceOnce, h, 1); }),
      Code("QMC_CycleUpReadBuff", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CycleUpReadBuff, h, 1, "VR", 0, &f64); }),
      Code("QMC_CycleUpReadBuffInt", [](const Api &api, QMC_HANDLE h) {
        return CALL(QMC_CycleUpReadBuffInt, h, 1, "VR", 0, i32);
      }),
      // Identity, I/O and axis state.
      Code("QMC_GetCurIpAddr", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetCurIpAddr, h, text); }),
      Code("QMC_GetClientId", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetClientId, h, i32); }),
      Code("QMC_GetSoftId", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetSoftId, h, i32); }),
      Code("QMC_GetHardId", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetHardId, h, i32); }),
      Code("QMC_GetSoftVersion", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetSoftVersion, h, i32, text, i32 + 1); }),
      Code("QMC_GetError", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetError, h, i32); }),
      Code("QMC_GetAxisFeatures", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetAxisFeatures, h, 0, i32); }),
      Code("QMC_GetChipId", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetChipId, h, i32); }),
      Code("QMC_SetAxisEnable", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_SetAxisEnable, h, 0, 1); }),
      Code("QMC_SetOutput", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_SetOutput, h, 0, 1); }),
      Code("QMC_GetIn", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetIn, h, 0, bytes); }),
      Code("QMC_GetOutput", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetOutput, h, 0, bytes); }),
      Code("QMC_SetOutAll", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_SetOutAll, h, 0, 7, 1u); }),
      Code("QMC_GetInAll", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetInAll, h, 0, 7, i32); }),
      Code("QMC_GetOutAll", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetOutAll, h, 0, 7, i32); }),
      Code("QMC_SetDaOut", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_SetDaOut, h, 0, 1.0f); }),
      Code("QMC_GetDaOut", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetDaOut, h, 0, f32); }),
      Code("QMC_GetAIn", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetAIn, h, 0, f32); }),
      Code("QMC_GetAxisStates", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetAxisStates, h, 0, bytes); }),
      Code("QMC_TestSoftware", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_TestSoftware, h, 0, nullptr); }),
      // Run control and debugging; the fixed results answer whatever the handle,
      // once the library has started.
      Code("QMC_Resume", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Resume, h); }),
      Code("QMC_Pause", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Pause, h); }),
      Code("QMC_Stop", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Stop, h); }),
      Code("QMC_StepRun", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_StepRun, h, 0, 0, 0, 0, 0); }),
      Code("QMC_CancelOnline", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CancelOnline, h); }),
      Code("QMC_GetTaskState", [](const Api &api, QMC_HANDLE h) {
        // bytes and bytes + 1 are two one-byte outputs inside g_out, so a write to either fails
        // the guard check.
        return CALL(QMC_GetTaskState, h, 0, bytes, bytes + 1, nullptr, i32, text);
      }),
      Code("QMC_GetFileState", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetFileState, h, 0, text); }),
      Code("QMC_GetTaskStackState", [](const Api &api, QMC_HANDLE h) {
        return CALL(QMC_GetTaskStackState, h, 0, 0, bytes, i32, text);
      }),
      Code("QMC_GetStringType", [](const Api &api, QMC_HANDLE h) {
        return CALL(QMC_GetStringType, h, 0, "X", &g_out.type, nullptr, nullptr);
      }),
      Code("QMC_EnumLocal", [](const Api &api, QMC_HANDLE h) {
        // Three int outputs at i32, i32 + 1 and i32 + 2 plus the name buffer, all inside g_out.
        return CALL(QMC_EnumLocal, h, 0, 0, 0, g_out.i32, g_out.i32 + 1, g_out.i32 + 2, g_out.name);
      }),
      Code("QMC_EnumChildCard", [](const Api &api, QMC_HANDLE h) {
        return CALL(QMC_EnumChildCard, h, 0, &g_out.card);
      }),
      Code("QMC_ReadMessage", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ReadMessage, h, text, sizeof text, &u32); }),
      Code("QMC_CheckProgramSyntax", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CheckProgramSyntax, h, "", text, 4); }),
      Fixed("QMC_EnumSub", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_EnumSub, h, "", nullptr); }, 3205),
      Fixed("QMC_UpQar", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_UpQar, h, "", nullptr); }, 3205),
      Fixed("QMC_UpQarToProject", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_UpQarToProject, h, "", nullptr); }, 3205),
      Fixed("QMC_EnumVar", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_EnumVar, h, "", 0, 0, nullptr, 0); }, 3205),
      Fixed("QMC_ModifyLocal", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ModifyLocal, h, "", 0, 0, nullptr, 0); }, 3205),
      Fixed("QMC_EnumArray", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_EnumArray, h, "", nullptr, 0, &u32); }, 3205),
      Fixed("QMC_EnumLabel", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_EnumLabel, h, "", nullptr, 0, &u32); }, 3205),
      Fixed("QMC_EnumPara", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_EnumPara, h, "", nullptr, 0, &u32); }, 3205),
      Fixed("QMC_UpQarToMem", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_UpQarToMem, h, "", nullptr, 0, &u32); }, 3205),
      // Remote display and vision.
      Code("QMC_ELcdSetFeature", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ELcdSetFeature, h, 1, 2, 3); }),
      Code("QMC_ELcdOpen", [](const Api &api, QMC_HANDLE h) {
        return CALL(QMC_ELcdOpen, h, 0, &g_out.info);
      }),
      Code("QMC_ELcdClose", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ELcdClose, h, 0); }),
      Code("QMC_ELcdDataCheck", [](const Api &api, QMC_HANDLE h) {
        return CALL(QMC_ELcdDataCheck, h, 0, &g_out.table, nullptr);
      }),
      Code("QMC_ELcdDataGet", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ELcdDataGet, h, 0, 0, 0u, i32, nullptr, &kImage, u16); }),
      Code("QMC_ELcdDataGet2", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ELcdDataGet2, h, 0, 0, 0u, i32, nullptr, &kImage, u16); }),
      Code("QMC_ELcdDataGet32", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ELcdDataGet32, h, 0, 0, 0u, i32, nullptr, &kImage, u16); }),
      Code("QMC_ELcdDataGetEnd", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ELcdDataGetEnd, h, 0); }),
      Code("QMC_ELcdDataGetAll", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ELcdDataGetAll, h, 0, &kImage, u16); }),
      Code("QMC_ELcdDataGetAll2", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ELcdDataGetAll2, h, 0, &kImage, u16); }),
      Code("QMC_ELcdDataGetAll32", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ELcdDataGetAll32, h, 0, &kImage, u16); }),
      Code("QMC_ELcdDataCheckAndGetAll", [](const Api &api, QMC_HANDLE h) {
        // A local copy, since kImage is const; writes into img fall outside g_out, so for this row
        // the guard check only watches the u16 output.
        QMC_ELcdImage img = kImage;
        return CALL(QMC_ELcdDataCheckAndGetAll, h, 0, &img, u16);
      }),
      Code("QMC_ELcdDataCheckAndGetAll2", [](const Api &api, QMC_HANDLE h) {
        QMC_ELcdImage img = kImage;
        return CALL(QMC_ELcdDataCheckAndGetAll2, h, 0, &img, u16);
      }),
      Code("QMC_ELcdDataCheckAndGetAll32", [](const Api &api, QMC_HANDLE h) {
        QMC_ELcdImage img = kImage;
        return CALL(QMC_ELcdDataCheckAndGetAll32, h, 0, &img, u16);
      }),
      Code("QMC_ELcdDataGetAllWithEvents", [](const Api &api, QMC_HANDLE h) {
        // The captureless lambda converts to the plain function pointer the export takes as its
        // last argument.
        return CALL(QMC_ELcdDataGetAllWithEvents, h, 0, &kImage, u16, 1, [](QMC_HANDLE) {});
      }),
      Code("QMC_ELcdDataGetAll2WithEvents", [](const Api &api, QMC_HANDLE h) {
        return CALL(QMC_ELcdDataGetAll2WithEvents, h, 0, &kImage, u16, 1, [](QMC_HANDLE) {});
      }),
      Code("QMC_ELcdDataGetAll32WithEvents", [](const Api &api, QMC_HANDLE h) {
        return CALL(QMC_ELcdDataGetAll32WithEvents, h, 0, &kImage, u16, 1, [](QMC_HANDLE) {});
      }),
      Code("QMC_ELcdMouseSet", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ELcdMouseSet, h, 0, 0, 1, 1); }),
      Code("QMC_ELcdMouseSet2", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ELcdMouseSet2, h, 0, 0, 1, 1, 1); }),
      Code("QMC_ELcdKeySet", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ELcdKeySet, h, 0, 65, 1); }),
      Code("QMC_ELcdVKeySet", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ELcdVKeySet, h, 0, 65, 1); }),
      Code("QMC_ELcdCoderSet", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ELcdCoderSet, h, 0, 0, 1, 1); }),
      Code("QMC_QVLatinImgGetInfo", [](const Api &api, QMC_HANDLE h) {
        // u16, u16 + 1 and u16 + 2 are three 16-bit outputs within the four-element array, beside
        // one int in i32.
        return CALL(QMC_QVLatinImgGetInfo, h, 0, u16, u16 + 1, u16 + 2, i32);
      }),
      Code("QMC_QVLatinImgGet", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_QVLatinImgGet, h, 0, nullptr, nullptr, nullptr, bytes, 64u); }),
      Code("QMC_QVLatinImgGet2", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_QVLatinImgGet2, h, 0, nullptr, nullptr, nullptr, bytes, 64u); }),
      Code("QMC_QVLatinImgGet32", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_QVLatinImgGet32, h, 0, nullptr, nullptr, nullptr, bytes, 64u); }),
      // Maintenance.
      Code("QMC_LowFormatNand", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_LowFormatNand, h, 0); }),
      Code("QMC_ResetController", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ResetController, h); }),
      Code("QMC_SetMac", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_SetMac, h, "020000000001"); }),
      Code("QMC_GetMac", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetMac, h, text); }),
      Code("QMC_ClearLog", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ClearLog, h); }),
      Code("QMC_ReturnDefault", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ReturnDefault, h, 1); }),
      Code("QMC_RomQarDefault", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_RomQarDefault, h); }),
      // Motion batch, locks, variables and breakpoints.
      Code("QMC_MultiLineN", [](const Api &api, QMC_HANDLE h) {
        // Input only, so it sits outside g_out and is not part of the guard check.
        static const int32_t axes[1] = {0};
        return CALL(QMC_MultiLineN, h, 0, 0, 1, 1, axes, f32, i32);
      }),
      Code("QMC_Lock", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Lock, h, "door"); }),
      Code("QMC_UnLock", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_UnLock, h, "door"); }),
      Code("QMC_GlobalVarGet", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GlobalVarGet, h, "X", f32); }),
      Code("QMC_GlobalArrayGet", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GlobalArrayGet, h, "X", 0, f32); }),
      Code("QMC_ArrayWritef", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ArrayWritef, h, "X", 0, 1, f32); }),
      Code("QMC_ArrayReadf", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ArrayReadf, h, "X", 0, 1, f32); }),
      Code("QMC_BreakAdd", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_BreakAdd, h, "A", 1, 0); }),
      Code("QMC_BreakDel", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_BreakDel, h, "A", 1); }),
      Code("QMC_BreakClear", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_BreakClear, h); }),
      Code("QMC_FindFirst3File", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_FindFirst3File, h, big, i32); }),
      Code("QMC_FindNext3File", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_FindNext3File, h, big, i32); }),
      Code("QMC_GetCur3File", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_GetCur3File, h, big, i32); }),
      Code("QMC_Check3File", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Check3File, h, "A", bytes, i32); }),
      Code("QMC_RemoveAll3Files", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_RemoveAll3Files, h); }),
      Code("QMC_Delete3File", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Delete3File, h, "A"); }),
      Code("QMC_Down3File", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Down3File, h, "/nonexistent", "A"); }),
      Code("QMC_DownMem3File", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_DownMem3File, h, bytes, 4, "A"); }),
      Code("QMC_Down3FileRam", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Down3FileRam, h, "/nonexistent", "A", 1); }),
      Code("QMC_DownMem3FileRam", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_DownMem3FileRam, h, bytes, 4, "A", 1); }),
      Code("QMC_Up3File", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Up3File, h, "/nonexistent", "A"); }),
      Code("QMC_Up3FileToMem", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Up3FileToMem, h, bytes, 4, "A", &u32); }),
      Code("QMC_Run3FileRam", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Run3FileRam, h, 1, 2); }),
      Code("QMC_3FileRamGetRemainSpace", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_3FileRamGetRemainSpace, h, 0, i32); }),
      Code("QMC_3FileRamDownBegin", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_3FileRamDownBegin, h, 1, 0, "A", i32); }),
      Code("QMC_3FileRamDownPart", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_3FileRamDownPart, h, 1, text, 4, i32); }),
      Code("QMC_3FileRamDownPart_Bin", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_3FileRamDownPart_Bin, h, 1, 1, offsets, bytes, i32); }),
      Code("QMC_3FileRamDownEnd", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_3FileRamDownEnd, h, 1); }),
      Code("QMC_ReadCmdBinPrefix", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_ReadCmdBinPrefix, h, "MOVE", big_bytes, &u32); }),
      Code("QMC_FlashWritef", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_FlashWritef, h, 1, 1, f32); }),
      Code("QMC_FlashReadf", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_FlashReadf, h, 1, 1, f32, i32); }),
      Code("QMC_UpFirmFile", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_UpFirmFile, h, "/nonexistent", "A"); }),
      Code("QMC_UpFirmToMem", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_UpFirmToMem, h, bytes, 4, "A", &u32); }),
      Code("QMC_FindFirstFile", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_FindFirstFile, h, big, i32); }),
      Code("QMC_FindNextFile", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_FindNextFile, h, big, i32); }),
      // Archives.
      Code("QMC_RunQarFile", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_RunQarFile, h, "A"); }),
      Code("QMC_DownQar", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_DownQar, h, "/nonexistent", "A"); }),
      Code("QMC_DownMemQar", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_DownMemQar, h, bytes, 64, "A"); }),
      Code("QMC_DownQarToRamAndRun", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_DownQarToRamAndRun, h, "/nonexistent"); }),
      Code("QMC_DownMemQarToRamAndRun", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_DownMemQarToRamAndRun, h, bytes, 64); }),
      Code("QMC_MakeQarAndRamRun", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_MakeQarAndRamRun, h, "/nonexistent", "", 0); }),
      Code("QMC_MakeQarAndRamRun2", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_MakeQarAndRamRun2, h, bytes, "/", "", 0); }),
      Code("QMC_MakeQarAndDown", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_MakeQarAndDown, h, "/nonexistent", "", 0); }),
      Code("QMC_MakeQarAndDown2", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_MakeQarAndDown2, h, bytes, "/", "", 0); }),
      Code("QMC_UpCurQpjToMem", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_UpCurQpjToMem, h, bytes, 64, &u32); }),
      Code("QMC_DownFile", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_DownFile, h, "/nonexistent", "A"); }),
      Code("QMC_DownMemFile", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_DownMemFile, h, bytes, 4, "A"); }),
      Code("QMC_UpFile", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_UpFile, h, "/nonexistent", "A"); }),
      Code("QMC_UpFileToMem", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_UpFileToMem, h, bytes, 4, "A", &u32); }),
      Code("QMC_DeleteFile", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_DeleteFile, h, "A"); }),
      Code("QMC_StartHardwareTest", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_StartHardwareTest, h); }),
      Code("QMC_JumpApp", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_JumpApp, h); }),
      Code("QMC_JumpQbios", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_JumpQbios, h); }),
      Code("QMC_TempModBaud", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_TempModBaud, h, 9600); }),
      Code("QMC_CheckFirmWare", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CheckFirmWare, h, "/nonexistent"); }),
      Code("QMC_DownFirmWare", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_DownFirmWare, h, "/nonexistent"); }),
      Code("QMC_UpLog", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_UpLog, h, "/nonexistent"); }),
      Code("QMC_UpLogToMem", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_UpLogToMem, h, bytes, 4, &u32); }),
      // Callbacks and local device calls.
      Code("QMC_CallBack_Setup", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CallBack_Setup, h, 1); }),
      Code("QMC_CallBack_AddCmd", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CallBack_AddCmd, h, "A", 0, 0, 0); }),
      Code("QMC_CallBack_InitDown", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CallBack_InitDown, h); }),
      Value("QMC_CallBack_GetChannels", [](const Api &api, QMC_HANDLE h) { return int64_t{CALL(QMC_CallBack_GetChannels, h)}; }, 0),
      Code("QMC_CallBack_Close", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_CallBack_Close, h); }),
      Value("QMC_CallBack_GetPtrSend", [](const Api &api, QMC_HANDLE h) -> int64_t { return CALL(QMC_CallBack_GetPtrSend, h, 0) != nullptr; }, 0),
      Value("QMC_CallBack_GetPtrRecv", [](const Api &api, QMC_HANDLE h) -> int64_t { return CALL(QMC_CallBack_GetPtrRecv, h, 0) != nullptr; }, 0),
      Value("QMC_Callback_CheckBuff", [](const Api &api, QMC_HANDLE h) { return int64_t{CALL(QMC_Callback_CheckBuff, h, 0)}; }, 0),
      Code("QMC_Callback_WriteAck", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Callback_WriteAck, h, 0, 1, "A"); }),
      Code("QMC_Callback_CheckandWaitBuff", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Callback_CheckandWaitBuff, h, 0, 1); }),
      Value("QMC_Local_GetHmiInfo", [](const Api &api, QMC_HANDLE h) -> int64_t {
        return CALL(QMC_Local_GetHmiInfo, h, 0, &u32, nullptr, nullptr) != nullptr;
      }, 0),
      Code("QMC_Local_GetHmiKeyState", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Local_GetHmiKeyState, h, 0, 0, &u32, nullptr); }),
      Code("QMC_Local_GetHmiVKeyState", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Local_GetHmiVKeyState, h, 0, 0, &u32, nullptr); }),
      Code("QMC_Local_GetRegister", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Local_GetRegister, h, "D", 16, 0, 1, u16); }),
      Code("QMC_Local_DirectCommand", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Local_DirectCommand, h, "?1", big); }),
      Value("QMC_Local_GetQvLatchInfo", [](const Api &api, QMC_HANDLE h) -> int64_t {
        return CALL(QMC_Local_GetQvLatchInfo, h, 0, &u32, nullptr, nullptr) != nullptr;
      }, 0),
      Code("QMC_Local_SetQvLatchInfo", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Local_SetQvLatchInfo, h, 0, 0); }),
      Code("QMC_Local_SetQvLatchWrProtect", [](const Api &api, QMC_HANDLE h) { return CALL(QMC_Local_SetQvLatchWrProtect, h, 0, 0); }),
  };
}

// Take a handle but do not use it: the local controller's manager is reached
// without a link.
const std::set<std::string> kHandleUnused = {"QMC_LocalRTManage", "QMC_GetLocalRTState"};

// Selects which of a row's three expected results applies; kStartupFailed is only run in the
// forked child.
enum class Case { kStartupFailed, kBad, kClosed };

// The rows whose result differs from the case's expectation, or that wrote
// an output while refusing, one line each.
std::string Mismatches(const Api &api, QMC_HANDLE h, Case c) {
  // Stays empty when every row matches, which is what the tests compare against.
  std::string out;
  for (const Row &row : Table()) {
    // e.g. for QMC_Signal_BasicP this is 0 under kClosed and kHandle under kBad.
    const int64_t want = c == Case::kStartupFailed ? row.startup_failed : c == Case::kBad ? row.bad : row.closed;
    // Refilled before every row, so a write by one row can't be blamed on the next, and each check
    // sees only this call's writes.
    FillOutputs();
    // The same h goes to every row; in the closed-link case the QMC_Close row runs on a handle
    // that is already closed.
    const int64_t got = row.call(api, h);
    // A row that both returns the wrong result and writes an output adds one line for each.
    if (got != want) out += std::string(row.name) + ": " + std::to_string(got) + ", want " + std::to_string(want) + "\n";
    if (!OutputsUntouched()) out += std::string(row.name) + ": wrote an output\n";
  }
  return out;
}

// A simulated controller served on a loopback port, with one link opened to it through
// QMC_OpenEth. The destructor stops the server but does not close the handle; the tests close it
// themselves before checking.
class Link {
 public:
  Link() : server_(sim_) {
    // Port 0 lets the system choose a free port, which Port() then reports; an empty string means
    // the server started.
    EXPECT_EQ(server_.Start("127.0.0.1", 0), "");
    const std::string at = "127.0.0.1:" + std::to_string(server_.Port());
    // Each test checks the handle with ASSERT_NE before using it.
    EXPECT_EQ(QMC_OpenEth(at.c_str(), &h_), 0);
  }
  // Stopping the server drops the simulator side; the handle, already closed by each test, is not
  // touched here.
  ~Link() { server_.Stop(); }
  QMC_HANDLE handle() const { return h_; }

 private:
  qmcsim::Controller sim_;
  qmcsim::TcpServer server_;
  QMC_HANDLE h_ = nullptr;
};

// Parses the header as text, so a new export that takes a handle fails here until it gets a row or
// joins kHandleUnused.
TEST(ExportPrologue, TheTableNamesEveryExportThatTakesAHandle) {
  // QUELVO_HEADER names the header's path; the whole file is read into one string.
  std::ifstream in(QUELVO_HEADER);
  std::stringstream header;
  header << in.rdbuf();
  const std::string text = header.str();
  // Each declaration: "QMC_API <type> QMC_Name(<first parameter>...".
  std::set<std::string> declared;
  // Each hit of "QMC_API " starts one candidate; the search resumes one past it, so every
  // occurrence is visited once.
  for (size_t at = text.find("QMC_API "); at != std::string::npos; at = text.find("QMC_API ", at + 1)) {
    // The first '(' after the marker ends the function name; with none left, the rest of the file
    // can hold no declaration.
    const size_t open = text.find('(', at);
    if (open == std::string::npos) break;
    // Searching back from '(' finds the start of the function name, e.g. in "QMC_API int32_t
    // QMC_Close(QMC_HANDLE h);" it lands on QMC_Close; if the name had no QMC_ prefix the search
    // would reach the marker itself, which name > at rejects.
    const size_t name = text.rfind("QMC_", open);
    // Only blanks and newlines are skipped before the first parameter.
    const size_t first = text.find_first_not_of(" \n", open + 1);
    // Only exports whose first parameter is a QMC_HANDLE are kept; for the example above the set
    // gets "QMC_Close".
    if (name > at && text.compare(first, 11, "QMC_HANDLE ") == 0) declared.insert(text.substr(name, open - name));
  }
  // Without this floor, a header whose layout the scan no longer matches would give an empty set
  // and report every row as a mismatch instead of showing that the scan broke.
  ASSERT_GT(declared.size(), 30u);  // the pattern still finds the declarations
  // The exports in kHandleUnused take a handle but have no row, so they are added here to make the
  // two sets comparable.
  std::set<std::string> tabled = kHandleUnused;
  for (const Row &row : Table()) tabled.insert(row.name);
  // Set equality fails both ways: a declared export without a row, and a row whose name is not a
  // declared export that takes a handle.
  EXPECT_EQ(declared, tabled);
}

// The other tests use the linked exports; this one loads a separate copy in a child so that its
// start-up can be made to fail.
TEST(ExportPrologue, FailedStartUpIsReturnedBeforeTheHandleIsLookedAt) {
  // A fresh load of the shared library, in a child, with a key it refuses.
  fflush(nullptr);
  // The pipe carries the child's mismatch report back to this process.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  // The child gets its own copy of the process, so the refused key and the second load of the
  // library never touch the library state this test binary uses.
  const pid_t pid = fork();
  // Everything from here to _exit runs only in the child; it uses no gtest assertion, and its
  // results go back through the pipe and the exit status.
  if (pid == 0) {
    close(pipe_fds[0]);
    // Set before dlopen, so it is already in place when the freshly loaded copy starts up.
    setenv("QUELVO_CIPHER_KEY", "not a key", 1);
    // A non-null lib makes every row go through dlsym into this copy rather than the statically
    // linked exports.
    Api api{dlopen(QUELVO_LIBRARY, RTLD_NOW | RTLD_LOCAL)};
    // Exit codes tell the parent what went wrong: 2 if the library could not be loaded, 3 if the
    // report could not be written, 1 if some row mismatched, 0 if all matched.
    if (!api.lib) _exit(2);
    int local = 0;
    std::string report;
    // Neither null nor the address of a local int was ever issued as a handle, and both must get
    // the start-up failure result.
    for (QMC_HANDLE h : {static_cast<QMC_HANDLE>(nullptr), reinterpret_cast<QMC_HANDLE>(&local)})
      report += Mismatches(api, h, Case::kStartupFailed);
    // A negative return ends the child with 3; an empty report writes nothing and still succeeds.
    if (write(pipe_fds[1], report.data(), report.size()) < 0) _exit(3);
    // _exit skips atexit handlers and static destructors, so the forked copy of the test framework
    // does not run its own shutdown.
    _exit(report.empty() ? 0 : 1);
  }
  // The parent closes its write end so that read returns 0 once the child has exited and its end
  // is closed too.
  close(pipe_fds[1]);
  std::string report;
  char buf[512];
  // Reads in 512-byte pieces until end of file, so a report longer than the buffer arrives whole.
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Passes only on a normal exit with status 0; otherwise the child's report and the raw wait
  // status are printed.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report << "status " << status;
}

TEST(ExportPrologue, ForeignHandlesAreRefused) {
  int local = 0;
  // Built from bit fields (the top bit, 12345 shifted up ten places, 7 in the low bits), yet never
  // returned by any open in this process.
  const QMC_HANDLE tagged_unissued = reinterpret_cast<QMC_HANDLE>((1ull << 63) | (12345ull << 10) | 7);
  // Api{} calls the linked exports; all three handles want the bad-handle result from every row.
  for (QMC_HANDLE h : {static_cast<QMC_HANDLE>(nullptr), reinterpret_cast<QMC_HANDLE>(&local), tagged_unissued})
    EXPECT_EQ(Mismatches(Api{}, h, Case::kBad), "") << h;
}

TEST(ExportPrologue, StaleHandlesAreRefused) {
  Link link;
  const QMC_HANDLE h = link.handle();
  ASSERT_NE(h, nullptr);
  // Conn_Use's result gives the record's address through get(); only the address is kept, for the
  // free below.
  quelvo::ConnRecord *rec = quelvo::Conn_Use(h).get();
  ASSERT_EQ(QMC_Close(h), 0);
  // After the close the record is freed too, so h now names a record that no longer exists and
  // must be refused like a foreign one.
  quelvo::Conn_Free(rec);  // what a reclaim or an eviction does
  // kBad, not kClosed: the P and V rows that accept a closed link must refuse once its record is
  // gone.
  EXPECT_EQ(Mismatches(Api{}, h, Case::kBad), "");
}

TEST(ExportPrologue, HandlesOfClosedLinksAreRefused) {
  Link link;
  const QMC_HANDLE h = link.handle();
  ASSERT_NE(h, nullptr);
  // Closing leaves the record in place, which is why this case differs from the stale one: the
  // QMC_Signal_BasicP and QMC_Signal_BasicV rows want 0 here.
  ASSERT_EQ(QMC_Close(h), 0);
  EXPECT_EQ(Mismatches(Api{}, h, Case::kClosed), "");
}

}  // namespace
