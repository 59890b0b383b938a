// The library's one error space. Every code the library itself returns is
// named here and nowhere else; the controller's own status codes pass through
// unchanged and have no names. quelvo.h publishes the same numbers as
// QMC_ERR_... for callers (errors.cpp checks at compile time that both
// agree). A new code gets its name here, its QMC_ERR_ name in quelvo.h and,
// when it has one, its text in the table of errors.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

namespace quelvo {
namespace err {

constexpr int32_t kOk = 0;

// The library's own failures.
constexpr int32_t kUnknown = 20001;
constexpr int32_t kArgument = 20002;
constexpr int32_t kCommandTimeout = 20003;
constexpr int32_t kTooMany = 20005;
constexpr int32_t kOs = 20006;
constexpr int32_t kCom = 20007;
constexpr int32_t kEth = 20008;
constexpr int32_t kHandle = 20009;
constexpr int32_t kSend = 20010;
constexpr int32_t kFile = 20011;
constexpr int32_t kFileLength = 20012;
constexpr int32_t kFileNameTooLong = 20013;
constexpr int32_t kFileNotExist = 20014;
constexpr int32_t kQlbFile = 20015;
constexpr int32_t kProgramHeader = 20016;
constexpr int32_t kFirmwareShort = 20018;
constexpr int32_t kFirmwareMismatch = 20020;
constexpr int32_t kNotSupported = 20021;
constexpr int32_t kDeviceSilent = 20022;
constexpr int32_t kDeviceCall = 20023;
constexpr int32_t kDeviceOpen = 20024;
constexpr int32_t kDeviceEnum = 20025;
constexpr int32_t kDeviceInterface = 20026;
constexpr int32_t kDevicePath = 20027;
constexpr int32_t kCardNumber = 20028;
constexpr int32_t kCardIndex = 20029;
constexpr int32_t kBufferTooSmall = 20030;
constexpr int32_t kControllerLocked = 20031;
constexpr int32_t kNoLocalWindow = 20033;
constexpr int32_t kNeedLocalLink = 20034;
constexpr int32_t kPacketTooLong = 20035;
constexpr int32_t kCallbacksSet = 20036;
constexpr int32_t kTooManyItems = 20037;
constexpr int32_t kItemCount = 20038;
constexpr int32_t kNoSuchItem = 20039;
constexpr int32_t kReplyLength = 20100;

// A call made from a link's own reader thread (a callback) on that same
// link: it would wait for a reply only that thread can deliver.
constexpr int32_t kReentered = kUnknown;

// Text parsers and small routines.
constexpr int32_t kWordTooLong = 3201;
constexpr int32_t kTextEnd = 3202;
constexpr int32_t kBadChar = 3203;
constexpr int32_t kControllerState = 3204;
constexpr int32_t kControllerNotSupport = 3205;
constexpr int32_t kNullArgument = 3206;
constexpr int32_t kBadHexKey = 3212;

// Link faults of the Modbus engine.
constexpr int32_t kModbusBuild = 3401;
constexpr int32_t kModbusTimeout = 3402;
constexpr int32_t kModbusMalformed = 3403;
constexpr int32_t kModbusUnitOrCrc = 3404;
constexpr int32_t kModbusOverflow = 3405;
constexpr int32_t kModbusFunction = 3407;
constexpr int32_t kModbusExceptionBase = 3420;  // + the exception code

// Remote display and vision images.
constexpr int32_t kImageNotPacked = 5028;
constexpr int32_t kImageDepth = 5029;

}  // namespace err

// One record of the description table.
struct ErrorTextRecord {
  int32_t code;
  const char *text;
};

// The whole table, in lookup order (library codes first).
const ErrorTextRecord *ErrorTable(size_t *count);

// The text of the first record with this code, or null when there is none.
const char *Err_Description(int32_t code);

}  // namespace quelvo
