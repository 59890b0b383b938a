// CGridCtrl: the grid core in a wx window. It paints through an off-screen
// bitmap, shows the core's scroll state in native scroll bars, and tells its
// parent about grid events with CGridNotifyEvent.
#pragma once

#include <wx/event.h>
#include <wx/imaglist.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <functional>
#include <memory>

#include "gridcore.h"
#include "wxgriddc.h"
#include "wxgridimagelist.h"
#include "wxgridplatform.h"

// A notification for the owner window: the code, row and column, the record
// for cell requests and cache hints, and the owner's answer.
class CGridNotifyEvent : public wxCommandEvent {
 public:
  CGridNotifyEvent(wxEventType type = wxEVT_NULL, int id = 0, GRID_NMHDR* hdr = nullptr)
      : wxCommandEvent(type, id), m_pHdr(hdr) {}
  int GetCode() const { return m_pHdr ? m_pHdr->code : 0; }
  int GetRow() const;
  int GetCol() const;
  GRID_NMHDR* GetHeader() const { return m_pHdr; }
  // Non-null only for GRID_NEED_CELL_INFO: write the answer into it.
  CELL_INFO* GetCellInfo() const;
  // Non-null only for GRID_CACHE_RANGE.
  const CCellArea* GetRange() const;
  void SetResult(intptr_t result) { m_nResult = result; }
  intptr_t GetResult() const { return m_nResult; }
  wxEvent* Clone() const override { return new CGridNotifyEvent(*this); }

 private:
  GRID_NMHDR* m_pHdr;
  intptr_t m_nResult = 0;
};

wxDECLARE_EVENT(EVT_GRID_NOTIFY, CGridNotifyEvent);
// Posted to the parent after every left click, with the grid's id.
wxDECLARE_EVENT(EVT_GRID_COMMAND, wxCommandEvent);

class CEditorNote;
class CTitleTip;
class wxPrintDialogData;

// Where the grid's clipboard text goes and comes from (the system
// clipboard by default; a test may put its own in between).
class IGridClipboard {
 public:
  virtual ~IGridClipboard() = default;
  virtual bool PutText(const std::string& text) = 0;
  virtual bool GetText(std::string* text) = 0;
  virtual bool HasText() = 0;
};

class CGridCtrl : public wxWindow, public CGridCore, public IGridHost, public IGridOwner {
 public:
  CGridCtrl(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0);
  ~CGridCtrl() override;

  // The window is named "OrvantaGridCtrl".
  bool Create(const wxRect& rect, wxWindow* parent, wxWindowID id, long style = 0);

  // The core's Refresh and colours; wx's forms stay reachable.
  using CGridCore::Refresh;
  void Refresh(bool eraseBackground, const wxRect* rect = nullptr) override {
    wxWindow::Refresh(eraseBackground, rect);
  }
  using CGridCore::SetBackgroundColour;
  bool SetBackgroundColour(const wxColour& colour) override { return wxWindow::SetBackgroundColour(colour); }
  COLORREF GetBackgroundColour() const { return CGridCore::GetBackgroundColour(); }
  bool SetFont(const wxFont& font) override;
  // Hiding the grid cancels its open edit (as does hiding or closing the
  // window it is in): a dropped list is a window of its own and would stay
  // on the screen.
  bool Show(bool show = true) override;

  // Draws the whole client area into bitmap (sized to it).
  void RenderToBitmap(wxBitmap& bitmap);
  // An image of the focus cell, or null; the caller owns it.
  wxImageList* BuildDragImage(wxPoint* hotSpot);
  // Cells' image indexes refer to this list (not owned).
  void SetWxImageList(wxImageList* list);

  // IGridHost
  bool WindowExists() override;
  GridRect ClientRect() override;
  IGridDC* AcquireDC(bool forDrawing) override;
  void ReleaseDC(IGridDC* dc) override { delete dc; }
  void Invalidate(const GridRect* rect, bool erase) override;
  void ShowScrollBar(int bar, bool show) override;
  void SetScrollBar(int bar, int pos, int max, int page, bool disableNoScroll) override;
  void PostScroll(int bar, int code) override;
  void* NativeWindow() override { return this; }
  int ControlId() override { return GetId(); }
  void* SaveFocus() override { return wxWindow::FindFocus(); }
  void RestoreFocus(void* focus) override;
  void SetArrowCursor() override { SetPointerCursor(GRID_CURSOR_ARROW); }
  void SetPointerCursor(int cursor) override;
  void CapturePointer() override;
  void ReleasePointer() override {
    if (wxWindow::HasCapture()) wxWindow::ReleaseMouse();
  }
  bool StartTimer(unsigned id, int milliseconds) override;
  void StopTimer(unsigned id) override;
  bool GetPointerPos(GridPoint* point) override;
  void SetKeyboardFocus() override { SetFocus(); }
  void FocusNextControl(bool forward) override;
  int ScrollBarRoom(int bar) override;
  int DragThreshold(bool vertical) override;
  void ShowUserMessage(const std::string& text) override;
  void OpenLink(const std::string& url) override;

  // IGridOwner: forwards to the parent as events.
  intptr_t OnGridNotify(GRID_NMHDR& hdr) override;
  void OnGridCommand(int id) override;

  // Prints the whole grid through wx's printing: with a print dialog when
  // data is null, else straight with data's settings. False when nothing
  // was printed.
  bool Print(wxPrintDialogData* data = nullptr);

  // Seams: the clipboard (null: the system's; not owned), the modal drag
  // of the selection's text (null: wx's drag and drop) and the title tip.
  void SetClipboard(IGridClipboard* clipboard) { m_pClipboard = clipboard; }
  using DragRunner = std::function<int(const std::string& text)>;
  void SetDragRunner(DragRunner runner) { m_pfnDragRunner = std::move(runner); }
  CTitleTip* GetTitleTip();

  // IGridHost: clipboard, drag, titles.
  bool SetClipboardText(const std::string& text) override;
  bool GetClipboardText(std::string* text) override;
  bool ClipboardHasText() override;
  int RunDrag(const std::string& text) override;
  // The toolkit's modal drag of text (what RunDrag does without a runner).
  int RunSystemDrag(const std::string& text);
  std::string AncestorTitle() override;
  // CGridCore: the title tip's window.
  bool ShowTitleTip(const GridTitleTip& tip) override;
  void HideTitleTip() override;

  // A note beside an open editor's field (field: its rectangle on the
  // screen) saying why a change was not let in; the editor keeps the
  // keyboard. One note at a time: a new one takes the place of the last.
  void ShowEditorNote(const wxRect& field, const std::string& text);
  void HideEditorNote();
  // The note's window, once one was shown; null before.
  CEditorNote* GetEditorNote() const { return m_pNote; }

  // Paints counted since creation (for measurements).
  unsigned long GetPaintCount() const { return m_nPaints; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent&) {}
  void OnScrollWin(wxScrollWinEvent& event);
  void OnMouseWheelEvent(wxMouseEvent& event);
  void OnSizeEvent(wxSizeEvent& event);
  void OnSysColourChanged(wxSysColourChangedEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnKeyDownEvent(wxKeyEvent& event);
  void OnCharEvent(wxKeyEvent& event);
  void OnTimerEvent(wxTimerEvent& event);
  void OnEditCommand(wxCommandEvent& event);
  void OnUpdateEditCommand(wxUpdateUIEvent& event);
  void OnKillFocusEvent(wxFocusEvent& event);
  void OnTopLevelShow(wxShowEvent& event);
  // Overlay bars would cover the last row and column: ask for bars that
  // take room of their own. False when the toolkit cannot.
  bool TurnOverlayScrollingOff();

  bool m_bCreated = false;
  bool m_bOverlayBars = false;
  wxSize m_szLast;
  wxBitmap m_bmpPaint;
  // The layouts of the lines this window measured and drew, for its next
  // paint.
  CWxTextLayouts m_Layouts;
  wxTimer m_Timer;
  unsigned m_nTimerId = 0;
  unsigned long m_nPaints = 0;
  std::unique_ptr<CWxGridImageList> m_pImages;
  IGridClipboard* m_pClipboard = nullptr;
  DragRunner m_pfnDragRunner;
  CTitleTip* m_pTitleTip = nullptr;
  CEditorNote* m_pNote = nullptr;

  wxDECLARE_EVENT_TABLE();
};
