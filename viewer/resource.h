// Control ids of the control panel: the panel's event table, its layout
// table (panel_layout.cpp) and the view's axis fields name each control by
// these numbers; the field groups count up from their first id.
#pragma once

enum PanelControlId {
  IDC_VIEW_ANGLE_LABEL = 1028,
  IDC_VIEW_ANGLE = 1029,
  IDC_MODEL_LABEL = 1030,
  IDC_MODEL = 1109,
  IDC_HELP_BUTTON = 1098,
  IDC_PITCH_UP = 1038,
  IDC_PITCH_DOWN = 1039,
  IDC_YAW_LEFT = 1040,
  IDC_YAW_RIGHT = 1041,
  IDC_VIEW_RESET = 1042,
  IDC_CONNECT = 1043,
  IDC_DISCONNECT = 1044,
  IDC_REDETECT = 1063,
  IDC_SETTINGS = 1064,
  IDC_SHOW_COOR = 1066,
  IDC_XYZ_DEMO = 1095,
  IDC_JOINT_DPOS_LABEL = 1067,
  IDC_JOINT_MPOS_LABEL = 1070,
  IDC_VIRT_DPOS_LABEL = 1068,
  IDC_WORLD_DPOS_LABEL = 1069,
  IDC_JOINT_DPOS = 1015,     // + i, i = 0..5
  IDC_VIRT_DPOS = 1045,      // + i
  IDC_WORLD_DPOS = 1051,     // + i
  IDC_JOINT_MPOS = 1057,     // + i
  IDC_JOINT_AXIS_NO = 1071,  // + i
  IDC_VIRT_AXIS_NAME = 1077, // + i
  IDC_WORLD_AXIS_NO = 1083,  // + i
  IDC_MPOS_AXIS_NO = 1089,   // + i
};
