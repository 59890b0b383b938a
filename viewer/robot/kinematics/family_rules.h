// What a robot family may add to the generic placement and drawing: the
// steps of its kinematics that a plain chain of parts cannot express, the
// rods and platform of its parallel linkage, where its link-chain triad
// sits and how its triads point. Each family file fills one FamilyRules per
// kind and hangs it on the kind's g_FrameTable entries; the generic code
// asks the rules and never the FRAME number. All of it is plain math.
#pragma once

#include <cstdint>

#include "part_arrays.h"
#include "robot_state.h"
#include "transform.h"

// What a placement rule reads: the robot state, the record's coupling
// table (one group of four per joint axis) and its scale.
struct PlaceContext {
  const RobotState &state;
  const int32_t (*axes)[4];
  float fScale;
  int32_t code(int j) const { return axes[j][3]; }
};

// How the coordinate triad's heads point.
struct TriadStyle {
  bool xAtNegativeEnd = false;
  bool yDown = false;
  bool zDown = false;
  bool zIsSecondAxis = false;  // a two-axis robot whose vertical axis is its second: no Y, Z drawn green
};

// The rods of a parallel linkage and the platform they carry, drawn on
// every pass of the part loop with thick lines.
struct LinkBlock {
  struct Rod {
    double start[3];
    double end[3];
  };
  bool draw = false;  // false: the linkage cannot be drawn (a zero divisor, rods that are not finite)
  int rodCount = 0;
  Rod rods[3] = {};
  int platformPart = -1;  // the pass that draws the platform: the prism of that part
  // The platform is that part drawn by its own kind, where the block puts
  // it; the part loop then leaves the part out, so no second, static copy
  // is drawn.
  bool platformByKind = false;
  orvanta_engine::Steps platform;
  bool hasTool = false;   // a tool stub from the platform's origin
  orvanta_engine::Steps toolTurn;  // after the platform's placement
  int toolMaterial = 0;            // grey level for the stub, 0 = the platform's
  double tool[3] = {0, 0, 0};
};

struct FamilyRules {
  // Steps of joint axis j at its chain step, before its plain motion;
  // returns true when they replace the motion.
  bool (*jointSteps)(orvanta_engine::Steps &steps, int j, const PlaceContext &c) = nullptr;
  // Steps after the chain, before the part's fixed rotation.
  void (*beforeTurn)(orvanta_engine::Steps &steps, int part, const PlaceContext &c) = nullptr;
  // Steps after the part's fixed rotation.
  void (*afterTurn)(orvanta_engine::Steps &steps, int part, const PlaceContext &c) = nullptr;
  // The linkage block of the link-chain draw method.
  void (*linkBlock)(LinkBlock *block, const PartArrays &a, const RobotState &state) = nullptr;
  // Moves the link-chain triad from the base point (x, y) to where the
  // family shows it.
  void (*triadPlacement)(orvanta_engine::Steps &steps, double *x, double *y, const PartArrays &a,
                         const RobotState &state) = nullptr;
  // Changes the triad style the direction settings give.
  void (*triadStyle)(TriadStyle *style, const RobotState &state) = nullptr;
  // The controller axis whose UNITS sets the angle scale, when it is not the
  // joint axis the record names.
  int32_t (*unitsAxis)(const ModelRecord &record, const RobotState &state) = nullptr;
  // Joints and elbows drawn as the collaborative arms' housings.
  bool collaborativeShapes = false;

  // A family file writes its rules as one constant expression:
  //   constexpr FamilyRules kRules = FamilyRules{}.JointSteps(f).TriadStyle(g);
  using JointStepsFn = bool (*)(orvanta_engine::Steps &, int, const PlaceContext &);
  using PartStepsFn = void (*)(orvanta_engine::Steps &, int, const PlaceContext &);
  using LinkBlockFn = void (*)(LinkBlock *, const PartArrays &, const RobotState &);
  using TriadPlacementFn = void (*)(orvanta_engine::Steps &, double *, double *, const PartArrays &,
                                    const RobotState &);
  using TriadStyleFn = void (*)(TriadStyle *, const RobotState &);
  using UnitsAxisFn = int32_t (*)(const ModelRecord &, const RobotState &);
  constexpr FamilyRules JointSteps(JointStepsFn f) const { return With(&FamilyRules::jointSteps, f); }
  constexpr FamilyRules BeforeTurn(PartStepsFn f) const { return With(&FamilyRules::beforeTurn, f); }
  constexpr FamilyRules AfterTurn(PartStepsFn f) const { return With(&FamilyRules::afterTurn, f); }
  constexpr FamilyRules Linkage(LinkBlockFn f) const { return With(&FamilyRules::linkBlock, f); }
  constexpr FamilyRules TriadAt(TriadPlacementFn f) const { return With(&FamilyRules::triadPlacement, f); }
  constexpr FamilyRules Triad(TriadStyleFn f) const { return With(&FamilyRules::triadStyle, f); }
  constexpr FamilyRules UnitsFrom(UnitsAxisFn f) const { return With(&FamilyRules::unitsAxis, f); }
  constexpr FamilyRules Collaborative() const { return With(&FamilyRules::collaborativeShapes, true); }

 private:
  template <class T>
  constexpr FamilyRules With(T FamilyRules::*field, T value) const {
    FamilyRules r = *this;
    r.*field = value;
    return r;
  }
};

// The rules of a record's entry; a record without an entry (or an entry
// without rules) has the empty set.
const FamilyRules &RulesOf(const ModelRecord &record);
// The triad style of the robot drawn from record in state.
TriadStyle TriadStyleOf(const ModelRecord &record, const RobotState &state);
