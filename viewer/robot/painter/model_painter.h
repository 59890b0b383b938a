// The thin OpenGL side of the drawing engine: materials, the solids and
// lines the part kinds are made of, the triad, and the application of the
// steps the placement math computes. It reads nothing but its arguments;
// what it draws goes to the current OpenGL context at the current matrix.
#pragma once

#include <cstdint>

#include "family_rules.h"
#include "frame_table.h"
#include "part_arrays.h"
#include "robot_state.h"
#include "transform.h"

// Colour rows used as materials (ambient, diffuse, specular) and their shininess.
constexpr int kColourRows = 7;
extern const float g_fAmbient[kColourRows][3];
extern const float g_fDiffuse[kColourRows][3];
extern const float g_fSpecular[kColourRows][3];
extern const float g_fShininess;

class ModelPainter {
 public:
  ModelPainter() = default;
  ModelPainter(const ModelPainter &) = delete;
  ModelPainter &operator=(const ModelPainter &) = delete;

  // The general draw method: the common frame, the family's linkage block
  // on every pass and the triad where the family places it.
  void DrawLinkChain(const ModelRecord &record, const RobotState &state);
  // The XYZ demo gantry, moved by the world positions.
  void DrawGantry(const RobotState &state);

  // Multiplies the current matrix by the placement of one part. Returns
  // false when a step could not be computed (a non-finite value): the part
  // must then not be drawn.
  bool PlacePart(const ModelRecord &record, int part, const float (*fTranslatedInfor)[3],
                 const float (*fRotatedInfor)[3], const int32_t (*iTogetherInfor)[4], float fScale,
                 const RobotState &state);
  // Draws one part at the current origin by its DrawKind.
  void DrawPart(const ModelRecord &record, int part, const int32_t *iDraw, const float (*fParametersInfor)[3],
                const RobotState &state);
  // The triad every draw method but the link chain ends with: at the
  // record's triad point, when the state shows triads.
  void DrawRecordTriad(const ModelRecord &record, const PartArrays &a, const RobotState &state);
  // The common frame of every draw method: each of the 16 parts between a
  // matrix push and pop, with its material, its placement, its kind and the
  // method's own geometry for its custom kinds (draw_parts.h).
  template <class Material, class BeforePass, class Custom>
  void DrawParts(const ModelRecord &record, const PartArrays &a, const RobotState &state, Material material,
                 BeforePass beforePass, Custom custom);

  // Matrix calls for the draw methods, which include no OpenGL header.
  void ApplySteps(const orvanta_engine::Steps &steps);
  void PushMatrix();
  void PopMatrix();
  void Translate(float x, float y, float z);
  void Rotate(float degrees, float x, float y, float z);

  // Lines drawn while one lives have the given width; the caller's width
  // comes back when it ends.
  class WideLines {
   public:
    WideLines(ModelPainter &painter, float width);
    ~WideLines();
    WideLines(const WideLines &) = delete;
    WideLines &operator=(const WideLines &) = delete;

   private:
    float restore_ = 1.0f;
  };

  // Composite shapes of the part kinds.
  void DrawRoundBar(double length, double width, double height);
  void DrawHalfRoundBar(double length, double width, double height);
  void DrawColumnJoint(double radius, double height, int sides);
  void DrawColumnJointCobot(double radius, double height, int sides);
  void DrawElbow(double radius, double height, int sides);
  void DrawElbowCobot(double radius, double height, int sides);
  void DrawOpenElbow(double radius, double height, int sides);
  void DrawJointColumnCobot(double radius, double height, int sides);

  // Primitives and materials.
  void SetMaterial(int level);       // grey part materials 1..3
  void SetColourMaterial(int row);   // colour rows 0..6
  void DrawBox(double length, double width, double height);
  void DrawPrism(double radius, double height, int sides);
  void DrawLine(const double *start, const double *end);
  void DrawDashedLine(const double *start, const double *end);
  void DrawAxisTriad(double x, double y, double z, double size, const TriadStyle &style);

  // Geometry helpers. They return false (and write zeros) for degenerate
  // input: collinear points, a zero-length vector.
  bool TriangleNormal(const float *p1, const float *p2, const float *p3, float *out);
  bool VectorAngle(double ux0, double uy0, double uz0, double ux1, double uy1, double uz1,
                   double vx0, double vy0, double vz0, double vx1, double vy1, double vz1,
                   double *out);
  void CrossProduct(double ux0, double uy0, double uz0, double ux1, double uy1, double uz1,
                    double vx0, double vy0, double vz0, double vx1, double vy1, double vz1,
                    double *out);

  // While a draw method runs with hidden-surface removal on, the back faces
  // of its closed solids are culled (hidden_faces.h).
  class CullHiddenFaces;

  bool m_bBuilt = false;  // a build has run; triad parts draw only then

 private:
  void DrawLinkBlock(const ModelRecord &record, const LinkBlock &block, const PartArrays &a, int part,
                     const RobotState &state);
  void WindOutward(bool reversed);
  // The winding (GL_CCW or GL_CW) that faces the viewer from outside while
  // back faces are culled, 0 otherwise.
  unsigned m_cullFront = 0;
};

// The general draw method as a table entry's draw method.
DrawMethodFn DrawLinkChain;

// Matrix helpers (3x3 matrices as nine doubles); all return 0.
int EulerToMatrix(const double *angles, double *out);
int MatrixTimesVector(const double *m, const double *v, double *out);
int MatrixProduct(const double (*a)[3], const double (*b)[3], double *out);
