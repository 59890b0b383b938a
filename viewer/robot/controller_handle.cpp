// The link handle belongs to the view, which opens and closes the link; it
// lives in its own file so that the program can define it where it likes.
#include "robot_state.h"

QMC_HANDLE g_hController = nullptr;
