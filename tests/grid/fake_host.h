// Stand-ins for the window, the owner and the drawing surface, so the grid
// core runs and paints without a display. Text is measured as 7 pixels per
// character and 13 pixels per line (or, in a proportional context, by the
// widths of FakeDC::CharWidth); the characters U+0300 to U+037F count as
// combining marks, of no width. A text of several lines measures as the
// toolkit's do: as wide as its widest line, a line high each. A context
// keeps the length of the longest text it was asked to measure or draw, and
// the bytes of all it measured.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gridcore.h"

struct DrawOp {
  enum Kind { Fill, Line, Text, Button, Check } kind;
  GridRect rect;  // Fill, Button, Check: the area; Line: (x1, y1, x2, y2); Text: (x, y, -, -)
  COLORREF colour = 0;
  std::string text;
  bool clipped = false;
  GridRect clip;  // Text: the clip when clipped
  bool checked = false;  // Check
};

class FakeDC : public IGridDC {
 public:
  static constexpr int kCharWidth = 7;
  static constexpr int kLineHeight = 13;
  explicit FakeDC(GridRect clip = GridRect{0, 0, 10000, 10000}, bool proportional = false)
      : m_clip(clip), m_bProportional(proportional) {}
  // Proportional widths: "il.:,;' " 3 pixels, "mwMW@" 12, the rest 7.
  static int CharWidth(char c);
  void SaveState() override { m_saved.push_back({m_font, m_text}); }
  void RestoreState() override {
    if (m_saved.empty()) return;
    m_font = m_saved.back().first;
    m_text = m_saved.back().second;
    m_saved.pop_back();
  }
  bool GetClipBox(GridRect* box) override {
    *box = m_clip;
    return true;
  }
  void FillSolidRect(const GridRect& r, COLORREF c) override { ops.push_back({DrawOp::Fill, r, c, {}, false, {}}); }
  void DrawLine(int x1, int y1, int x2, int y2, COLORREF c) override {
    ops.push_back({DrawOp::Line, GridRect{x1, y1, x2, y2}, c, {}, false, {}});
  }
  void SetTextColour(COLORREF c) override { m_text = c; }
  void SelectFont(const LOGFONT& f) override { m_font = f; }
  const LOGFONT* GetFont() const override { return &m_font; }
  GridSize GetTextExtent(const std::string& text) override;
  int GetLineHeight() override { return kLineHeight; }
  void DrawString(const std::string& text, int x, int y, const GridRect* clip) override {
    longest = std::max(longest, text.size());
    ops.push_back({DrawOp::Text, GridRect{x, y, 0, 0}, m_text, text, clip != nullptr, clip ? *clip : GridRect{}});
  }
  void DrawDropButton(const GridRect& r) override { ops.push_back({DrawOp::Button, r, 0, {}, false, {}}); }
  void DrawCheckBox(const GridRect& r, bool checked) override {
    ops.push_back({DrawOp::Check, r, 0, {}, false, {}, checked});
  }
  // In one pass, as the toolkit's does.
  void GetPartialExtents(const std::string& text, std::vector<int>* widths) override;
  std::vector<DrawOp> Of(DrawOp::Kind k) const;
  const DrawOp* TextOp(const std::string& text) const;

  std::vector<DrawOp> ops;
  size_t longest = 0;   // bytes
  size_t measured = 0;  // bytes, all measures together

 private:
  GridRect m_clip;
  bool m_bProportional;
  LOGFONT m_font;
  COLORREF m_text = 0;
  std::vector<std::pair<LOGFONT, COLORREF>> m_saved;
};

// A context that measures and draws as the toolkit does, with Pango on
// Cairo, without a display: real shaping, fonts and fallbacks, glyph
// advances in whole pixels, drawn in black on a white image of its own.
// Pango is loaded at run time (the grid core links no toolkit).
class PangoDC : public IGridDC {
 public:
  // False, with why, when Pango cannot be loaded.
  static bool Available(std::string* why);
  PangoDC(int width, int height);
  ~PangoDC() override;
  PangoDC(const PangoDC&) = delete;
  PangoDC& operator=(const PangoDC&) = delete;

  void SaveState() override { m_saved.push_back(m_font); }
  void RestoreState() override;
  bool GetClipBox(GridRect* box) override;
  void FillSolidRect(const GridRect& r, COLORREF c) override;
  void DrawLine(int, int, int, int, COLORREF) override {}
  void SetTextColour(COLORREF) override {}
  void SelectFont(const LOGFONT& f) override { m_font = f; }
  const LOGFONT* GetFont() const override { return &m_font; }
  GridSize GetTextExtent(const std::string& text) override;
  int GetLineHeight() override;
  void DrawString(const std::string& text, int x, int y, const GridRect* clip) override;

  // White the whole image again.
  void Clear();
  // 0xRRGGBB of a pixel.
  uint32_t Pixel(int x, int y) const;
  // Columns holding any pixel that is not white, in rows [top, bottom):
  // the first and one past the last; (0, 0) for none.
  std::pair<int, int> Ink(int top, int bottom) const;

  size_t measured = 0;  // bytes, all measures together
  size_t drawn = 0;     // bytes, all drawings together

 private:
  struct Parts;
  void* Layout(const std::string& text);
  std::unique_ptr<Parts> m_parts;
  int m_width, m_height;
  LOGFONT m_font;
  std::vector<LOGFONT> m_saved;
};

class FakePlatform : public IGridPlatform {
 public:
  COLORREF SysColour(int index) override { return HeadlessGridPlatform().SysColour(index); }
  int SysMetric(int index) override { return HeadlessGridPlatform().SysMetric(index); }
  LOGFONT MessageFont() override { return MakeGridFont("Test", 12); }
  IGridDC* AcquireScreenDC() override { return new FakeDC; }
  void ReleaseScreenDC(IGridDC* dc) override { delete dc; }
  int WheelScrollLines() override { return 3; }
};

class FakeHost : public IGridHost {
 public:
  FakeHost(int width, int height) : width(width), height(height) {}
  bool WindowExists() override { return exists; }
  // Shown bars take their room from the client area, as native ones do.
  GridRect ClientRect() override;
  IGridDC* AcquireDC(bool forDrawing) override {
    if (forDrawing && !drawDC) return nullptr;
    return new FakeDC(GridRect{0, 0, 10000, 10000}, proportional);
  }
  void ReleaseDC(IGridDC* dc) override;
  void Invalidate(const GridRect* r, bool) override { invalidated.push_back(r ? *r : GridRect{-1, -1, -1, -1}); }
  void ShowScrollBar(int bar, bool show) override {
    if (bar == SB_HORZ || bar == SB_BOTH) hbar = show;
    if (bar == SB_VERT || bar == SB_BOTH) vbar = show;
  }
  void SetScrollBar(int bar, int pos, int max, int page, bool) override {}
  void PostScroll(int bar, int code) override { posted.push_back({bar, code}); }
  void ShowUserMessage(const std::string& text) override { messages.push_back(text); }
  // A spy: nothing is opened.
  void OpenLink(const std::string& url) override { opened.push_back(url); }
  void SetPointerCursor(int c) override { cursor = c; }
  void SetArrowCursor() override { cursor = GRID_CURSOR_ARROW; }
  void CapturePointer() override { ++captures; }
  void ReleasePointer() override { ++releases; }
  bool StartTimer(unsigned id, int ms) override {
    timer = id;
    timerMs = ms;
    return true;
  }
  void StopTimer(unsigned id) override {
    if (timer == id) timer = 0;
  }
  bool GetPointerPos(GridPoint* p) override {
    *p = pointer;
    return true;
  }
  void SetKeyboardFocus() override { ++focusTaken; }
  void FocusNextControl(bool forward) override { ++focusPassed; }
  int ScrollBarRoom(int) override { return barRoom; }
  bool SetClipboardText(const std::string& text) override {
    if (!clipboardWorks) return false;
    clipboard = text;
    hasClipboard = true;
    return true;
  }
  bool GetClipboardText(std::string* text) override {
    if (!hasClipboard) return false;
    *text = clipboard;
    return true;
  }
  bool ClipboardHasText() override { return hasClipboard; }
  // The modal drag: what a drop target does while it runs.
  int RunDrag(const std::string& text) override {
    dragged.push_back(text);
    return drag ? drag(text) : GRID_DROP_NONE;
  }

  int width, height;
  // A shown bar takes this much room from the client area (0: laid over it).
  int barRoom = 18;
  int cursor = GRID_CURSOR_ARROW;
  int captures = 0, releases = 0;
  unsigned timer = 0;
  int timerMs = 0;
  GridPoint pointer;
  int focusTaken = 0, focusPassed = 0;
  bool exists = true;
  bool drawDC = false;
  bool hbar = false, vbar = false;
  std::vector<GridRect> invalidated;
  std::vector<std::pair<int, int>> posted;
  std::vector<std::string> messages;
  std::vector<std::string> opened;
  // The contexts handed out measure proportionally.
  bool proportional = false;
  std::string clipboard;
  bool hasClipboard = false;
  bool clipboardWorks = true;
  std::function<int(const std::string&)> drag;
  std::vector<std::string> dragged;
  // Ops of the drawing contexts handed out and released, the longest
  // text any of them was asked about, and the bytes they measured.
  std::vector<DrawOp> drawn;
  size_t longestAsked = 0;
  size_t measuredAsked = 0;
};

struct Notice {
  int code, row, col;
};

class FakeOwner : public IGridOwner {
 public:
  intptr_t OnGridNotify(GRID_NMHDR& hdr) override;
  std::vector<Notice> notices;
  // Answers a display request; the default writes "r<row>c<col>".
  std::function<void(CELL_INFO&)> fill;
  std::function<intptr_t(int code, int row, int col)> answer;
  std::vector<CCellArea> hints;
  int requests = 0;
};

// A grid wired to a fake host and owner.
struct TestGrid {
  explicit TestGrid(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0, int width = 400,
                    int height = 300);
  FakePlatform platform;
  FakeHost host;
  FakeOwner owner;
  CGridCore grid;
};

// rows x cols with one fixed row and column; rows 20 pixels, columns 50.
void ShapeGrid(CGridCore& g, int rows, int cols);
// Every cell's text "r<row>c<col>".
void FillCellNames(CGridCore& g);

// unit repeated to at least bytes: "3.14159 长文本 " to a megabyte makes a
// line millions of pixels wide.
std::string Repeated(const std::string& unit, size_t bytes = size_t{1} << 20);
