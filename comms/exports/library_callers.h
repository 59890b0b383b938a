// The callers inside the library. On x86-64 Linux every export is entered
// through a gate (export_gate.S) that counts its callers in and out; the
// unload of the shared library waits until none is left, because its code
// is unmapped as soon as the unload returns. Counting a caller out is the
// last thing it does with the library: that step runs from a copy mapped
// outside the library, so a caller that lets the unloader go never comes
// back to the library's code. Where there is no gate (another machine), an
// unload does not wait for callers.
#pragma once

namespace quelvo {

// At load: maps the leave step outside the library when the library is a
// shared object (a program's own copy is never unmapped). Once; failures
// are traced and leave the step in place.
void LibCallers_Prepare();
// At unload, once every link is closed: asleep until every caller counted
// in has left, but for the calls the unloading thread is itself inside
// (exit from a callback: they never return); at once where the library's
// code outlives its callers.
void LibCallers_WaitLeft();
// In a child after fork, where only the forking thread runs: the counts
// are that thread's own calls, nobody else's.
void LibCallers_AfterForkInChild();

}  // namespace quelvo
