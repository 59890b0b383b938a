// Start-up and shut-down of the library. Start-up runs once, when the library
// is loaded (or at first use in a static build); a failure there does not fail
// the load: it is traced and recorded, and the exports then return it.
// Unloading closes every link, joins every thread the library started and
// waits until no caller is left inside the library. In a child made by
// fork the parent's links and threads are not the child's (see
// Conn_AfterForkInChild).
// The host program's locale is never touched: protocol texts are formatted
// and parsed without it.
#pragma once
#include <cstdint>

namespace quelvo {

// Runs start-up once; returns its result (0, or the failure recorded).
int32_t Lib_Init();
// The start-up result; exports call it first.
int32_t Lib_Status();
// Closes and frees every link (their threads joined; opens under way end),
// then waits for the callers still inside; no link is opened meanwhile.
// Harmless to repeat.
void Lib_Shutdown();

}  // namespace quelvo
