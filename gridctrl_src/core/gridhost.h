// The small interfaces through which the toolkit-free grid core reaches the
// outside: a drawing surface, an image list, the platform (system colours,
// metrics, fonts), the window it lives in, and its owner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gridrecords.h"
#include "gridtypes.h"

// A drawing surface. Rectangles follow the window-system rule (right and
// bottom exclusive); lines leave out their end point.
class IGridDC {
 public:
  virtual ~IGridDC() = default;
  // Font and text colour are saved and restored as one state.
  virtual void SaveState() = 0;
  virtual void RestoreState() = 0;
  virtual bool GetClipBox(GridRect* box) = 0;
  virtual bool IsPrinting() const { return false; }
  // Colours the device can show; 2 for a two-colour printer.
  virtual int NumColours() const { return 1 << 24; }
  virtual void FillSolidRect(const GridRect& r, COLORREF colour) = 0;
  virtual void FrameRect(const GridRect& r, COLORREF colour);
  virtual void DrawLine(int x1, int y1, int x2, int y2, COLORREF colour) = 0;
  virtual void SetTextColour(COLORREF colour) = 0;
  virtual void SelectFont(const LOGFONT& font) = 0;
  virtual const LOGFONT* GetFont() const = 0;
  // Extent of one line of UTF-8 text in the current font.
  virtual GridSize GetTextExtent(const std::string& text) = 0;
  // Height of a text line in the current font.
  virtual int GetLineHeight() = 0;
  // True when the text surely fits in the width; the default measures.
  virtual bool TextFits(const std::string& text, int width) { return GetTextExtent(text).cx <= width; }
  // One line at (x, y) (top-left of the line box), clipped to clip when
  // given.
  virtual void DrawString(const std::string& text, int x, int y, const GridRect* clip) = 0;
  // The drop-down arrow button of a combo cell, in r.
  virtual void DrawDropButton(const GridRect& r) {}
  // A check box, ticked or not, in r.
  virtual void DrawCheckBox(const GridRect& r, bool checked) {}
  // The width of every prefix of a UTF-8 text: (*widths)[i] is the extent
  // of its first i + 1 characters. The default measures each prefix.
  virtual void GetPartialExtents(const std::string& text, std::vector<int>* widths);
  // The toolkit's own context, for cell types that draw native parts.
  virtual void* NativeHandle() { return nullptr; }
};

class IGridImageList {
 public:
  virtual ~IGridImageList() = default;
  // False when the list has no such image.
  virtual bool GetImageRect(int image, GridRect* rect) const = 0;
  virtual void Draw(IGridDC& dc, int image, int x, int y) = 0;
};

// Process-wide services: system colours, metrics and the message font.
class IGridPlatform {
 public:
  virtual ~IGridPlatform() = default;
  virtual COLORREF SysColour(int index) = 0;
  virtual int SysMetric(int index) = 0;
  virtual LOGFONT MessageFont() = 0;
  // A context for measuring text on the screen, or null when none.
  virtual IGridDC* AcquireScreenDC() = 0;
  virtual void ReleaseScreenDC(IGridDC* dc) = 0;
  virtual int WheelScrollLines() = 0;
};

// Fixed colours and metrics, no screen: for grids without a display.
IGridPlatform& HeadlessGridPlatform();

// The window that shows a grid core.
class IGridHost {
 public:
  virtual ~IGridHost() = default;
  virtual bool WindowExists() = 0;
  // Client area in client coordinates (0, 0, width, height).
  virtual GridRect ClientRect() = 0;
  // A context of the window: for measuring, or for drawing outside a
  // paint (null when the toolkit cannot draw there; the grid then
  // invalidates instead).
  virtual IGridDC* AcquireDC(bool forDrawing) = 0;
  virtual void ReleaseDC(IGridDC* dc) = 0;
  // Null rect = the whole client area.
  virtual void Invalidate(const GridRect* rect, bool erase) = 0;
  virtual void ShowScrollBar(int bar, bool show) = 0;
  virtual void SetScrollBar(int bar, int pos, int max, int page, bool disableNoScroll) = 0;
  // Queue a scroll request (SB_* code) to be handled later.
  virtual void PostScroll(int bar, int code) = 0;
  virtual void* NativeWindow() { return nullptr; }
  virtual int ControlId() { return 0; }
  virtual void* SaveFocus() { return nullptr; }
  virtual void RestoreFocus(void* focus) {}
  virtual void SetWaitCursor(bool on) {}
  virtual void SetArrowCursor() {}
  // GRID_CURSOR_* (the arrow and the two sizing cursors).
  virtual void SetPointerCursor(int cursor) {}
  // Every pointer event goes to the window until released.
  virtual void CapturePointer() {}
  virtual void ReleasePointer() {}
  // A repeating timer that calls the grid's OnTimer with the id.
  virtual bool StartTimer(unsigned id, int milliseconds) { return false; }
  virtual void StopTimer(unsigned id) {}
  // The pointer in client coordinates; false when it cannot be read.
  virtual bool GetPointerPos(GridPoint* point) { return false; }
  virtual void SetKeyboardFocus() {}
  // Moves the keyboard focus to the next (or previous) control of the
  // dialog around the grid.
  virtual void FocusNextControl(bool forward) {}
  // How far a shown scroll bar shrinks the client area (0 for a bar laid
  // over the content, which the window avoids).
  virtual int ScrollBarRoom(int bar) { return 0; }
  // How far the pointer must move with the button down before a press
  // turns into a drag.
  virtual int DragThreshold(bool vertical) { return 4; }
  virtual void ShowUserMessage(const std::string& text) {}
  virtual void OpenLink(const std::string& url) {}
  // The clipboard's plain text (UTF-8); false when it holds none.
  virtual bool SetClipboardText(const std::string& text) { return false; }
  virtual bool GetClipboardText(std::string* text) { return false; }
  virtual bool ClipboardHasText() { return false; }
  // Runs the modal drag of the selection's text and gives the drop effect
  // (GRID_DROP_*).
  virtual int RunDrag(const std::string& text) { return 0; }
  // Text of the nearest window around the grid that has one.
  virtual std::string AncestorTitle() { return std::string(); }
};

// Drop effects.
constexpr int GRID_DROP_NONE = 0;
constexpr int GRID_DROP_COPY = 1;
constexpr int GRID_DROP_MOVE = 2;

// What the title tip shows: the whole text over the part of the cell that
// cut it off. Rectangles inclusive, in client coordinates; colours may be
// CLR_DEFAULT_MARKER.
struct GridTitleTip {
  GridRect titleRect;
  // Where the tip goes: titleRect widened to the whole text.
  GridRect displayRect;
  GridRect hoverRect;
  std::string text;
  int xoffset = 0;
  LOGFONT font;
  bool hasFont = false;
  COLORREF textColour = 0xFF000000u;
  COLORREF backColour = 0xFF000000u;
};

// The grid's owner: answers notifications synchronously (a negative answer
// vetoes where the code allows it) and receives the command posted after a
// click.
class IGridOwner {
 public:
  virtual ~IGridOwner() = default;
  virtual intptr_t OnGridNotify(GRID_NMHDR& hdr) = 0;
  virtual void OnGridCommand(int id) {}
};

constexpr int GRID_CURSOR_ARROW = 0;
constexpr int GRID_CURSOR_SIZE_WE = 1;  // over a column border
constexpr int GRID_CURSOR_SIZE_NS = 2;  // over a row border
constexpr int GRID_CURSOR_HAND = 3;     // over a link

// An in-place editor as a cell sees it. It reports its end to the grid
// once (CGridCore::OnEditorClosed) and then deletes itself.
class IGridEditor {
 public:
  virtual ~IGridEditor() = default;
  virtual void SendChar(unsigned ch) = 0;
  // Reports the text and closes.
  virtual void EndEdit() = 0;
  // Closes as Escape does (the text the edit began with is reported),
  // leaving the keyboard focus alone: the grid is going out of sight.
  virtual void CancelEdit() = 0;
  // Closes without a report (the grid is going away).
  virtual void EndWithoutReport() = 0;
  // True when the editor has a text field the user types into.
  virtual bool IsTextField() const = 0;
  // Pastes the clipboard's text at the caret (text fields).
  virtual void PasteClipboard() {}
};

// Editor kinds, each created by the creator registered for it.
constexpr int GRID_EDITOR_TEXT = 0;
constexpr int GRID_EDITOR_LIST = 1;
constexpr int GRID_EDITOR_CHECKLIST = 2;  // options with a tick each
constexpr int GRID_EDITOR_DATE = 3;       // a date picker
constexpr int GRID_EDITOR_TIME = 4;       // a time-of-day picker

// Text editor style bit: typed characters other than digits are refused.
constexpr uint32_t ES_NUMBER = 0x2000;

// How an edit began: a mouse click or F2, a typed character, or a key
// carried over from the edit that the same key ended.
constexpr int GRID_START_MOUSE = 0;
constexpr int GRID_START_TYPED = 1;
constexpr int GRID_START_CARRIED = 2;

// Everything an editor needs to open over a cell.
struct GridEditorRequest {
  int kind = GRID_EDITOR_TEXT;
  int row = -1;
  int col = -1;
  GridRect rect;        // the cell, inclusive, in client coordinates
  uint32_t style = 0;   // text: alignment and ES_NUMBER; list: combo style bits
  unsigned id = 0;      // control id
  std::string text;     // the cell text when the edit began
  unsigned ch = 0;      // the first character
  int startKind = GRID_START_MOUSE;
  std::vector<std::string> options;  // list editors
  int64_t time = 0;     // date and time pickers: seconds since 1970, UTC
};
