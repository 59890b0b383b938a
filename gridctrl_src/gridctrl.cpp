#include "gridctrl.h"

#include <dlfcn.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <wx/dataobj.h>
#include <wx/dnd.h>

#include "editornote.h"
#include "griddroptarget.h"
#include "gridprintout.h"
#include "inplaceedit.h"
#include "memdc.h"
#include "titletip.h"
#include "wxgridclipboard.h"

wxDEFINE_EVENT(EVT_GRID_NOTIFY, CGridNotifyEvent);
wxDEFINE_EVENT(EVT_GRID_COMMAND, wxCommandEvent);

int CGridNotifyEvent::GetRow() const {
  if (!m_pHdr) return -1;
  if (m_pHdr->code == GRID_NEED_CELL_INFO) return reinterpret_cast<CELL_REQUEST*>(m_pHdr)->item.row;
  if (m_pHdr->code == GRID_CACHE_RANGE) return -1;
  return reinterpret_cast<CELL_NOTIFY*>(m_pHdr)->row;
}

int CGridNotifyEvent::GetCol() const {
  if (!m_pHdr) return -1;
  if (m_pHdr->code == GRID_NEED_CELL_INFO) return reinterpret_cast<CELL_REQUEST*>(m_pHdr)->item.col;
  if (m_pHdr->code == GRID_CACHE_RANGE) return -1;
  return reinterpret_cast<CELL_NOTIFY*>(m_pHdr)->col;
}

CELL_INFO* CGridNotifyEvent::GetCellInfo() const {
  return m_pHdr && m_pHdr->code == GRID_NEED_CELL_INFO ? &reinterpret_cast<CELL_REQUEST*>(m_pHdr)->item : nullptr;
}

const CCellArea* CGridNotifyEvent::GetRange() const {
  return m_pHdr && m_pHdr->code == GRID_CACHE_RANGE ? &reinterpret_cast<RANGE_HINT*>(m_pHdr)->range : nullptr;
}

wxBEGIN_EVENT_TABLE(CGridCtrl, wxWindow)
  EVT_PAINT(CGridCtrl::OnPaint)
  EVT_ERASE_BACKGROUND(CGridCtrl::OnEraseBackground)
  EVT_SCROLLWIN(CGridCtrl::OnScrollWin)
  EVT_MOUSEWHEEL(CGridCtrl::OnMouseWheelEvent)
  EVT_SIZE(CGridCtrl::OnSizeEvent)
  EVT_SYS_COLOUR_CHANGED(CGridCtrl::OnSysColourChanged)
  EVT_LEFT_DOWN(CGridCtrl::OnMouse)
  EVT_LEFT_UP(CGridCtrl::OnMouse)
  EVT_LEFT_DCLICK(CGridCtrl::OnMouse)
  EVT_RIGHT_UP(CGridCtrl::OnMouse)
  EVT_RIGHT_DOWN(CGridCtrl::OnMouse)
  EVT_MIDDLE_DOWN(CGridCtrl::OnMouse)
  EVT_LEAVE_WINDOW(CGridCtrl::OnMouse)
  EVT_MOTION(CGridCtrl::OnMouse)
  EVT_MOUSE_CAPTURE_LOST(CGridCtrl::OnCaptureLost)
  EVT_KEY_DOWN(CGridCtrl::OnKeyDownEvent)
  EVT_CHAR(CGridCtrl::OnCharEvent)
  EVT_TIMER(wxID_ANY, CGridCtrl::OnTimerEvent)
  EVT_MENU(wxID_CUT, CGridCtrl::OnEditCommand)
  EVT_MENU(wxID_COPY, CGridCtrl::OnEditCommand)
  EVT_MENU(wxID_PASTE, CGridCtrl::OnEditCommand)
  EVT_MENU(wxID_SELECTALL, CGridCtrl::OnEditCommand)
  EVT_UPDATE_UI(wxID_CUT, CGridCtrl::OnUpdateEditCommand)
  EVT_UPDATE_UI(wxID_COPY, CGridCtrl::OnUpdateEditCommand)
  EVT_UPDATE_UI(wxID_PASTE, CGridCtrl::OnUpdateEditCommand)
  EVT_UPDATE_UI(wxID_SELECTALL, CGridCtrl::OnUpdateEditCommand)
  EVT_KILL_FOCUS(CGridCtrl::OnKillFocusEvent)
wxEND_EVENT_TABLE()

CGridCtrl::CGridCtrl(int nRows, int nCols, int nFixedRows, int nFixedCols)
    : CGridCore(nRows, nCols, nFixedRows, nFixedCols, &CWxGridPlatform::Instance()), m_Timer(this) {
  SetOwner(this);
  RegisterInPlaceEdit();
}

// The editor goes before the cells do, and without a report: nobody is
// left to take it.
CGridCtrl::~CGridCtrl() {
  m_Timer.Stop();
  HideTitleTip();
  HideEditorNote();
  EndEditWithoutReport();
  SetDestroying();
  if (HasCapture()) wxWindow::ReleaseMouse();
  SetHost(nullptr);
  SetOwner(nullptr);
}

bool CGridCtrl::Create(const wxRect& rect, wxWindow* parent, wxWindowID id, long style) {
  if (!parent) return false;
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (!wxWindow::Create(parent, id, rect.GetPosition(), rect.GetSize(),
                        style | wxHSCROLL | wxVSCROLL | wxBORDER_SUNKEN | wxWANTS_CHARS, "OrvantaGridCtrl"))
    return false;
  m_bCreated = true;
  m_bOverlayBars = !TurnOverlayScrollingOff();
  SetDropTarget(new CGridDropTarget(this));
  // Bound with the grid as the handler: wx undoes the binding when either
  // window goes.
  if (wxWindow* top = wxGetTopLevelParent(this); top && top != this)
    top->Bind(wxEVT_SHOW, &CGridCtrl::OnTopLevelShow, this);
  SetHost(this);
  if (!OnWindowCreated()) return false;
  RecalcScrollBars();
  return true;
}

bool CGridCtrl::Show(bool show) {
  const bool changed = wxWindow::Show(show);
  if (!show) CancelEditing();
  return changed;
}

// A dialog hidden by its end (or a frame by its close) takes the grid out of
// sight without hiding the grid itself.
void CGridCtrl::OnTopLevelShow(wxShowEvent& event) {
  event.Skip();
  if (!event.IsShown()) CancelEditing();
}

bool CGridCtrl::SetFont(const wxFont& font) {
  const bool changed = wxWindow::SetFont(font);
  if (font.IsOk()) OnSetFont(FromWxFont(font));
  return changed;
}

// ---- Host --------------------------------------------------------------------

bool CGridCtrl::WindowExists() { return m_bCreated && !IsDestroying() && GetHandle() != nullptr; }

// The area inside the border less the room of the bars the grid shows.
// The toolkit lays bars out later and in passes, so its own client size
// lags behind and flickers; this one follows the grid's decisions. Bars
// laid over the content (where they cannot be turned off) get their strip
// left free the same way.
GridRect CGridCtrl::ClientRect() {
  const wxSize full = GetSize() - GetWindowBorderSize();
  GridRect r{0, 0, std::max(0, full.x), std::max(0, full.y)};
  if (HasVertScrollBar()) r.right = std::max(0, r.right - ScrollBarRoom(SB_VERT));
  if (HasHorzScrollBar()) r.bottom = std::max(0, r.bottom - ScrollBarRoom(SB_HORZ));
  return r;
}

// The window's handle is the scrolled window holding its bars. The call is
// looked up at run time: the toolkit is already loaded by wx, its headers
// are not needed for one switch.
bool CGridCtrl::TurnOverlayScrollingOff() {
  using TypeFn = unsigned long (*)();
  using IsAFn = int (*)(void*, unsigned long);
  using SetFn = void (*)(void*, int);
  auto type = reinterpret_cast<TypeFn>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_get_type"));
  auto isA = reinterpret_cast<IsAFn>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a"));
  auto set = reinterpret_cast<SetFn>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
  void* handle = GetHandle();
  if (!type || !isA || !set || !handle || !isA(handle, type())) return false;
  set(handle, 0);
  return true;
}

int CGridCtrl::ScrollBarRoom(int bar) {
  const int v = wxSystemSettings::GetMetric(bar == SB_VERT ? wxSYS_VSCROLL_X : wxSYS_HSCROLL_Y, this);
  return v > 0 ? v : 0;
}

int CGridCtrl::DragThreshold(bool vertical) {
  const int v = wxSystemSettings::GetMetric(vertical ? wxSYS_DRAG_Y : wxSYS_DRAG_X, this);
  return v > 0 ? v : 4;
}

void CGridCtrl::SetPointerCursor(int cursor) {
  const wxStockCursor stock = cursor == GRID_CURSOR_SIZE_WE   ? wxCURSOR_SIZEWE
                              : cursor == GRID_CURSOR_SIZE_NS ? wxCURSOR_SIZENS
                              : cursor == GRID_CURSOR_HAND    ? wxCURSOR_HAND
                                                              : wxCURSOR_ARROW;
  SetCursor(wxCursor(stock));
}

bool CGridCtrl::StartTimer(unsigned id, int milliseconds) {
  m_nTimerId = id;
  return m_Timer.Start(milliseconds);
}

void CGridCtrl::StopTimer(unsigned id) {
  if (id == m_nTimerId) m_Timer.Stop();
}

bool CGridCtrl::GetPointerPos(GridPoint* point) {
  const wxPoint p = ScreenToClient(wxGetMousePosition());
  *point = GridPoint{p.x, p.y};
  return true;
}

void CGridCtrl::FocusNextControl(bool forward) {
  Navigate(forward ? wxNavigationKeyEvent::IsForward : wxNavigationKeyEvent::IsBackward);
}

// Drawing on a GTK 3 window outside its paint handler is unreliable, so
// only measuring contexts are handed out; redraws become invalidations.
IGridDC* CGridCtrl::AcquireDC(bool forDrawing) {
  if (forDrawing || !WindowExists()) return nullptr;
  auto* dc = new CWxMeasureDC;
  dc->SetLayouts(&m_Layouts);
  dc->SelectFont(*GetDefaultCell(false, false)->GetFont());
  return dc;
}

void CGridCtrl::Invalidate(const GridRect* rect, bool erase) {
  if (!WindowExists()) return;
  if (rect)
    RefreshRect(wxRect(rect->left, rect->top, rect->Width(), rect->Height()), false);
  else
    wxWindow::Refresh(false);
}

void CGridCtrl::ShowScrollBar(int bar, bool show) {
  if (!WindowExists() || show) return;  // shown through SetScrollBar
  if (bar == SB_HORZ || bar == SB_BOTH) wxWindow::SetScrollbar(wxHORIZONTAL, 0, 0, 0);
  if (bar == SB_VERT || bar == SB_BOTH) wxWindow::SetScrollbar(wxVERTICAL, 0, 0, 0);
}

void CGridCtrl::SetScrollBar(int bar, int pos, int max, int page, bool) {
  if (!WindowExists()) return;
  const int orient = bar == SB_VERT ? wxVERTICAL : wxHORIZONTAL;
  if (max > 0 && page > 0)
    wxWindow::SetScrollbar(orient, pos, page, max + 1);
  else
    wxWindow::SetScrollbar(orient, 0, 0, 0);
}

void CGridCtrl::PostScroll(int bar, int code) {
  CallAfter([this, bar, code] {
    if (bar == SB_VERT)
      OnVScroll(code);
    else
      OnHScroll(code);
  });
}

// The capture is for a press still under way. A press the loop handles only
// once its button is up again (it was busy) has its release queued behind
// it: a grab taken now would last until that release is handled, and the
// toolkit would hand the grid the clicks the user has made meanwhile on
// other windows, even those made before the grab. A button held where the
// pointer is no longer over the grid may be such a click under way. A press
// of the grid's own with its button still held keeps its events coming
// here without a capture (the pointer's implicit grab), until it is let go.
void CGridCtrl::CapturePointer() {
  const wxMouseState now = wxGetMouseState();  // the server's, not the events'
  if (!now.ButtonIsDown(wxMOUSE_BTN_ANY) || !GetScreenRect().Contains(now.GetPosition())) return;
  wxWindow::CaptureMouse();
}

void CGridCtrl::RestoreFocus(void* focus) {
  auto* win = static_cast<wxWindow*>(focus);
  if (win && wxWindow::FindFocus() != win) win->SetFocus();
}

void CGridCtrl::ShowUserMessage(const std::string& text) { wxLogError("%s", wxString::FromUTF8(text)); }

void CGridCtrl::OpenLink(const std::string& url) { wxLaunchDefaultBrowser(wxString::FromUTF8(url)); }

// ---- Owner ---------------------------------------------------------------------

intptr_t CGridCtrl::OnGridNotify(GRID_NMHDR& hdr) {
  if (!GetParent()) return 0;
  CGridNotifyEvent event(EVT_GRID_NOTIFY, GetId(), &hdr);
  event.SetEventObject(this);
  GetParent()->GetEventHandler()->ProcessEvent(event);
  return event.GetResult();
}

void CGridCtrl::OnGridCommand(int id) {
  if (!GetParent()) return;
  auto* event = new wxCommandEvent(EVT_GRID_COMMAND, id);
  event->SetEventObject(this);
  GetParent()->GetEventHandler()->QueueEvent(event);
}

// ---- Events --------------------------------------------------------------------

void CGridCtrl::OnPaint(wxPaintEvent&) {
  wxPaintDC target(this);
  ++m_nPaints;
  wxRect box = GetUpdateRegion().GetBox();
  if (box.IsEmpty()) box = wxRect(GetClientSize());
  if (!GetRedraw()) return;
  CMemDCNew memory(target, box, ToWxColour(GetBackgroundColour()), &m_bmpPaint);
  CWxGridDC dc(memory.GetDC(), box);
  dc.SetWindow(this);
  dc.SetLayouts(&m_Layouts);
  OnDraw(&dc);
}

void CGridCtrl::RenderToBitmap(wxBitmap& bitmap) {
  const wxSize size = GetClientSize();
  bitmap.Create(std::max(1, size.x), std::max(1, size.y));
  wxMemoryDC memory(bitmap);
  memory.SetBackground(wxBrush(ToWxColour(GetBackgroundColour())));
  memory.Clear();
  CWxGridDC dc(memory, wxRect(size));
  dc.SetWindow(this);
  dc.SetLayouts(&m_Layouts);
  OnDraw(&dc);
  memory.SelectObject(wxNullBitmap);
}

wxImageList* CGridCtrl::BuildDragImage(wxPoint* hotSpot) {
  const CCellID focus = GetFocusCell();
  GridRect rect;
  if (!WindowExists() || !GetCellRect(focus, &rect)) return nullptr;
  const int w = rect.Width() + 1, h = rect.Height() + 1;
  if (w <= 0 || h <= 0) return nullptr;
  if (hotSpot) *hotSpot = wxPoint(w, h);
  wxBitmap bitmap(w, h);
  {
    wxMemoryDC memory(bitmap);
    memory.SetBackground(wxBrush(ToWxColour(GetDefaultCell(false, false)->GetBackColour())));
    memory.Clear();
    CWxGridDC dc(memory, wxRect(0, 0, w, h));
    dc.SetLayouts(&m_Layouts);
    if (CGridCellBase* cell = GetCell(focus.row, focus.col)) cell->Draw(&dc, focus.row, focus.col, GridRect{0, 0, w - 1, h - 1}, false);
    memory.SelectObject(wxNullBitmap);
  }
  auto* list = new wxImageList(w, h, true, 1);
  list->Add(bitmap, ToWxColour(GetDefaultCell(false, false)->GetBackColour()));
  return list;
}

void CGridCtrl::SetWxImageList(wxImageList* list) {
  m_pImages.reset(list ? new CWxGridImageList(list) : nullptr);
  SetImageList(m_pImages.get());
}

void CGridCtrl::OnScrollWin(wxScrollWinEvent& event) {
  const int bar = event.GetOrientation() == wxVERTICAL ? SB_VERT : SB_HORZ;
  const wxEventType type = event.GetEventType();
  int code = SB_ENDSCROLL;
  if (type == wxEVT_SCROLLWIN_LINEUP) code = SB_LINEUP;
  else if (type == wxEVT_SCROLLWIN_LINEDOWN) code = SB_LINEDOWN;
  else if (type == wxEVT_SCROLLWIN_PAGEUP) code = SB_PAGEUP;
  else if (type == wxEVT_SCROLLWIN_PAGEDOWN) code = SB_PAGEDOWN;
  else if (type == wxEVT_SCROLLWIN_TOP) code = SB_TOP;
  else if (type == wxEVT_SCROLLWIN_BOTTOM) code = SB_BOTTOM;
  else if (type == wxEVT_SCROLLWIN_THUMBTRACK) code = SB_THUMBTRACK;
  else if (type == wxEVT_SCROLLWIN_THUMBRELEASE) code = SB_THUMBPOSITION;
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) SetScrollTrackPos(bar, event.GetPosition());
  if (bar == SB_VERT)
    OnVScroll(code);
  else
    OnHScroll(code);
}

void CGridCtrl::OnMouseWheelEvent(wxMouseEvent& event) {
  if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || event.GetWheelDelta() == 0) return;
  OnMouseWheel(event.GetWheelRotation() * 120 / event.GetWheelDelta());
}

// GTK sends size events as it lays out the bars and when a child (an
// editor) is added: only a change of the window's size is a resize, which
// ends an open edit.
void CGridCtrl::OnSizeEvent(wxSizeEvent& event) {
  const wxSize size = GetSize();
  if (size != m_szLast) {
    m_szLast = size;
    OnSize();
  }
  event.Skip();
}

// ---- Input ---------------------------------------------------------------------

namespace {
unsigned MouseFlags(const wxMouseEvent& e) {
  return (e.LeftIsDown() ? MK_LBUTTON : 0) | (e.RightIsDown() ? MK_RBUTTON : 0) | (e.ShiftDown() ? MK_SHIFT : 0) |
         (e.ControlDown() ? MK_CONTROL : 0);
}
}  // namespace

unsigned GridVirtualKey(int wxKey) {
  switch (wxKey) {
    case WXK_TAB: return VK_TAB;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: return VK_RETURN;
    case WXK_ESCAPE: return VK_ESCAPE;
    case WXK_BACK: return VK_BACK;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP: return VK_PRIOR;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN: return VK_NEXT;
    case WXK_END:
    case WXK_NUMPAD_END: return VK_END;
    case WXK_HOME:
    case WXK_NUMPAD_HOME: return VK_HOME;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: return VK_LEFT;
    case WXK_UP:
    case WXK_NUMPAD_UP: return VK_UP;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: return VK_RIGHT;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN: return VK_DOWN;
    case WXK_INSERT:
    case WXK_NUMPAD_INSERT: return VK_INSERT;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE: return VK_DELETE;
    case WXK_NUMPAD_ADD: return VK_ADD;
    case WXK_F2: return VK_F2;
    default: break;
  }
  // A letter's key is wanted with Ctrl (Ctrl+C ...). Any other printable
  // key is a character, read from the character event: its key code would
  // otherwise pass for a command ('.' is Delete's code, '-' Insert's, '!'
  // to '(' those of the page, end and arrow keys).
  if (wxKey >= 'a' && wxKey <= 'z') return static_cast<unsigned>(wxKey - 'a' + 'A');
  if (wxKey >= 'A' && wxKey <= 'Z') return static_cast<unsigned>(wxKey);
  return 0;
}

void CGridCtrl::OnMouse(wxMouseEvent& event) {
  const GridPoint p{event.GetX(), event.GetY()};
  const unsigned flags = MouseFlags(event);
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_LEFT_DOWN) {
    OnLButtonDown(flags, p);
  } else if (type == wxEVT_LEFT_UP) {
    OnLButtonUp(flags, p);
  } else if (type == wxEVT_LEFT_DCLICK) {
    OnLButtonDblClk(flags, p);
  } else if (type == wxEVT_RIGHT_UP) {
    OnRButtonUp(flags, p);
  } else if (type == wxEVT_MOTION) {
    OnMouseMove(flags, p);
    if (GetPointerMode() == POINTER_IDLE) OnSetCursor(p);
  } else {
    // Other presses, and the pointer leaving the window (the title tip
    // may reach beyond it, and lets the pointer through to what is there).
    DismissTitleTip();
  }
  event.Skip(type != wxEVT_LEFT_DOWN && type != wxEVT_LEFT_UP && type != wxEVT_LEFT_DCLICK &&
             type != wxEVT_MOTION);  // a context menu may follow a right click
}

void CGridCtrl::OnCaptureLost(wxMouseCaptureLostEvent&) { OnCaptureChanged(); }

// Keys held with Alt or the Super key are the window's (a dialog's
// mnemonics): they neither move nor edit.
void CGridCtrl::OnKeyDownEvent(wxKeyEvent& event) {
  if (IsSystemKey(event)) {
    event.Skip();
    return;
  }
  const unsigned key = GridVirtualKey(event.GetKeyCode());
  // Without Tab wanted, Tab goes to the dialog's navigation.
  if (key == VK_TAB && !(OnGetDlgCode(GridKeyMods(event)) & DLGC_WANTTAB)) {
    event.Skip();
    return;
  }
  if (!key || !OnKeyDown(key, GridKeyMods(event))) event.Skip();
}

void CGridCtrl::OnCharEvent(wxKeyEvent& event) {
  wxChar ch = event.GetUnicodeKey();
  if (ch == WXK_NONE || IsSystemKey(event)) {
    event.Skip();
    return;
  }
  OnChar(static_cast<unsigned>(ch), GridKeyMods(event));
  event.Skip(GetEditingCell() == CCellID());
}

void CGridCtrl::OnTimerEvent(wxTimerEvent&) { OnTimer(m_nTimerId); }

void CGridCtrl::OnSysColourChanged(wxSysColourChangedEvent& event) {
  CWxGridDC::ForgetNativeParts();
  CWxGridPlatform::ForgetThemeMetrics();
  OnSysColorChange();
  CGridCore::Refresh();
  event.Skip();
}

// ---- Clipboard, drag and drop, title tip ------------------------------------

namespace {
IGridClipboard& SystemClipboard() {
  static CWxGridClipboard clipboard;
  return clipboard;
}
}  // namespace

bool CGridCtrl::SetClipboardText(const std::string& text) {
  return (m_pClipboard ? *m_pClipboard : SystemClipboard()).PutText(text);
}

bool CGridCtrl::GetClipboardText(std::string* text) {
  return (m_pClipboard ? *m_pClipboard : SystemClipboard()).GetText(text);
}

bool CGridCtrl::ClipboardHasText() { return (m_pClipboard ? *m_pClipboard : SystemClipboard()).HasText(); }

// The grid has given up its capture; the drag runs the toolkit's own loop.
int CGridCtrl::RunDrag(const std::string& text) { return m_pfnDragRunner ? m_pfnDragRunner(text) : RunSystemDrag(text); }

int CGridCtrl::RunSystemDrag(const std::string& text) {
  if (HasCapture()) wxWindow::ReleaseMouse();
  wxTextDataObject data(wxString::FromUTF8(text));
  wxDropSource source(data, this);
  const wxDragResult result = source.DoDragDrop(wxDrag_AllowMove | wxDrag_DefaultMove);
  return result == wxDragMove ? GRID_DROP_MOVE : result == wxDragCopy ? GRID_DROP_COPY : GRID_DROP_NONE;
}

std::string CGridCtrl::AncestorTitle() {
  for (wxWindow* w = GetParent(); w; w = w->GetParent()) {
    const wxString label = w->GetLabel();
    if (!label.empty()) return std::string(label.utf8_str());
  }
  return std::string();
}

CTitleTip* CGridCtrl::GetTitleTip() {
  if (!m_pTitleTip && WindowExists()) m_pTitleTip = new CTitleTip(this);
  return m_pTitleTip;
}

bool CGridCtrl::ShowTitleTip(const GridTitleTip& tip) {
  CTitleTip* window = GetTitleTip();
  return window && window->ShowTip(tip);
}

void CGridCtrl::HideTitleTip() {
  if (m_pTitleTip) m_pTitleTip->HideTip();
  TitleTipHidden();
}

void CGridCtrl::ShowEditorNote(const wxRect& field, const std::string& text) {
  if (!WindowExists()) return;
  if (!m_pNote) m_pNote = new CEditorNote(this);
  m_pNote->ShowBeside(field, text);
}

void CGridCtrl::HideEditorNote() {
  if (m_pNote) m_pNote->HideNote();
}

void CGridCtrl::OnKillFocusEvent(wxFocusEvent& event) {
  HideTitleTip();
  event.Skip();
}

void CGridCtrl::OnEditCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case wxID_CUT: OnEditCut(); break;
    case wxID_COPY: OnEditCopy(); break;
    case wxID_PASTE: OnEditPaste(); break;
    case wxID_SELECTALL: OnEditSelectAll(); break;
    default: event.Skip(); break;
  }
}

void CGridCtrl::OnUpdateEditCommand(wxUpdateUIEvent& event) {
  switch (event.GetId()) {
    case wxID_CUT: event.Enable(CanEditCut()); break;
    case wxID_COPY: event.Enable(CanEditCopy()); break;
    case wxID_PASTE: event.Enable(CanEditPaste()); break;
    case wxID_SELECTALL: event.Enable(CanEditSelectAll()); break;
    default: event.Skip(); break;
  }
}

// Data without a page range prints every page (wx's printers take a range
// of 0 to 0 as no pages at all).
bool CGridCtrl::Print(wxPrintDialogData* data) {
  wxPrintDialogData settings;
  if (data) settings = *data;
  if (settings.GetToPage() < 1 || settings.GetFromPage() < 1) {
    settings.SetFromPage(1);
    settings.SetToPage(0x7FFF);
    settings.SetAllPages(true);
  }
  wxPrinter printer(&settings);
  CGridPrintout printout(this);
  return printer.Print(nullptr, &printout, data == nullptr);
}
