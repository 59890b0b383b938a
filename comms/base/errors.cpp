/*
 * Checks at compile time that each internal error number equals the one published in quelvo.h, and
 * keeps a fixed table giving descriptive texts to some codes. The table holds the library's own
 * named codes and raw numeric controller and program codes side by side. ErrorTable hands out the
 * whole table with its length, and Err_Description looks a single code up in it. Both only read
 * constant data, so they need no setup and no particular call order.
 */
#include "base/errors.h"

#include "quelvo.h"

namespace quelvo {

// quelvo.h is what callers compile against: it must name the same numbers.
static_assert(err::kOk == QMC_ERR_OK, "quelvo.h publishes another number");
// Each assert compares one internal constant with its public macro, so a number changed on only
// one side stops the build instead of handing callers a code they would read as a different error.
// A constant added on one side only is not caught here; it needs its own assert line.
static_assert(err::kUnknown == QMC_ERR_UNKNOWN, "quelvo.h publishes another number");
static_assert(err::kArgument == QMC_ERR_ARGUMENT, "quelvo.h publishes another number");
static_assert(err::kCommandTimeout == QMC_ERR_COMMAND_TIMEOUT, "quelvo.h publishes another number");
static_assert(err::kTooMany == QMC_ERR_TOO_MANY, "quelvo.h publishes another number");
static_assert(err::kOs == QMC_ERR_OS, "quelvo.h publishes another number");
static_assert(err::kCom == QMC_ERR_COM, "quelvo.h publishes another number");
static_assert(err::kEth == QMC_ERR_ETH, "quelvo.h publishes another number");
static_assert(err::kHandle == QMC_ERR_HANDLE, "quelvo.h publishes another number");
static_assert(err::kSend == QMC_ERR_SEND, "quelvo.h publishes another number");
static_assert(err::kFile == QMC_ERR_FILE, "quelvo.h publishes another number");
static_assert(err::kFileLength == QMC_ERR_FILE_LENGTH, "quelvo.h publishes another number");
static_assert(err::kFileNameTooLong == QMC_ERR_FILE_NAME_TOO_LONG, "quelvo.h publishes another number");
static_assert(err::kFileNotExist == QMC_ERR_FILE_NOT_EXIST, "quelvo.h publishes another number");
static_assert(err::kQlbFile == QMC_ERR_QLB_FILE, "quelvo.h publishes another number");
static_assert(err::kProgramHeader == QMC_ERR_PROGRAM_HEADER, "quelvo.h publishes another number");
static_assert(err::kFirmwareShort == QMC_ERR_FIRMWARE_SHORT, "quelvo.h publishes another number");
static_assert(err::kFirmwareMismatch == QMC_ERR_FIRMWARE_MISMATCH, "quelvo.h publishes another number");
static_assert(err::kNotSupported == QMC_ERR_NOT_SUPPORTED, "quelvo.h publishes another number");
static_assert(err::kDeviceSilent == QMC_ERR_DEVICE_SILENT, "quelvo.h publishes another number");
static_assert(err::kDeviceCall == QMC_ERR_DEVICE_CALL, "quelvo.h publishes another number");
static_assert(err::kDeviceOpen == QMC_ERR_DEVICE_OPEN, "quelvo.h publishes another number");
static_assert(err::kDeviceEnum == QMC_ERR_DEVICE_ENUM, "quelvo.h publishes another number");
static_assert(err::kDeviceInterface == QMC_ERR_DEVICE_INTERFACE, "quelvo.h publishes another number");
static_assert(err::kDevicePath == QMC_ERR_DEVICE_PATH, "quelvo.h publishes another number");
static_assert(err::kCardNumber == QMC_ERR_CARD_NUMBER, "quelvo.h publishes another number");
static_assert(err::kCardIndex == QMC_ERR_CARD_INDEX, "quelvo.h publishes another number");
static_assert(err::kBufferTooSmall == QMC_ERR_BUFFER_TOO_SMALL, "quelvo.h publishes another number");
// kControllerLocked has the text "Controller is Locked.", and the raw code 223 in the table has
// the same text, so a caller cannot tell these two codes apart by text alone.
static_assert(err::kControllerLocked == QMC_ERR_CONTROLLER_LOCKED, "quelvo.h publishes another number");
static_assert(err::kNoLocalWindow == QMC_ERR_NO_LOCAL_WINDOW, "quelvo.h publishes another number");
static_assert(err::kNeedLocalLink == QMC_ERR_NEED_LOCAL_LINK, "quelvo.h publishes another number");
static_assert(err::kPacketTooLong == QMC_ERR_PACKET_TOO_LONG, "quelvo.h publishes another number");
static_assert(err::kCallbacksSet == QMC_ERR_CALLBACKS_SET, "quelvo.h publishes another number");
static_assert(err::kTooManyItems == QMC_ERR_TOO_MANY_ITEMS, "quelvo.h publishes another number");
static_assert(err::kItemCount == QMC_ERR_ITEM_COUNT, "quelvo.h publishes another number");
static_assert(err::kNoSuchItem == QMC_ERR_NO_SUCH_ITEM, "quelvo.h publishes another number");
static_assert(err::kReplyLength == QMC_ERR_REPLY_LENGTH, "quelvo.h publishes another number");
static_assert(err::kWordTooLong == QMC_ERR_WORD_TOO_LONG, "quelvo.h publishes another number");
static_assert(err::kTextEnd == QMC_ERR_TEXT_END, "quelvo.h publishes another number");
static_assert(err::kBadChar == QMC_ERR_BAD_CHAR, "quelvo.h publishes another number");
static_assert(err::kControllerState == QMC_ERR_CONTROLLER_STATE, "quelvo.h publishes another number");
static_assert(err::kControllerNotSupport == QMC_ERR_CONTROLLER_NOT_SUPPORT, "quelvo.h publishes another number");
static_assert(err::kNullArgument == QMC_ERR_NULL_ARGUMENT, "quelvo.h publishes another number");
static_assert(err::kBadHexKey == QMC_ERR_BAD_HEX_KEY, "quelvo.h publishes another number");
static_assert(err::kModbusBuild == QMC_ERR_MODBUS_BUILD, "quelvo.h publishes another number");
static_assert(err::kModbusTimeout == QMC_ERR_MODBUS_TIMEOUT, "quelvo.h publishes another number");
static_assert(err::kModbusMalformed == QMC_ERR_MODBUS_MALFORMED, "quelvo.h publishes another number");
static_assert(err::kModbusUnitOrCrc == QMC_ERR_MODBUS_UNIT_OR_CRC, "quelvo.h publishes another number");
static_assert(err::kModbusOverflow == QMC_ERR_MODBUS_OVERFLOW, "quelvo.h publishes another number");
static_assert(err::kModbusFunction == QMC_ERR_MODBUS_FUNCTION, "quelvo.h publishes another number");
// Only this one number is compared. The assert says nothing about any other numbers a caller might
// derive from it.
static_assert(err::kModbusExceptionBase == QMC_ERR_MODBUS_EXCEPTION, "quelvo.h publishes another number");
static_assert(err::kImageNotPacked == QMC_ERR_IMAGE_NOT_PACKED, "quelvo.h publishes another number");
static_assert(err::kImageDepth == QMC_ERR_IMAGE_DEPTH, "quelvo.h publishes another number");

namespace {

// Only the codes that carry a text have a record; the lookup gives null for
// every other code. Texts are fixed and must not change:
// host programs compare them.
constexpr ErrorTextRecord kTable[] = {
    {err::kOk, "No error"},
    {err::kUnknown, "Unknown error."},
    {err::kTooMany, "Connect too many."},
    {err::kOs, "Os error."},
    {err::kCom, "Com error."},
    {err::kEth, "Eth error."},
    {err::kFile, "file error."},
    {err::kFileLength, "file length error."},
    {err::kFileNameTooLong, "File name too long."},
    {err::kFileNotExist, "File not exist."},
    {err::kQlbFile, "Qlb file error."},
    {err::kFirmwareMismatch, "Firmware and Controller mismatch."},
    {err::kNotSupported, "Not Supported."},
    {err::kControllerLocked, "Controller is Locked."},
    {err::kControllerState, "Controller state error."},
    {err::kControllerNotSupport, "Controller not support."},

    {262, "Controller has error of rtc."},
    {263, "Controller has error of norflash."},
    {264, "Controller has error of sram."},
    {265, "Controller has error of nandflash."},
    {266, "Controller has error of udisk chip."},
    {267, "Controller has error of fpga."},
    {268, "Controller has error of eth."},
    {271, "Controller has error of back power."},
    {273, "Controller has error of sys file lost."},
    {274, "Controller has error sys file err."},
    {275, "Card can not connect master."},
    {276, "Controller qar file error."},
    {277, "Controller qar file error."},
    {280, "Controller bas file too many."},
    {281, "Controller can id confliction."},
    {210, "Over Ram Size, Need down to flash."},
    {223, "Controller is Locked."},
    {224, "Unlock too fast."},
    {212, "Controller state error."},
    {2021, "Stopped by user."},
    {2022, "Stopped by other task error."},
    {2023, "Try to modify readonly set."},
    {2024, "Array index over max."},
    {2025, "Too many variable defined."},
    {2026, "Too many array defined."},
    {2027, "Over array max spaces."},
    {2028, "Too many sub defined."},
    {2029, "Label name is invalid."},
    {2030, "Label have too many chars."},
    {2031, "Right bracket needed ."},
    {2032, "Invalid char is met."},
    {2033, "Unknown label is met."},
    {2043, "Unknown function is met."},
    {2044, "Stack layers over max."},
    {2045, "Expression too complex, too many brackets."},
    {2046, "Quotation no end."},
    {2047, "Function can't be used in expression."},
    {2048, "Function can only be used in expression."},
    {2049, "Line not ended."},
    {2050, "Array need index with bracket."},
    {2051, "Var have no index, need not bracket."},
    {2052, "Redim conflict."},
    {2053, "Redim array size error."},
    {2054, "Label is already defined as sub."},
    {2055, "Label is already a set."},
    {2056, "Label is reserved."},
    {2057, "Unknown char is met."},
    {2058, "Return command must in a sub."},
    {2060, "Syntax format error."},
    {2061, "Parameter over max."},
    {2062, "Parameter over range."},
    {2063, "Param too many."},
    {2064, "Param few."},
    {2065, "No param."},
    {2066, "Need param after Operator."},
    {2067, "Need param before Operator."},
    {2068, "Meet sign can't in expression."},
    {2070, "Called not sub."},
    {2071, "No start pos."},
    {2072, "Need = sign."},
    {2073, "Vain file."},
    {2074, "Sub name conflict."},
    {2075, "Task already running."},
    {2069, "Need operator between fators."},
    {2076, "Need comma between Param."},
    {2077, "Meet right but no left bracket."},
    {2149, "Meet right but no left brace."},
    {2160, "brace {} level error."},
    {2161, "brace need when init."},
    {2078, "IF nested over max times."},
    {2079, "LOOP nested over max times."},
    {2080, "MOVE axis not enough."},
    {2081, "Const type can't be modified."},
    {2082, "Command can't be used online."},
    {2083, "Sub have too many paraes."},
    {2084, "Sub can't used in \"goto\"."},
    {2085, "Too many unglobal label are defined."},
    {2086, "Dim local var name conflict."},
    {2087, "Local can't dim as array."},
    {2088, "GSUB Param are same."},
    {2089, "GSUB param error."},
    {2090, "Readonly parameter can't by modified."},
    {2091, "Function used in error condition."},
    {2092, "Divded by zero."},
    {2093, "Over Buffer."},
    {2094, "Over time online."},
    {2095, "Para name same."},
    {2096, "Para not init."},
    {2097, "Para value conflict."},
    {2098, "Datatype error."},
    {2099, "Stop unknown error."},
    {2100, "Scan Edge overnum."},
    {2101, "Qindex type error."},
    {2102, "Qvobj overnum."},
    {2103, "Qvobj conflict."},
    {2104, "Qindex value error."},
    {2105, "LocalRef cannot cal Qindex."},
    {2110, "Callback cmd unable."},
    {2120, "Label is already defined as struct."},
    {2121, "Label is already defined as cmd."},
    {2122, "Struct recursive."},
    {2123, "Struct dim conflict."},
    {2124, "Struct is needed."},
    {2125, "Struct item error."},
    {2126, "Struct item needed."},
    {2127, "Struct variable needed."},
    {2128, "Struct toomuch."},
    {2129, "Struct itemes toomuch."},
    {2130, "Struct undefined."},
    {2131, "Datatype undefined."},
    {2132, "Struct unexecuted."},
    {2133, "Can not delete."},
    {2134, "only array can with (index)."},
    {2135, "Array2 used error."},
    {2136, "LocalRef type error."},
    {2137, "LocalRef systemcmd type error."},
    {2138, "Can not in Const expr."},
    {2139, "Const define sequence conflict."},
    {2147, "Must be byref defined."},
    {2140, "Para enter twice."},
    {2141, "Para name error left of =."},
    {2142, "can not be LocalRef."},
    {2143, "Local already be defined other type."},
    {2144, "LocalRef type conflict."},
    {2148, "LocalRef structtype conflict."},
    {2145, "Array size conflict."},
    {2146, "LocalRef Null."},
    {2151, "Managed func not supported."},
    {2152, "Stack over."},
};

}  // namespace

// Gives the whole table to callers that want to list or search every text themselves. The records
// keep the order they are written in below; they are not sorted by code.
const ErrorTextRecord *ErrorTable(size_t *count) {
  // count may be null, and then only the pointer is returned. The length is the array's element
  // count, computed at compile time, so it always matches the records above.
  if (count) *count = sizeof kTable / sizeof kTable[0];
  // The array is static constexpr data, so the pointer stays valid for the whole run and the
  // records behind it are read only.
  return kTable;
}

// Returns the fixed text for code, or null when the table has no record for it.
const char *Err_Description(int32_t code) {
  // A linear scan, because the records are not in code order (2069 follows 2075, and 2149 follows
  // 2077). The first matching record wins, so if a code ever appeared twice, the later record
  // would never be returned. For example, 2092 gives "Divded by zero.", while 2034, which has no
  // record, falls through to null.
  for (const auto &r : kTable)
    if (r.code == code) return r.text;
  // Null rather than an empty string also covers codes that are defined and asserted above but
  // have no text, such as kArgument and kHandle. Callers must check for null before they print the
  // result.
  return nullptr;
}

}  // namespace quelvo
