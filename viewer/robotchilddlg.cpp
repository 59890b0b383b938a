/*
 * Builds the panel's children from the shared control table, keeps them in a map by id, and places
 * them by the layout arithmetic minus the current scroll offset. Size, scrollbar and wheel events
 * go to the PanelScroll model first; the panel then lays itself out again and keeps its bar on the
 * model's position. Combo changes and button clicks are forwarded to the PanelCommands view, and
 * the view pushes state back through SelectManualView, ShowModelVariant and ShowAxisPanel.
 * m_bManualView is the state shared by the view-angle combo, the turn buttons and the reset
 * button.
 */
#include "robotchilddlg.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "panel_commands.h"
#include "resource.h"
#include "view_navigation.h"
#include "view_presets.h"

namespace {

using orvanta::PanelControlKind;

wxString U8(const char *text) { return wxString::FromUTF8(text); }

// Bitmaps of the turn and help buttons: the toolkit's stock art.
wxArtID ArtFor(int id) {
  // Any id not listed here, such as another image button, gets the home arrow.
  switch (id) {
    case IDC_HELP_BUTTON: return wxART_HELP;
    case IDC_PITCH_UP: return wxART_GO_UP;
    case IDC_PITCH_DOWN: return wxART_GO_DOWN;
    case IDC_YAW_LEFT: return wxART_GO_BACK;
    case IDC_YAW_RIGHT: return wxART_GO_FORWARD;
    default: return wxART_GO_HOME;
  }
}

// The layout gives labels and combos 15 or 20 pixels of height, too little
// for the toolkit's fonts and combo frames: a label grows to its best
// height and a combo to 26 pixels, the least that shows its text, both
// downwards into free space (the top edges stay where the layout puts them).
int DisplayHeight(const orvanta::PanelControl &c, wxWindow *w) {
  switch (c.kind) {
    case PanelControlKind::Label: return std::max(c.rect.height, w->GetBestSize().y);
    case PanelControlKind::Combo: return std::max(c.rect.height, 26);
    default: return c.rect.height;
  }
}

}  // namespace

wxBEGIN_EVENT_TABLE(CRobotChildDlg, wxPanel)
  EVT_SIZE(CRobotChildDlg::OnSize)
  EVT_SCROLLWIN(CRobotChildDlg::OnVScroll)
  EVT_MOUSEWHEEL(CRobotChildDlg::OnMouseWheel)
  EVT_LEFT_DOWN(CRobotChildDlg::OnLButtonDown)
  EVT_LEFT_UP(CRobotChildDlg::OnLButtonUp)
  EVT_KILL_FOCUS(CRobotChildDlg::OnKillFocus)
  EVT_MOUSE_CAPTURE_LOST(CRobotChildDlg::OnCaptureLost)
  EVT_CHAR_HOOK(CRobotChildDlg::OnCharHook)
  EVT_CHOICE(IDC_VIEW_ANGLE, CRobotChildDlg::OnSelchangeViewAngle)
  EVT_CHOICE(IDC_MODEL, CRobotChildDlg::OnSelchangeModel)
  EVT_BUTTON(IDC_PITCH_UP, CRobotChildDlg::OnPitchUp)
  EVT_BUTTON(IDC_PITCH_DOWN, CRobotChildDlg::OnPitchDown)
  EVT_BUTTON(IDC_YAW_LEFT, CRobotChildDlg::OnYawLeft)
  EVT_BUTTON(IDC_YAW_RIGHT, CRobotChildDlg::OnYawRight)
  EVT_BUTTON(IDC_VIEW_RESET, CRobotChildDlg::OnViewReset)
  EVT_BUTTON(IDC_CONNECT, CRobotChildDlg::OnConnect)
  EVT_BUTTON(IDC_DISCONNECT, CRobotChildDlg::OnDisconnect)
  EVT_BUTTON(IDC_REDETECT, CRobotChildDlg::OnRedetect)
  EVT_BUTTON(IDC_SETTINGS, CRobotChildDlg::OnSettings)
  EVT_BUTTON(IDC_SHOW_COOR, CRobotChildDlg::OnShowCoor)
  EVT_BUTTON(IDC_HELP_BUTTON, CRobotChildDlg::OnHelp)
  EVT_BUTTON(IDC_XYZ_DEMO, CRobotChildDlg::OnXyzDemo)
wxEND_EVENT_TABLE()

CRobotChildDlg::CRobotChildDlg(PanelCommands *view, wxWindow *parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(orvanta::kPanelWidth, 100),
              wxVSCROLL | wxBORDER_THEME | wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      m_pView(view) {
  // CreateControls must come first: DoDataExchange dereferences the combo pointers and the
  // disconnect button, which exist only once the controls are made.
  CreateControls();
  DoDataExchange();
  // Until the first resize replaces it, the range is that of an empty dialog.
  SetScrollbar(wxVERTICAL, 0, 0, 100);
}

void CRobotChildDlg::CreateControls() {
  for (const orvanta::PanelControl &c : orvanta::PanelControls()) {
    const wxPoint pos(c.rect.x, c.rect.y);
    // A width of zero or less in the table is created 10 pixels wide; LayoutControls sets the real
    // size later.
    const wxSize size(c.rect.width > 0 ? c.rect.width : 10, c.rect.height);
    wxWindow *w = nullptr;
    switch (c.kind) {
      case PanelControlKind::Label:
        w = new wxStaticText(this, c.id, U8(c.text), pos, size, wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
        break;
      case PanelControlKind::Combo: {
        auto *choice = new wxChoice(this, c.id, pos, size);
        if (c.id == IDC_VIEW_ANGLE) {
          for (const std::string &item : orvanta::ViewAngleItems()) choice->Append(U8(item.c_str()));
          m_cbViewAngle = choice;
        } else {
          // These two texts must stay identical to the ones OnSelchangeModel compares against, or
          // a model choice only refreshes the view.
          choice->Append(U8("模型 0"));
          choice->Append(U8("模型 1"));
          m_cbModel = choice;
        }
        w = choice;
        break;
      }
      case PanelControlKind::ImageButton:
      case PanelControlKind::Button: {
        auto *button = new wxButton(this, c.id, U8(c.text), pos, size);
        if (c.kind == PanelControlKind::ImageButton)
          button->SetBitmap(wxArtProvider::GetBitmap(ArtFor(c.id), wxART_BUTTON, wxSize(24, 24)));
        // The help button's tooltip is the help file's name; every other button shows its own
        // caption.
        button->SetToolTip(U8(c.id == IDC_HELP_BUTTON ? "OrvantaHelp.chm" : c.text));
        button->SetCursor(wxCursor(wxCURSOR_HAND));
        w = button;
        break;
      }
      case PanelControlKind::ValueEdit:
        w = new wxTextCtrl(this, c.id, wxEmptyString, pos, size, wxTE_READONLY | wxBORDER_SIMPLE);
        break;
    }
    // The wheel scrolls the panel wherever it points inside it.
    w->Bind(wxEVT_MOUSEWHEEL, &CRobotChildDlg::OnMouseWheel, this);
    // Keyed by control id; a second table entry with the same id would replace the first in the
    // map.
    m_controls[c.id] = w;
  }
}

void CRobotChildDlg::DoDataExchange() {
  // Item 0 of the view-angle list is the manual view, matching m_bManualView's start value of
  // true. Disconnect stays disabled until ShowAxisPanel reports a connection.
  m_cbViewAngle->SetSelection(0);
  m_cbModel->SetSelection(0);
  Control(IDC_DISCONNECT)->Disable();
  // The text names what a click will do.
  Control(IDC_SHOW_COOR)->SetLabel(U8(m_pView->ShowsCoordinates() ? "隐藏坐标系" : "显示坐标系"));
}

// Unknown ids give nullptr, so callers that dereference the result directly rely on the id being
// in the control table.
wxWindow *CRobotChildDlg::Control(int id) const {
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

void CRobotChildDlg::LayoutControls() {
  const int cw = GetClientSize().x;
  // The scroll position is subtracted from every y, so a control laid out at y = 500 with the
  // panel scrolled by 120 sits at 380 on screen.
  const int offset = m_scroll.Position();
  for (const orvanta::PanelControl &c : orvanta::PanelControls()) {
    wxWindow *w = Control(c.id);
    if (!w) continue;
    // A control the layout does not place keeps its created place, scrolled.
    orvanta::PanelRect r = orvanta::PanelControlRect(c, cw).value_or(c.rect);
    // Combos also need room for their arrow beside the text.
    const int width = c.kind == PanelControlKind::Combo ? std::max(r.width, 88) : r.width;
    w->SetSize(r.x, r.y - offset, width, DisplayHeight(c, w));
  }
}

// The scroll model is resized first so that its position is clamped to the new client height
// before the layout uses it. The bar then gets the client height as its page and the content
// height as its range.
void CRobotChildDlg::OnSize(wxSizeEvent &event) {
  const int cy = GetClientSize().y;
  m_scroll.Resize(cy);
  LayoutControls();
  SetScrollbar(wxVERTICAL, 0, cy, m_scroll.ContentHeight());
  Refresh();
  event.Skip();
}

// A zero delta means the position did not move, so nothing is laid out or repainted. Otherwise
// Refresh plus Update repaints at once rather than at the next idle time.
void CRobotChildDlg::ApplyScroll(int delta) {
  if (delta == 0) return;
  LayoutControls();
  SetScrollPos(wxVERTICAL, m_scroll.Position());
  Refresh(true);
  Update();
}

// Toolkit scroll events are mapped onto the model's requests; any other type goes in as Other with
// the event's position.
void CRobotChildDlg::OnVScroll(wxScrollWinEvent &event) {
  if (event.GetOrientation() != wxVERTICAL) return;
  using R = orvanta::ScrollRequest;
  const wxEventType type = event.GetEventType();
  R request = R::Other;
  if (type == wxEVT_SCROLLWIN_LINEUP) request = R::LineUp;
  else if (type == wxEVT_SCROLLWIN_LINEDOWN) request = R::LineDown;
  else if (type == wxEVT_SCROLLWIN_PAGEUP) request = R::PageUp;
  else if (type == wxEVT_SCROLLWIN_PAGEDOWN) request = R::PageDown;
  else if (type == wxEVT_SCROLLWIN_THUMBRELEASE) request = R::ThumbPosition;
  else if (type == wxEVT_SCROLLWIN_THUMBTRACK) request = R::ThumbTrack;
  // When the model returns no delta, nothing is moved, but the bar is still checked below.
  std::optional<int32_t> delta = m_scroll.Scroll(request, event.GetPosition());
  if (delta) ApplyScroll(*delta);
  // The toolkit may have moved its bar on its own: keep it on our position.
  if (GetScrollPos(wxVERTICAL) != m_scroll.Position()) SetScrollPos(wxVERTICAL, m_scroll.Position());
}

// The handler is also bound on every child, so the mouse is tested in screen coordinates against
// the panel's own rectangle rather than by the event's child-relative position.
void CRobotChildDlg::OnMouseWheel(wxMouseEvent &event) {
  if (GetScreenRect().Contains(wxGetMousePosition())) ApplyScroll(m_scroll.Wheel(event.GetWheelRotation()));
}

// Takes the focus so the char hook sees Enter and Esc. The capture is released on button up or
// focus loss, and OnCaptureLost exists because the toolkit requires a handler when a window
// captures the mouse.
void CRobotChildDlg::OnLButtonDown(wxMouseEvent &event) {
  SetFocus();
  if (!HasCapture()) CaptureMouse();
  m_ptDown = event.GetPosition();
  event.Skip();
}

void CRobotChildDlg::OnLButtonUp(wxMouseEvent &event) {
  if (HasCapture()) ReleaseMouse();
  event.Skip();
}

// The event is passed on first, then any capture this panel still holds is dropped.
void CRobotChildDlg::OnKillFocus(wxFocusEvent &event) {
  event.Skip();
  if (HasCapture()) ReleaseMouse();
}

// Enter and Esc end in the empty OnOK and OnCancel and are not skipped, so they never reach the
// toolkit's default dialog handling.
void CRobotChildDlg::OnCharHook(wxKeyEvent &event) {
  // Enter on a focused button still presses it.
  if (!dynamic_cast<wxButton *>(FindFocus())) {
    switch (event.GetKeyCode()) {
      case WXK_RETURN:
      case WXK_NUMPAD_ENTER: OnOK(); return;
      case WXK_ESCAPE: OnCancel(); return;
      default: break;
    }
  }
  event.Skip();
}

void CRobotChildDlg::SelectManualView() {
  m_cbViewAngle->SetSelection(0);
  m_bManualView = true;
}

// An out-of-range variant is ignored. A programmatic SetSelection sends no choice event, so
// OnSelchangeModel does not run.
void CRobotChildDlg::ShowModelVariant(int32_t variant) {
  if (variant >= 0 && variant < static_cast<int32_t>(m_cbModel->GetCount()) && m_cbModel->GetSelection() != variant)
    m_cbModel->SetSelection(variant);
}

void CRobotChildDlg::ShowAxisPanel(const orvanta::live::AxisPanel &panel) {
  Control(IDC_CONNECT)->Enable(!panel.connected);
  Control(IDC_DISCONNECT)->Enable(panel.connected);
  // Each group's six fields have consecutive ids from its first id; for example, the third virtual
  // command field is IDC_VIRT_DPOS + 2.
  const std::pair<int, const std::array<orvanta::live::PanelField, 6> *> fields[] = {
      {IDC_JOINT_DPOS, &panel.jointDpos},
      {IDC_VIRT_DPOS, &panel.virtDpos},
      {IDC_WORLD_DPOS, &panel.worldDpos},
      {IDC_JOINT_MPOS, &panel.jointMpos}};
  for (const auto &[first, group] : fields) {
    for (int i = 0; i < 6; ++i) {
      // An id that is missing or is not a text field is skipped.
      auto *edit = dynamic_cast<wxTextCtrl *>(Control(first + i));
      if (!edit) continue;
      const orvanta::live::PanelField &f = (*group)[static_cast<size_t>(i)];
      const wxString text = U8(f.text.c_str());
      // ChangeValue sends no text event, and writing only changed texts avoids repainting fields
      // whose values are unchanged.
      if (edit->GetValue() != text) edit->ChangeValue(text);
      edit->Enable(f.enabled);
    }
  }
  const std::pair<int, const std::array<std::string, 6> *> labels[] = {
      {IDC_JOINT_AXIS_NO, &panel.jointAxisNo}, {IDC_WORLD_AXIS_NO, &panel.worldAxisNo},
      {IDC_MPOS_AXIS_NO, &panel.mposAxisNo}};
  for (const auto &[first, group] : labels) {
    for (int i = 0; i < 6; ++i) {
      wxWindow *label = Control(first + i);
      const wxString text = U8((*group)[static_cast<size_t>(i)].c_str());
      if (label && label->GetLabel() != text) label->SetLabel(text);
    }
  }
}

// ---------------------------------------------------------------- commands

void CRobotChildDlg::OnSelchangeViewAngle(wxCommandEvent &) {
  // Whether the chosen preset leaves the view manual is decided by the view, and its answer
  // becomes the flag the turn buttons pass on.
  std::string text(m_cbViewAngle->GetStringSelection().utf8_str());
  m_bManualView = m_pView->ApplyViewPreset(text);
}

void CRobotChildDlg::OnSelchangeModel(wxCommandEvent &) {
  const wxString text = m_cbModel->GetStringSelection();
  // A model change clears the manual flag before the view acts; any text other than the two
  // variants only refreshes the view.
  m_bManualView = false;
  if (text == U8("模型 0")) m_pView->SelectVariant(0);
  else if (text == U8("模型 1")) m_pView->SelectVariant(1);
  else m_pView->RefreshView();
}

void CRobotChildDlg::OnPitchUp(wxCommandEvent &) {
  // The turn buttons pass the manual flag so the view knows whether the turn starts from a preset
  // or from the user's own angles.
  m_pView->TurnView(orvanta::TurnButton::PitchUp, m_bManualView);
}

void CRobotChildDlg::OnPitchDown(wxCommandEvent &) {
  m_pView->TurnView(orvanta::TurnButton::PitchDown, m_bManualView);
}

void CRobotChildDlg::OnYawLeft(wxCommandEvent &) {
  m_pView->TurnView(orvanta::TurnButton::YawLeft, m_bManualView);
}

void CRobotChildDlg::OnYawRight(wxCommandEvent &) {
  m_pView->TurnView(orvanta::TurnButton::YawRight, m_bManualView);
}

// Reset puts the combo back on the manual item and sets the flag to match, just as
// SelectManualView does.
void CRobotChildDlg::OnViewReset(wxCommandEvent &) {
  m_cbViewAngle->SetSelection(0);
  m_pView->ResetViewAngles();
  m_bManualView = true;
}

// Connection and command buttons forward straight to the view; the connect and disconnect enable
// states change only through ShowAxisPanel.
void CRobotChildDlg::OnConnect(wxCommandEvent &) { m_pView->OnConnect(); }
void CRobotChildDlg::OnDisconnect(wxCommandEvent &) { m_pView->Disconnect(); }
void CRobotChildDlg::OnRedetect(wxCommandEvent &) { m_pView->OnRedetect(); }
void CRobotChildDlg::OnSettings(wxCommandEvent &) { m_pView->OnSettings(); }
void CRobotChildDlg::OnXyzDemo(wxCommandEvent &) { m_pView->StartXyzDemo(); }
void CRobotChildDlg::OnHelp(wxCommandEvent &) { m_pView->OpenHelp(); }

// The view's answer after the toggle chooses the caption, so the label names what the next click
// will do.
void CRobotChildDlg::OnShowCoor(wxCommandEvent &) {
  const bool shown = m_pView->ToggleCoordinates();
  Control(IDC_SHOW_COOR)->SetLabel(U8(shown ? "隐藏坐标系" : "显示坐标系"));
}
