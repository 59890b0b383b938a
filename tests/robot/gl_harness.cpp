/*
 * Opens one freeglut window and its GL context per process, then gives tests a few helpers on top
 * of it: the viewer's camera and light state, a read-back of the back buffer into an Image, PNG
 * save and load, projection of model points, and feedback-mode capture that maps window
 * coordinates back into a ±10 box. EnsureContext must run before any other call here makes a GL
 * call. Capture saves and restores the matrices and attributes around the caller's drawing, so the
 * caller's GL state survives it. Images keep GL's bottom-row-first order, and the PNG code flips
 * rows on the way out and back in.
 */
#include "gl_harness.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <png.h>

#include <dlfcn.h>
#include <link.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace gltest {

namespace {

// Mesa unloads its driver when the process exits, before the leak checker
// looks at what the driver still holds; pinned, the driver's own buffers
// stay attributable to it (and so to the system-library suppressions).
void PinGlDrivers() {
  // Walks every loaded object; returning 0 from the callback keeps the walk going. RTLD_NOLOAD
  // never loads anything new; it only marks an object that is already mapped RTLD_NODELETE, so it
  // is not unloaded at exit.
  dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *) {
        const char *name = info->dlpi_name;
        // Matches driver objects by substring of their path; an entry with a null name is skipped.
        if (name && (std::strstr(name, "/dri/") || std::strstr(name, "gallium") || std::strstr(name, "LLVM")))
          dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

// Capture's glOrtho and its inverse mapping in the vertex lambda must use the same value, or the
// captured coordinates come back scaled.
constexpr double kBox = 10.0;  // feedback capture volume: [-10, 10] on every axis
}

void EnsureContext() {
  // Later calls return at once, so glutInit and window creation happen only once per process.
  static bool ready = false;
  if (ready) return;
  // glutInit takes a mutable argc and argv, so the program name is a writable local array.
  int argc = 1;
  char name[] = "robot_gl";
  char *argv[] = {name, nullptr};
  glutInit(&argc, argv);
  // Double-buffered with depth: drawing lands in GL_BACK, which is the buffer ReadBack reads.
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(kWidth, kHeight);
  glutCreateWindow("robot");
  // Runs after the window exists, because the driver objects are only mapped once a context is
  // created.
  PinGlDrivers();
  ready = true;
}

void ApplyViewerCamera(int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The aspect ratio comes from the arguments; for example, 800 / 600 gives 1.333. Objects nearer
  // than 0.1 or farther than 20 are clipped.
  gluPerspective(40.0, static_cast<double>(width) / height, 0.1f, 20.0);
  // The look-at is multiplied onto the projection matrix, so the modelview stays identity for the
  // drawing code.
  gluLookAt(0, 5, 1, 0, 0, 1, 0, 0, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // With w = 1, LIGHT0 is a positional light. Its position is transformed by the modelview current
  // at the glLightfv call, which is identity here, so it sits at (0, 0, 5).
  const float ambient[4] = {2, 2, 2, 1}, position[4] = {0, 0, 5, 1}, diffuse[4] = {1, 1, 1, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
}

Rgb Image::At(int x, int y) const {
  // Three bytes per pixel, with rows bottom first. For example, (2, 1) at width 800 starts at byte
  // 3 * (800 + 2) = 2406.
  const unsigned char *p = &rgb[3 * (static_cast<size_t>(y) * width + x)];
  return {p[0], p[1], p[2]};
}

Image ReadBack(int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  // The storage is sized before glReadPixels writes into it.
  image.rgb.resize(3 * static_cast<size_t>(width) * height);
  // Waits for all queued drawing to finish before reading.
  glFinish();
  glReadBuffer(GL_BACK);
  // Packs rows tightly. Under the default alignment of 4, a width of 801 would pad each 2403-byte
  // row to 2404 and overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
  return image;
}

bool SavePng(const std::string &path, const Image &image) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // On a libpng error, control comes back here with setjmp nonzero, so ok becomes false and
  // execution falls through to the cleanup.
  bool ok = png && info && !setjmp(png_jmpbuf(png));
  if (ok) {
    png_init_io(png, file);
    // 8-bit RGB, non-interlaced: the only format LoadPng accepts.
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = image.height - 1; y >= 0; --y)  // PNG rows run top down
      png_write_row(png, &image.rgb[3 * static_cast<size_t>(y) * image.width]);
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return ok;
}

bool LoadPng(const std::string &path, Image *image) {
  FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info && !setjmp(png_jmpbuf(png));
  if (ok) {
    png_init_io(png, file);
    png_read_info(png, info);
    // Any other depth or colour type (16-bit, RGBA, palette) is refused rather than converted.
    ok = png_get_bit_depth(png, info) == 8 && png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB;
  }
  if (ok) {
    image->width = static_cast<int>(png_get_image_width(png, info));
    image->height = static_cast<int>(png_get_image_height(png, info));
    image->rgb.assign(3 * static_cast<size_t>(image->width) * image->height, 0);
    // Rows are filled last to first, restoring the bottom-first order SavePng flipped.
    for (int y = image->height - 1; y >= 0; --y)
      png_read_row(png, &image->rgb[3 * static_cast<size_t>(y) * image->width], nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

bool Project(double x, double y, double z, double *wx, double *wy) {
  double model[16], projection[16], wz;
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Window coordinates have their origin at the bottom left; the depth result is discarded.
  return gluProject(x, y, z, model, projection, viewport, wx, wy, &wz) == GL_TRUE;
}

std::vector<Primitive> Capture(const std::function<void()> &draw, bool colour) {
  // Holds 1,048,576 floats. If draw emits more, glRenderMode returns a negative count and the
  // parse loop yields nothing.
  std::vector<GLfloat> buffer(1 << 20);
  // Restores the viewport and any state the draw callback changes.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-kBox, kBox, -kBox, kBox, -kBox, kBox);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // GL_3D gives x, y, z per vertex; GL_3D_COLOR adds RGBA for 7 floats. The buffer must be set
  // before entering feedback mode.
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), colour ? GL_3D_COLOR : GL_3D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  // Leaving feedback mode returns the number of floats written.
  const GLint count = glRenderMode(GL_RENDER);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();

  std::vector<Primitive> out;
  const int stride = colour ? 7 : 3;
  auto vertex = [&](GLint at) {
    Vertex v{};
    // Inverts the viewport and ortho mapping. Window x 400 maps to 0, and 600 maps to 5. Depth 0
    // (the near plane) maps to z = +10, and depth 1 maps to -10.
    v.x = (buffer[at] / kWidth * 2.0 - 1.0) * kBox;
    v.y = (buffer[at + 1] / kHeight * 2.0 - 1.0) * kBox;
    v.z = (1.0 - 2.0 * buffer[at + 2]) * kBox;
    for (int k = 0; k < 4; ++k) v.colour[k] = colour ? buffer[at + 3 + k] : 0.0f;
    return v;
  };
  for (GLint i = 0; i < count;) {
    // Each record starts with a token stored as a float.
    const GLenum token = static_cast<GLenum>(buffer[i++]);
    Primitive p{token, {}};
    int n = 0;
    // Polygons carry their own vertex count; lines have 2 vertices; points, bitmaps and pixel
    // operations have 1. A token not listed leaves n at 0 and adds a primitive with no vertices.
    if (token == GL_POLYGON_TOKEN)
      n = static_cast<int>(buffer[i++]);
    else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN)
      n = 2;
    else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
             token == GL_COPY_PIXEL_TOKEN)
      n = 1;
    else if (token == GL_PASS_THROUGH_TOKEN) {
      // A pass-through record carries one value, which is skipped.
      ++i;
      continue;
    }
    // Each vertex takes stride floats.
    for (int k = 0; k < n; ++k, i += stride) p.v.push_back(vertex(i));
    out.push_back(std::move(p));
  }
  return out;
}

bool AllFinite(const std::vector<Primitive> &primitives) {
  for (const Primitive &p : primitives)
    for (const Vertex &v : p.v)
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  return true;
}

Box Bounds(const std::vector<Primitive> &primitives, GLenum onlyKind) {
  Box box;
  for (const Primitive &p : primitives) {
    // An onlyKind of 0 takes every kind.
    if (onlyKind && p.kind != onlyKind) continue;
    for (const Vertex &v : p.v) {
      const double c[3] = {v.x, v.y, v.z};
      for (int k = 0; k < 3; ++k) {
        // The first vertex sets both bounds through the empty flag. If nothing matches, empty
        // stays true and lo and hi are never set.
        if (box.empty || c[k] < box.lo[k]) box.lo[k] = c[k];
        if (box.empty || c[k] > box.hi[k]) box.hi[k] = c[k];
      }
      box.empty = false;
    }
  }
  return box;
}

// Column-major, so the translation is in elements 12 to 14.
void ReadModelview(double out[16]) { glGetDoublev(GL_MODELVIEW_MATRIX, out); }

}  // namespace gltest
