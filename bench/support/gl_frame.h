// One repaint as the viewer does it, for the frame benchmarks.
#pragma once
#include <functional>

namespace benchsupport {

// Clear, turn the view, draw, finish, swap.
void ViewerFrame(const std::function<void()> &draw);

}  // namespace benchsupport
