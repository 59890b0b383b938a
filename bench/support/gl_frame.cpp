/*
 * Draws one viewer frame: clear, tilt the view, draw, finish, then swap.
 */
#include "gl_frame.h"

#include <GL/freeglut.h>

namespace benchsupport {

void ViewerFrame(const std::function<void()> &draw) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glPushMatrix();
  glRotatef(15, 1, 0, 0);
  glRotatef(35, 0, 0, 1);
  draw();
  glPopMatrix();
  glFinish();
  glutSwapBuffers();
}

}  // namespace benchsupport
