// Back-face culling for the engine's solids. Every solid the engine draws
// (prism, box, cone) is closed, so wherever one of its back faces lies, a
// front face of the same solid lies nearer the eye: with the depth test on,
// back faces never make a pixel, yet they are half of what the rasteriser
// gets. A draw method holds a CullHiddenFaces for its duration to leave
// them out; the pixels stay those of the full drawing.
#pragma once

#include "model_painter.h"

class ModelPainter::CullHiddenFaces {
 public:
  // Culls only while hidden-surface removal decides what is seen (render
  // mode, depth test writing with LESS or LEQUAL, filled polygons, no
  // blending or stencil) and the caller has no culling of its own. Feedback
  // and selection keep every face.
  explicit CullHiddenFaces(ModelPainter &painter);
  ~CullHiddenFaces();
  CullHiddenFaces(const CullHiddenFaces &) = delete;
  CullHiddenFaces &operator=(const CullHiddenFaces &) = delete;

 private:
  ModelPainter &painter_;
  bool active_ = false;
  int cullMode_ = 0;
  int frontFace_ = 0;
};
