// The drawing engine's one object: it builds a model record for every
// catalogue entry, keeps the one of the connected robot and draws it with
// fixed-function OpenGL from the robot state on every repaint.
#pragma once

#include <cstdint>
#include <vector>

#include "frame_table.h"

// What a part is drawn as; the three dimension values of the part size it.
enum DrawKind : int32_t {
  DRAW_NONE = 0,
  DRAW_CYLINDER = 1,
  DRAW_BOX = 2,
  DRAW_ROUND_BAR = 3,
  DRAW_HALF_ROUND_BAR = 4,
  DRAW_COLUMN_JOINT = 5,
  DRAW_ELBOW = 6,
  DRAW_OPEN_ELBOW = 7,
  DRAW_SKIP = 8,
  DRAW_GUIDE_LINE = 9,
  DRAW_AXIS_TRIAD = 10,
  DRAW_CUSTOM = 20,  // 20..27: drawn by the draw method itself
  DRAW_CUSTOM_LAST = 27,
};

// Colour rows used as materials (ambient, diffuse, specular) and their shininess.
constexpr int kColourRows = 7;
extern const float g_fAmbient[kColourRows][3];
extern const float g_fDiffuse[kColourRows][3];
extern const float g_fSpecular[kColourRows][3];
extern const float g_fShininess;

// A draw method's single-precision working copy of a record, with the
// coupling table transposed to one group of four per joint axis.
struct PartArrays {
  int32_t iDraw[kPartCount];
  float fParametersInfor[kPartCount][3];
  float fTranslatedInfor[kPartCount][3];
  float fRotatedInfor[kPartCount][3];
  int32_t iTogetherInfor[kJointAxes][4];
  float fOCoorInfor[3];
  float fScale;
};
PartArrays UnpackRecord(const ModelRecord &record);

class CModelStore {
 public:
  CModelStore();
  ~CModelStore();
  CModelStore(const CModelStore &) = delete;
  CModelStore &operator=(const CModelStore &) = delete;

  // Builds every entry's record and selects the one matching g_iFrame,
  // g_iFrameAxes and g_iFrameVariant: 0 when found, 1 when not.
  int BuildAndSelect();
  // Sets g_fAngleScale from the controller's UNITS of axis (-1: none).
  void LoadAngleScale(int axis, float pulsesPerRevolution);
  void BeginDraw();
  void Draw();
  void DrawGantry();

  // Draw methods (reached through FrameModelEntry::pfnDraw).
  void DrawLinkChain(ModelRecord record);
  void DrawScara(ModelRecord record);

  // Multiplies the current matrix by the placement of one part. Returns
  // false when a step could not be applied (a non-finite value): the part
  // must then not be drawn.
  bool PlacePart(const ModelRecord &record, int part, const int32_t *iDraw,
                 const float (*fParametersInfor)[3], const float (*fTranslatedInfor)[3],
                 const float (*fRotatedInfor)[3], const int32_t (*iTogetherInfor)[4],
                 const float *fOCoorInfor, float fScale);
  // Draws one part at the current origin by its DrawKind.
  void DrawPart(const ModelRecord &record, int part, const int32_t *iDraw,
                const float (*fParametersInfor)[3], const float (*fTranslatedInfor)[3],
                const float (*fRotatedInfor)[3], const int32_t (*iTogetherInfor)[4],
                const float *fOCoorInfor, float fScale);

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
  void DrawAxisTriad(double x, double y, double z, double size);

  // SCARA fixed geometry drawn in place of parts 0 and 4.
  void DrawScaraBase();
  void DrawScaraQuill();

  // Geometry helpers. They return false (and write zeros) for degenerate
  // input: collinear points, a zero-length vector.
  bool TriangleNormal(const float *p1, const float *p2, const float *p3, float *out);
  bool VectorAngle(double ux0, double uy0, double uz0, double ux1, double uy1, double uz1,
                   double vx0, double vy0, double vz0, double vx1, double vy1, double vz1,
                   double *out);
  void CrossProduct(double ux0, double uy0, double uz0, double ux1, double uy1, double uz1,
                    double vx0, double vy0, double vz0, double vx1, double vy1, double vz1,
                    double *out);

  bool m_bBuilt = false;     // a build has run; triad parts draw only then
  ModelRecord m_Current{};   // the selected model (zeroed: nothing to draw)

 private:
  struct Block {
    double v[kPartCount][3];
  };
  void RunDefinitions();
  int UnitsAxisOf(const ModelRecord &record) const;
  template <class Material, class BeforePass, class Custom>
  void DrawParts(const ModelRecord &record, const PartArrays &a, Material material,
                 BeforePass beforePass, Custom custom);
  void DrawLinkChainBlock(const PartArrays &a, int part, float lineWidth);
  void DrawLinkChainTriad(const PartArrays &a);

  // While a draw method runs with hidden-surface removal on, the back faces
  // of its closed solids are culled; m_cullFront is then the winding
  // (GL_CCW or GL_CW) that faces the viewer from outside, 0 otherwise.
  class CullHiddenFaces;
  void WindOutward(bool reversed);
  unsigned m_cullFront = 0;

  std::vector<Block> m_blocks;  // 3 per entry: parameters, translated, rotated
  std::vector<double (*)[3]> m_ppParameters;
  std::vector<double (*)[3]> m_ppTranslated;
  std::vector<double (*)[3]> m_ppRotated;
  std::vector<ModelRecord> m_pModels;
};

// Matrix helpers (3x3 matrices as nine doubles); all return 0.
int EulerToMatrix(const double *angles, double *out);
int MatrixTimesVector(const double *m, const double *v, double *out);
int MatrixProduct(const double (*a)[3], const double (*b)[3], double *out);
