// Materials, solids, lines and the coordinate triad, all drawn in OpenGL 1.1
// immediate mode at the current model matrix.
#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cmath>

#include "guard.h"
#include "model_painter.h"

using orvanta_engine::Finite;
using orvanta_engine::Finite3;

const float g_fAmbient[kColourRows][3] = {
    {1, 1, 1}, {0, 0, 0}, {0.2f, 0, 0}, {0, 0.2f, 0}, {0.2f, 0.2f, 0}, {0, 0, 0.2f}, {0.2f, 0.2f, 0.2f}};
const float g_fDiffuse[kColourRows][3] = {
    {1, 1, 1}, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}, {0.2f, 0.2f, 0}, {0.2f, 0.2f, 0.2f}};
const float g_fSpecular[kColourRows][3] = {{0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f}, {0.7f, 0.6f, 0.6f},
                                           {0.6f, 0.7f, 0.6f}, {0.6f, 0.6f, 0.7f}, {0.7f, 0.7f, 0.5f},
                                           {0.6f, 0.6f, 0.6f}};
const float g_fShininess = 32.0f;

namespace {

constexpr int kMaxSides = 32;  // corners held per prism face

void FrontMaterial(const float *ambient, const float *diffuse, const float *specular, float shininess) {
  const float a[4] = {ambient[0], ambient[1], ambient[2], 1.0f};
  const float d[4] = {diffuse[0], diffuse[1], diffuse[2], 1.0f};
  const float s[4] = {specular[0], specular[1], specular[2], 1.0f};
  glMaterialfv(GL_FRONT, GL_AMBIENT, a);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, d);
  glMaterialfv(GL_FRONT, GL_SPECULAR, s);
  glMaterialf(GL_FRONT, GL_SHININESS, shininess);
}

// Enables a capability for the duration of a scope and puts back what the
// caller had.
class ScopedEnable {
 public:
  explicit ScopedEnable(GLenum cap) : cap_(cap), was_(glIsEnabled(cap)) {
    if (!was_) glEnable(cap_);
  }
  ~ScopedEnable() {
    if (!was_) glDisable(cap_);
  }
  ScopedEnable(const ScopedEnable &) = delete;
  ScopedEnable &operator=(const ScopedEnable &) = delete;

 private:
  GLenum cap_;
  GLboolean was_;
};

void Cone(double x, double y, double z, double angle, double ax, double ay, double az, double size) {
  glPushMatrix();
  glTranslatef(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  if (angle != 0.0) glRotatef(static_cast<float>(angle), static_cast<float>(ax), static_cast<float>(ay),
                              static_cast<float>(az));
  glutSolidCone(size / 30.0, size / 15.0, 10, 10);
  glPopMatrix();
}

using Corners = float[kMaxSides][3];

void StripSides(const Corners &top, const Corners &bottom, int sides, float r) {
  glBegin(GL_QUAD_STRIP);
  for (int k = 0; k <= sides; ++k) {
    const int m = k % sides;
    glNormal3f(top[m][0] / r, top[m][1] / r, 0);
    glVertex3fv(bottom[m]);
    glVertex3fv(top[m]);
  }
  glEnd();
}

// The corners are shared by the triangles on either side of them, so they
// go down once each, from arrays.
void OutwardSides(const Corners &top, const Corners &bottom, int sides, float r) {
  float corners[2 * kMaxSides][3], normals[2 * kMaxSides][3];
  GLubyte triangles[6 * kMaxSides];
  for (int k = 0; k < sides; ++k) {
    const float normal[3] = {top[k][0] / r, top[k][1] / r, 0};
    for (int c = 0; c < 3; ++c) {
      corners[2 * k][c] = top[k][c];
      corners[2 * k + 1][c] = bottom[k][c];
      normals[2 * k][c] = normals[2 * k + 1][c] = normal[c];
    }
    const int n = (k + 1) % sides;
    const GLubyte t = static_cast<GLubyte>(2 * k), b = static_cast<GLubyte>(2 * k + 1),
                  tn = static_cast<GLubyte>(2 * n), bn = static_cast<GLubyte>(2 * n + 1);
    const GLubyte side[6] = {t, b, tn, b, bn, tn};
    for (int i = 0; i < 6; ++i) triangles[6 * k + i] = side[i];
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, corners);
  glNormalPointer(GL_FLOAT, 0, normals);
  glDrawElements(GL_TRIANGLES, 6 * sides, GL_UNSIGNED_BYTE, triangles);
}

void Segment(double x0, double y0, double z0, double x1, double y1, double z1) {
  glVertex3d(x0, y0, z0);
  glVertex3d(x1, y1, z1);
}

}  // namespace

void ModelPainter::SetMaterial(int level) {
  if (level < 1 || level > 3) return;
  const float a = 0.1f + 0.1f * level, d = 0.2f + 0.1f * level, s = 0.1f * level;
  const float ambient[3] = {a, a, a}, diffuse[3] = {d, d, d}, specular[3] = {s, s, s};
  FrontMaterial(ambient, diffuse, specular, 10.0f * level);
}

void ModelPainter::SetColourMaterial(int row) {
  if (row < 0 || row >= kColourRows) return;
  FrontMaterial(g_fAmbient[row], g_fDiffuse[row], g_fSpecular[row], g_fShininess);
}

void ModelPainter::DrawBox(double length, double width, double height) {
  if (length == 0 || width == 0 || height == 0 || !Finite3(length, width, height)) return;
  const float x = static_cast<float>(length / 2), y = static_cast<float>(width / 2),
              h = static_cast<float>(height);
  const float A[3] = {x, -y, 0}, B[3] = {x, y, 0}, C[3] = {-x, y, 0}, D[3] = {-x, -y, 0};
  const float E[3] = {x, -y, h}, F[3] = {x, y, h}, G[3] = {-x, y, h}, H[3] = {-x, -y, h};
  // The bottom and the -y face have their corners listed the other way
  // round from the rest.
  const struct {
    float n[3];
    const float *c[4];
    bool reversed;
  } faces[6] = {{{0, 0, 1}, {E, F, G, H}, false},  {{0, 0, -1}, {A, B, C, D}, true},
                {{0, 1, 0}, {F, B, C, G}, false},  {{0, -1, 0}, {E, A, D, H}, true},
                {{1, 0, 0}, {E, A, B, F}, false},  {{-1, 0, 0}, {G, C, D, H}, false}};
  if (m_cullFront == 0) {
    glBegin(GL_QUADS);
    for (const auto &face : faces) {
      glNormal3fv(face.n);
      for (const float *corner : face.c) glVertex3fv(corner);
    }
    glEnd();
    return;
  }
  // Culling: each face as the two triangles the quad makes, listed so that
  // every face is wound alike (switching the winding between faces would
  // cost more than the culling saves). A negative size mirrors the box.
  static constexpr int kTriangles[2][6] = {{0, 1, 2, 0, 2, 3}, {1, 0, 2, 2, 0, 3}};
  const bool mirrored = (length < 0) ^ (width < 0) ^ (height < 0);
  if (mirrored) WindOutward(true);
  glBegin(GL_TRIANGLES);
  for (const auto &face : faces) {
    glNormal3fv(face.n);
    for (int corner : kTriangles[face.reversed]) glVertex3fv(face.c[corner]);
  }
  glEnd();
  if (mirrored) WindOutward(false);
}

void ModelPainter::DrawPrism(double radius, double height, int sides) {
  // Fewer than 3 corners make no face; more than 32 are not held.
  if (radius == 0 || height == 0 || sides < 3 || sides > kMaxSides || !Finite(radius) || !Finite(height))
    return;
  const float r = static_cast<float>(radius), h = static_cast<float>(height);
  Corners top, bottom;
  for (int k = 0; k < sides; ++k) {
    const float a = static_cast<float>(k) * 6.2831853f / static_cast<float>(sides);
    top[k][0] = bottom[k][0] = r * std::cos(a);
    top[k][1] = bottom[k][1] = r * std::sin(a);
    top[k][2] = h;
    bottom[k][2] = 0;
  }
  float normal[3];
  TriangleNormal(top[0], top[1], top[2], normal);
  // A negative height mirrors the prism, and with it the winding of its faces.
  const bool mirrored = height < 0;
  if (mirrored) WindOutward(true);
  glBegin(GL_POLYGON);
  glNormal3fv(normal);
  for (int k = 0; k < sides; ++k) glVertex3fv(top[k]);
  glEnd();

  // While culling, the sides go as the triangles the strip makes of them,
  // listed to be wound like the end faces: the strip itself winds them the
  // other way round, and switching the winding per prism would cost more
  // than the culling saves.
  if (m_cullFront == 0)
    StripSides(top, bottom, sides, r);
  else
    OutwardSides(top, bottom, sides, r);

  // The bottom face looks down: its normal points out of the solid.
  glBegin(GL_POLYGON);
  glNormal3f(0, 0, -1);
  for (int k = sides - 1; k >= 0; --k) glVertex3fv(bottom[k]);
  glEnd();
  if (mirrored) WindOutward(false);
}

void ModelPainter::DrawLine(const double *start, const double *end) {
  if (!Finite3(start[0], start[1], start[2]) || !Finite3(end[0], end[1], end[2])) return;
  glBegin(GL_LINES);
  glVertex3dv(start);
  glVertex3dv(end);
  glEnd();
}

void ModelPainter::DrawDashedLine(const double *start, const double *end) {
  ScopedEnable stipple(GL_LINE_STIPPLE);
  GLint factor = 1, pattern = 0xFFFF;
  glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &factor);
  glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
  glLineStipple(4, 0xAAAA);
  DrawLine(start, end);
  glLineStipple(factor, static_cast<GLushort>(pattern));
}

void ModelPainter::DrawAxisTriad(double x, double y, double z, double s, const TriadStyle &style) {
  if (!Finite3(x, y, z) || !Finite(s)) return;
  glPushMatrix();
  {
    // The current colour sets the material while the triad draws.
    ScopedEnable colourMaterial(GL_COLOR_MATERIAL);
    const bool xAtNegativeEnd = style.xAtNegativeEnd;
    const bool delta2 = style.zIsSecondAxis;

    glColor3f(1, 0, 0);
    glBegin(GL_LINES);
    Segment(x - s, y, z, x + s, y, z);
    glEnd();
    const double xl = xAtNegativeEnd ? x - s : x + s;
    Cone(xl, y, z, xAtNegativeEnd ? -90 : 90, 0, 1, 0, s);
    glBegin(GL_LINES);
    Segment(xl, y, z + 0.14, xl - 0.05, y, z + 0.06);
    Segment(xl - 0.05, y, z + 0.14, xl, y, z + 0.06);
    glEnd();

    if (!delta2) {
      glColor3f(0, 1, 0);
      glBegin(GL_LINES);
      Segment(x, y - s, z, x, y + s, z);
      glEnd();
      const double yl = style.yDown ? y - s : y + s;
      Cone(x, yl, z, style.yDown ? 90 : -90, 1, 0, 0, s);
      glBegin(GL_LINES);
      Segment(x + 0.025, yl, z + 0.14, x, yl, z + 0.1);
      Segment(x - 0.025, yl, z + 0.14, x, yl, z + 0.1);
      Segment(x, yl, z + 0.1, x, yl, z + 0.06);
      glEnd();
    }

    const bool down = style.zDown;
    if (delta2)
      glColor3f(0, 1, 0);
    else
      glColor3f(0, 0, 1);
    glBegin(GL_LINES);
    Segment(x, y, z - s, x, y, z + s);
    glEnd();
    const double zl = down ? z - s : z + s;
    Cone(x, y, zl, down ? 180 : 0, 1, 0, 0, s);
    if (delta2 && !down) {
      glBegin(GL_LINES);
      Segment(x - 0.06, y, zl, x - 0.085, y, zl - 0.04);
      Segment(x - 0.11, y, zl, x - 0.085, y, zl - 0.04);
      Segment(x - 0.085, y, zl - 0.04, x - 0.085, y, zl - 0.08);
      glEnd();
    } else {
      const double t = down ? 1 : -1;  // the letter hangs below an upward head, stands above a downward one
      glBegin(GL_LINE_STRIP);
      glVertex3d(down ? x - 0.11 : x - 0.06, y, zl);
      glVertex3d(down ? x - 0.06 : x - 0.11, y, zl);
      glVertex3d(down ? x - 0.11 : x - 0.06, y, zl + t * 0.08);
      glVertex3d(down ? x - 0.06 : x - 0.11, y, zl + t * 0.08);
      glEnd();
    }
  }
  glPopMatrix();
}

void ModelPainter::ApplySteps(const orvanta_engine::Steps &steps) {
  for (int i = 0; i < steps.size(); ++i) {
    const orvanta_engine::Step &s = steps[i];
    if (s.kind == orvanta_engine::Step::kTranslate)
      glTranslatef(s.x, s.y, s.z);
    else
      glRotatef(s.angle, s.x, s.y, s.z);
  }
}

void ModelPainter::PushMatrix() { glPushMatrix(); }
void ModelPainter::PopMatrix() { glPopMatrix(); }
void ModelPainter::Translate(float x, float y, float z) { glTranslatef(x, y, z); }
void ModelPainter::Rotate(float degrees, float x, float y, float z) { glRotatef(degrees, x, y, z); }

ModelPainter::WideLines::WideLines(ModelPainter &, float width) {
  glGetFloatv(GL_LINE_WIDTH, &restore_);
  glLineWidth(width);
}
ModelPainter::WideLines::~WideLines() { glLineWidth(restore_); }
