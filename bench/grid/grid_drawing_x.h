// The little of the X server the drawing table needs for the cases shown
// on the screen: real pointer and key input (XTest) and the pixels of a
// rectangle of the screen as the server holds them. On a connection of
// its own, apart from the toolkit's; no Xlib type leaks out of here (its
// macros clash with the toolkit's headers).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drawingx {

// The display can be reached and speaks XTest.
bool Available();
// Moves the pointer to a point of the screen.
void MovePointer(int x, int y);
// Presses and releases a key given by its X keysym name ("F2", "Escape").
bool Key(const std::string& keysymName);
// Raises the top-level window under a point of the screen and gives it the
// keyboard focus, as a window manager would (there is none under Xvfb).
bool FocusTopLevelAt(int x, int y);
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};
// The viewable override-redirect top-level windows (pop-ups: tips,
// dropped lists), bottom to top, as the server has them now.
std::vector<Rect> Popups();

// The pixels of a rectangle of the screen, 3 bytes (R, G, B) each, row by
// row; empty when it cannot be read.
std::vector<uint8_t> Grab(int x, int y, int width, int height);

}  // namespace drawingx
