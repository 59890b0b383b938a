/*
 * Gives every cell type its shared behaviour: a name-keyed registry of cell classes, attributes
 * that fall back through the owner grid to the default cell for the cell's fixed row or column,
 * and drawing, printing and measuring built on the virtual getters that derived cells supply.
 * Without an owner grid most calls fall back (headless colours, no notice, default-cell size) or
 * return false. Draw and PrintCell save the drawing state first and restore it on each path that
 * returns after the save.
 */
#include "gridcellbase.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "gridcell.h"
#include "gridcallercheck.h"
#include "gridcore.h"
#include "textlayout.h"

// ---- Class registry ------------------------------------------------------

namespace {
// Both are made on first use, so a class registered from another file's static initializer finds
// them built whatever the order of initialization.
std::mutex& RegistryLock() {
  static std::mutex m;
  return m;
}
std::map<std::string, const GridCellClass*>& Registry() {
  static std::map<std::string, const GridCellClass*> r;
  return r;
}
}  // namespace

bool GridCellClass::IsDerivedFrom(const GridCellClass* other) const {
  // The walk starts with this class, so a class counts as derived from itself; it ends at the
  // root, whose base is null.
  for (const GridCellClass* c = this; c; c = c->base)
    if (c == other) return true;
  return false;
}

void RegisterGridCellClass(const GridCellClass* cls) {
  std::lock_guard<std::mutex> lock(RegistryLock());
  // A second class under the same name takes the first one's place.
  Registry()[cls->name] = cls;
}

const GridCellClass* FindGridCellClass(const std::string& name) {
  std::lock_guard<std::mutex> lock(RegistryLock());
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : it->second;
}

const GridCellClass* CGridCellBase::GetThisClass() {
  static const GridCellClass k = {"CGridCellBase", nullptr, nullptr};
  return &k;
}

// ---- Attributes ----------------------------------------------------------

CGridDefaultCell* CGridCellBase::GetDefaultCell() const {
  CGridCore* grid = GetOwnerGrid();
  // Fixed rows and columns have default cells of their own; with no owner grid there is none and
  // callers fall back.
  return grid ? grid->GetDefaultCell(IsFixedRow(), IsFixedCol()) : nullptr;
}

void CGridCellBase::CopyFrom(const CGridCellBase& source) {
  if (&source == this) return;
  // The owner grid goes first, as the default cell's SetFont measures through it. Format and
  // margin come over as the source resolves them, so the copy holds fixed values where the source
  // followed the default cell; a default font is passed as null and keeps following.
  SetOwnerGrid(source.GetOwnerGrid());
  SetText(source.GetText());
  SetImage(source.GetImage());
  SetData(source.GetData());
  SetState(source.GetState());
  SetFormat(source.GetFormat());
  SetTextColour(source.GetTextColour());
  SetBackColour(source.GetBackColour());
  SetFont(source.UsesDefaultFont() ? nullptr : source.GetFont());
  SetMargin(source.GetMargin());
}

COLORREF CGridCellBase::SysColour(int index) const {
  CGridCore* grid = GetOwnerGrid();
  return grid ? grid->Platform().SysColour(index) : HeadlessGridPlatform().SysColour(index);
}

intptr_t CGridCellBase::NotifyParent(int row, int col, int code) {
  CGridCore* grid = GetOwnerGrid();
  return grid ? grid->NotifyParent(row, col, code) : 0;
}

bool CGridCellBase::Edit(int, int, GridRect, GridPoint, unsigned, unsigned) {
  GRID_CHECK(!"this cell type cannot be edited");
  return false;
}

void CGridCellBase::OnEditEnded() { GRID_CHECK(!"this cell type has no editor"); }

bool CGridCellBase::OnSetCursor() {
  CGridCore* grid = GetOwnerGrid();
  if (grid && grid->GetHost()) grid->GetHost()->SetArrowCursor();
  return true;
}

// ---- Drawing -------------------------------------------------------------

// Light edge along top and left, dark edge along right and bottom.
void CGridCellBase::DrawRaisedBorder(IGridDC& dc, const GridRect& r) {
  const COLORREF light = SysColour(COLOR_3DHIGHLIGHT);
  const COLORREF dark = SysColour(COLOR_3DDKSHADOW);
  dc.DrawLine(r.right, r.top, r.left, r.top, light);
  dc.DrawLine(r.left, r.top, r.left, r.bottom, light);
  dc.DrawLine(r.right, r.top, r.right, r.bottom, dark);
  dc.DrawLine(r.right, r.bottom, r.left, r.bottom, dark);
}

void CGridCellBase::DrawSortArrow(IGridDC& dc, GridRect& rect) {
  const int offset = 2;
  // The arrow is a square one letter tall, less 2 pixels above and below, capped to the cell: an M
  // 16 high in a rect 30 high gives 12; in a rect 12 high, 16 - 4 = 12 reaches the height, so it
  // becomes 12 - 4 = 8.
  GridSize size = dc.GetTextExtent("M");
  size.cy -= 2 * offset;
  if (size.cy >= rect.Height()) size.cy = rect.Height() - 2 * offset;
  size.cx = size.cy;
  const LOGFONT* font = GetFont();
  // Escapement is in tenths of a degree, so 900 is text turned by 90 degrees; its arrow is centred
  // across the cell instead of at the right.
  const bool vertical = font && font->lfEscapement == 900;
  if (rect.left + size.cx >= rect.right) return;
  const int cx = size.cx, cy = size.cy;
  const int b = rect.bottom - offset - cy;
  const int l = vertical ? (rect.right + rect.left - cx) / 2 : rect.right - cx;
  const COLORREF shadow = SysColour(COLOR_3DSHADOW);
  const COLORREF light = SysColour(COLOR_3DHIGHLIGHT);
  auto triangle = [&dc](const GridPoint (&p)[4], COLORREF c) {
    for (int i = 0; i < 3; ++i) dc.DrawLine(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, c);
  };
  CGridCore* grid = GetOwnerGrid();
  if (grid->GetSortAscending()) {
    // Each triangle is drawn light one pixel right and down, then in shadow at its place, so it
    // looks raised; ascending points up, descending down.
    triangle({{l + 1, b + cy + 1}, {l + cx / 2 + 1, b + 1}, {l + cx + 1, b + cy + 1}, {l + 1, b + cy + 1}}, light);
    triangle({{l, b + cy}, {l + cx / 2, b}, {l + cx, b + cy}, {l, b + cy}}, shadow);
  } else {
    triangle({{l + 1, b + 1}, {l + cx / 2 + 1, b + cy + 1}, {l + cx + 1, b + 1}, {l + 1, b + 1}}, light);
    triangle({{l, b}, {l + cx / 2, b + cy}, {l + cx, b}, {l, b}}, shadow);
  }
  // Horizontal text gives up the arrow's width at the right so it does not run under it.
  if (!vertical) rect.right -= cy;
}

bool CGridCellBase::Draw(IGridDC* dc, int row, int col, GridRect rect, bool eraseBackground) {
  CGridCore* grid = GetOwnerGrid();
  GRID_CHECK(grid);
  if (!grid || !dc) return false;
  if (rect.Width() <= 0 || rect.Height() <= 0) return false;
  dc->SaveState();
  CGridDefaultCell* def = GetDefaultCell();
  if (!def) {
    dc->RestoreState();
    return false;
  }
  COLORREF textClr = GetTextColour() == CLR_DEFAULT_MARKER ? def->GetTextColour() : GetTextColour();
  COLORREF backClr = def->GetBackColour();
  // A cell with a background of its own is filled even when the caller asked for no erase.
  if (GetBackColour() != CLR_DEFAULT_MARKER) {
    backClr = GetBackColour();
    eraseBackground = true;
  }
  const bool lines = grid->GetDividers() != DIVIDERS_NONE;
  const bool selected = GetState() & CELL_STATE_SELECTED;

  if (IsFocused() || IsDropTarget()) {
    if (selected) {
      backClr = SysColour(COLOR_HIGHLIGHT);
      textClr = SysColour(COLOR_HIGHLIGHTTEXT);
      eraseBackground = true;
    }
    // The fill covers one pixel past right and bottom. With dividers the frame goes on the rect
    // taken back to its size; without them it goes on the grown one, which is taken back only
    // afterwards.
    rect.right++, rect.bottom++;
    if (eraseBackground) dc->FillSolidRect(rect, backClr);
    if (lines) rect.right--, rect.bottom--;
    if (grid->GetFrameFocusCell()) dc->FrameRect(rect, textClr);
    dc->SetTextColour(textClr);
    if (!lines) rect.right--, rect.bottom--;
  } else if (selected) {
    rect.right++, rect.bottom++;
    // A selected cell without focus is filled with the highlight whatever eraseBackground says.
    dc->FillSolidRect(rect, SysColour(COLOR_HIGHLIGHT));
    rect.right--, rect.bottom--;
    dc->SetTextColour(SysColour(COLOR_HIGHLIGHTTEXT));
  } else {
    if (eraseBackground) {
      rect.right++, rect.bottom++;
      dc->FillSolidRect(rect, backClr);
      rect.right--, rect.bottom--;
    }
    dc->SetTextColour(textClr);
  }

  if (IsFixed() && lines) {
    const CCellID focus = grid->GetFocusCell();
    // While the grid tracks the focus cell, a fixed cell in its row or column looks pressed in and
    // the rest look raised.
    const bool inLine = grid->GetTrackFocusCell() && grid->IsValid(focus) &&
                        (focus.row == row || focus.col == col);
    if (inLine) {
      // Sunken: dark along top and left, light along right and bottom.
      rect.right++, rect.bottom++;
      const GridRect& r = rect;
      const COLORREF dark = SysColour(COLOR_3DDKSHADOW), light = SysColour(COLOR_3DHIGHLIGHT);
      dc->DrawLine(r.left, r.top, r.right - 1, r.top, dark);
      dc->DrawLine(r.left, r.top, r.left, r.bottom - 1, dark);
      dc->DrawLine(r.right - 1, r.top, r.right - 1, r.bottom, light);
      dc->DrawLine(r.left, r.bottom - 1, r.right, r.bottom - 1, light);
    } else {
      DrawRaisedBorder(*dc, rect);
    }
    rect.Deflate(1);
  }

  if (!dc->IsPrinting()) {
    const LOGFONT* font = GetGdiFont();
    GRID_CHECK(font);
    if (font) dc->SelectFont(*font);
  }

  const int margin = static_cast<int>(GetMargin());
  rect.Deflate(margin);
  rect.right++, rect.bottom++;

  IGridImageList* images = grid->GetImageList();
  GridRect imageRect;
  if (images && GetImage() >= 0 && images->GetImageRect(GetImage(), &imageRect)) {
    const int w = imageRect.Width(), h = imageRect.Height();
    // The image is drawn only when it fits whole; GetTextArea still moves the text past it.
    if (rect.left + w <= rect.right && rect.top + h <= rect.bottom) images->Draw(*dc, GetImage(), rect.left, rect.top);
  }

  if (row == 0 && col == grid->GetSortColumn()) DrawSortArrow(*dc, rect);

  GetTextArea(&rect);
  rect.right++, rect.bottom++;
  GridDrawText(*dc, GetText(), rect, GetFormat() | DT_NOPREFIX);
  dc->RestoreState();
  return true;
}

bool CGridCellBase::GetTextArea(GridRect* rect) {
  CGridCore* grid = GetOwnerGrid();
  if (GetImage() >= 0) {
    GRID_CHECK(grid);
    GridRect image;
    // The shift is the image width, one pixel and the margin; an image the list cannot give leaves
    // rect as it was.
    if (grid && grid->GetImageList() && grid->GetImageList()->GetImageRect(GetImage(), &image))
      rect->left += image.Width() + 1 + static_cast<int>(GetMargin());
  }
  return true;
}

GridSize CGridCellBase::MeasureText(const char* text, IGridDC* dc) {
  CGridCore* grid = GetOwnerGrid();
  GRID_CHECK(grid);
  IGridDC* own = nullptr;
  if (!text || !dc) {
    // With text but no DC, one is borrowed from the host and given back on each return below; with
    // no text, or no DC to be had, the default cell's size is returned.
    if (text && !dc && grid) dc = own = grid->GetHost() ? grid->GetHost()->AcquireDC(false) : nullptr;
    if (!dc || !text) {
      if (own) grid->GetHost()->ReleaseDC(own);
      CGridDefaultCell* def = GetDefaultCell();
      GRID_CHECK(def);
      return def ? GridSize{def->GetWidth(), def->GetHeight()} : GridSize{};
    }
  }
  dc->SaveState();
  if (const LOGFONT* font = GetGdiFont()) dc->SelectFont(*font);
  const uint32_t format = GetFormat();
  GridSize size;
  if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
    size = GridTextExtent(*dc, text);
  } else {
    // The lines the measure below lays out, no more: those past the
    // tallest measure are not measured either.
    const int lineHeight = dc->GetLineHeight();
    const size_t most = lineHeight > 0 ? static_cast<size_t>(kGridTextExtentLimit / lineHeight) + 1 : SIZE_MAX;
    int widest = 0;
    for (const std::string& line : GridLayoutLines(*dc, text, 0, DT_NOPREFIX, most))
      widest = std::max(widest, dc->GetTextExtent(line).cx);
    // The widest laid-out line, plus one pixel, sets the width that DT_CALCRECT then finds the
    // height in.
    GridRect r{0, 0, widest + 1, 0};
    GridDrawText(*dc, text, r, format | DT_CALCRECT);
    size = {r.Width(), r.Height()};
  }
  dc->RestoreState();
  const int margin = static_cast<int>(GetMargin());
  // Text 50 by 16 with a margin of 3 gives 56 by 22. Text turned 90 degrees either way swaps the
  // two and adds four more margins to the height: 22 by 68.
  size.cx += 2 * margin;
  size.cy += 2 * margin;
  const LOGFONT* font = GetFont();
  if (font && (font->lfEscapement == 900 || font->lfEscapement == -900)) {
    std::swap(size.cx, size.cy);
    size.cy += 4 * margin;
  }
  if (own) grid->GetHost()->ReleaseDC(own);
  return size;
}

GridSize CGridCellBase::GetContentSize(IGridDC* dc) {
  GridSize size = MeasureText(GetText().c_str(), dc);
  GridSize image;
  if (GetImage() >= 0) {
    CGridCore* grid = GetOwnerGrid();
    GRID_CHECK(grid);
    GridRect r;
    if (grid && grid->GetImageList() && grid->GetImageList()->GetImageRect(GetImage(), &r)) {
      const int margin = static_cast<int>(GetMargin());
      image = {r.Width(), r.Height()};
      // The margin between image and text is added only when the text is wider than its two
      // margins; the image height gets a margin above and below. Text 56 by 22 and an image 16 by
      // 16 with margin 3 give 76 by 23, or 77 by 24 for a fixed cell.
      if (size.cx > 2 * margin) image.cx += margin;
      image.cy += 2 * margin;
    }
  }
  GridSize out{size.cx + image.cx + 1, std::max(size.cy, image.cy) + 1};
  if (IsFixed()) out.cx++, out.cy++;
  return out;
}

bool CGridCellBase::PrintCell(IGridDC* dc, int row, int col, GridRect rect) {
  CGridCore* grid = GetOwnerGrid();
  if (!grid || !dc) return false;
  if (rect.Width() <= 0 || rect.Height() <= 0) return false;
  dc->SaveState();
  // Printed cells keep their colours.
  CGridDefaultCell* def = GetDefaultCell();
  if (!def) {
    dc->RestoreState();
    return false;
  }
  COLORREF backClr;
  // Fixed cells print their own background or the default one; other cells are filled only with a
  // colour of their own that differs from the default, and otherwise the paper shows through.
  if (IsFixed())
    backClr = GetBackColour() == CLR_DEFAULT_MARKER ? def->GetBackColour() : GetBackColour();
  else
    backClr = (GetBackColour() != CLR_DEFAULT_MARKER && GetBackColour() != def->GetBackColour())
                  ? GetBackColour()
                  : CLR_DEFAULT_MARKER;
  // A cell on its own background keeps its own text colour; the marker
  // there means the default cell's.
  COLORREF textClr;
  if (GetBackColour() != CLR_DEFAULT_MARKER && GetTextColour() != CLR_DEFAULT_MARKER)
    textClr = GetTextColour();
  else
    textClr = def->GetTextColour();
  // On a two-colour device with nothing filled behind, the text's red, green and blue are scaled
  // by 0.3, 0.59 and 0.11: a red of 255 becomes 76.
  if (dc->NumColours() == 2 && backClr == CLR_DEFAULT_MARKER) {
    textClr = GridRGB(static_cast<unsigned>(GridRValue(textClr) * 0.3),
                      static_cast<unsigned>(GridGValue(textClr) * 0.59),
                      static_cast<unsigned>(GridBValue(textClr) * 0.11));
  }
  if (backClr != CLR_DEFAULT_MARKER) {
    GridRect fill = rect;
    fill.right++, fill.bottom++;
    dc->FillSolidRect(fill, backClr);
  }
  dc->SetTextColour(textClr);
  if (const LOGFONT* font = GetGdiFont()) dc->SelectFont(*font);
  if (IsFixed() && grid->GetDividers() != DIVIDERS_NONE) {
    DrawRaisedBorder(*dc, rect);
    rect.Deflate(1);
  }
  const int margin = static_cast<int>(GetMargin());
  rect.Deflate(margin, 0, margin, 0);
  IGridImageList* images = grid->GetImageList();
  GridRect imageRect;
  if (images && GetImage() >= 0 && images->GetImageRect(GetImage(), &imageRect)) {
    // The image is drawn without a fit check, and the text starts past its width plus a margin.
    images->Draw(*dc, GetImage(), rect.left, rect.top);
    rect.left += imageRect.Width() + margin;
  }
  GridDrawText(*dc, GetText(), rect, GetFormat() | DT_NOPREFIX);
  dc->RestoreState();
  return true;
}
