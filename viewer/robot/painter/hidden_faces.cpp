#include "hidden_faces.h"

#include <GL/gl.h>

namespace {

bool DepthHidesBackFaces() {
  GLint renderMode = 0, depthFunc = 0, polygonMode[2] = {0, 0};
  GLboolean depthWrites = GL_FALSE;
  glGetIntegerv(GL_RENDER_MODE, &renderMode);
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  return renderMode == GL_RENDER && glIsEnabled(GL_DEPTH_TEST) && depthWrites &&
         (depthFunc == GL_LESS || depthFunc == GL_LEQUAL) && polygonMode[0] == GL_FILL &&
         polygonMode[1] == GL_FILL && !glIsEnabled(GL_BLEND) && !glIsEnabled(GL_STENCIL_TEST) &&
         !glIsEnabled(GL_CULL_FACE);
}

// A model matrix that mirrors turns every outward winding round. (The
// projection is taken not to mirror: the viewer's camera never does.)
bool ModelviewMirrors() {
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  const double det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                     m[8] * (m[1] * m[6] - m[5] * m[2]);
  return det < 0;
}

}  // namespace

ModelPainter::CullHiddenFaces::CullHiddenFaces(ModelPainter &painter) : painter_(painter) {
  if (painter_.m_cullFront != 0 || !DepthHidesBackFaces()) return;
  active_ = true;
  glGetIntegerv(GL_CULL_FACE_MODE, &cullMode_);
  glGetIntegerv(GL_FRONT_FACE, &frontFace_);
  painter_.m_cullFront = ModelviewMirrors() ? GL_CW : GL_CCW;
  glCullFace(GL_BACK);
  glFrontFace(painter_.m_cullFront);
  glEnable(GL_CULL_FACE);
  // The culled solids send their sides from vertex and normal arrays; no
  // other array of the caller's may feed them.
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  for (GLenum array : {GL_COLOR_ARRAY, GL_INDEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_EDGE_FLAG_ARRAY})
    glDisableClientState(array);
}

ModelPainter::CullHiddenFaces::~CullHiddenFaces() {
  if (!active_) return;
  glPopClientAttrib();
  glDisable(GL_CULL_FACE);
  glCullFace(static_cast<GLenum>(cullMode_));
  glFrontFace(static_cast<GLenum>(frontFace_));
  painter_.m_cullFront = 0;
}

void ModelPainter::WindOutward(bool reversed) {
  if (m_cullFront == 0) return;
  const GLenum front = static_cast<GLenum>(m_cullFront);
  glFrontFace(reversed ? (front == GL_CCW ? GL_CW : GL_CCW) : front);
}
