// Must not compile with a layer's flags: the layer has no OpenGL.
#include <GL/gl.h>
