// Checks of caller errors (bad index, wrong cell class). A failed check is
// logged and counted, and the caller returns its failure value; nothing
// stops the program or opens a dialog.
#pragma once

#include <functional>

void GridCheckFailed(const char* expr, const char* file, int line);
// Number of failed checks since start (tests read it).
unsigned long GridCheckFailures();
// Replace the logger (null restores the default, which writes to stderr).
void SetGridCheckLogger(std::function<void(const char*, const char*, int)> logger);

#define GRID_CHECK(cond) \
  ((cond) ? true : (GridCheckFailed(#cond, __FILE__, __LINE__), false))
