// Error codes raised by the link layer (the full table with texts lives with
// the request core).
#pragma once
#include <cstdint>

namespace quelvo {

enum : int32_t {
  kOk = 0,
  kErrUnknown = 20001,        // send on a link whose socket or port is gone
  kErrArgument = 20002,       // bad argument, unknown link kind
  kErrTimeoutDone = 20003,    // command not finished within the caller's time-out
  kErrTooMany = 20005,        // connection table full
  kErrOs = 20006,             // system object (thread, socket, memory) not created
  kErrCom = 20007,            // serial port cannot be opened
  kErrEth = 20008,            // Ethernet connection cannot be made
  kErrHandle = 20009,         // not an open connection
  kErrSend = 20010,           // a send failed
  kErrNoDevice = 20026,       // no device interface at that index
  kErrBufferSmall = 20030,    // caller's buffer too small for the reply text
  kErrReplyLength = 20100,    // reply data longer than allowed or shorter than implied
  // Modbus engine.
  kErrMbArgument = 3401,
  kErrMbTimeout = 3402,
  kErrMbMismatch = 3403,
  kErrMbUnit = 3404,
  kErrMbOverrun = 3405,
  kErrMbFunction = 3407,
  kErrMbException = 3420,     // + exception code
};

// Returned when a callback, running on a link's reader thread, calls back into
// the library on that same link (it would wait for a reply only that thread
// can deliver).
constexpr int32_t kErrReentered = kErrUnknown;

}  // namespace quelvo
