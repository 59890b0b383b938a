// The abstract cell the grid talks to. It keeps the state word and draws,
// prints and measures a cell on top of the attribute accessors that a cell
// type supplies.
#pragma once

#include <cstdint>
#include <string>

#include "gridhost.h"
#include "gridrecords.h"

class CGridCore;
class CGridCellBase;
class CGridDefaultCell;

// Cell classes by name: what the grid creates cells from.
struct GridCellClass {
  const char* name;
  CGridCellBase* (*create)();  // null for an abstract class
  const GridCellClass* base;   // null for CGridCellBase itself
  bool IsDerivedFrom(const GridCellClass* other) const;
};

// Registered classes are found by name (for layouts stored as text).
const GridCellClass* FindGridCellClass(const std::string& name);
void RegisterGridCellClass(const GridCellClass* cls);

#define DECLARE_GRID_CELL(cls)                                     \
 public:                                                           \
  static const GridCellClass* GetThisClass();                      \
  const GridCellClass* GetRuntimeClass() const override {          \
    return GetThisClass();                                         \
  }

#define IMPLEMENT_GRID_CELL(cls, basecls)                                            \
  const GridCellClass* cls::GetThisClass() {                                         \
    static const GridCellClass k = {#cls, []() -> CGridCellBase* { return new cls; }, \
                                    basecls::GetThisClass()};                        \
    return &k;                                                                       \
  }                                                                                  \
  static const bool cls##_registered = (RegisterGridCellClass(cls::GetThisClass()), true);

class CGridCellBase {
 public:
  CGridCellBase() = default;
  CGridCellBase(const CGridCellBase&) = delete;
  CGridCellBase& operator=(const CGridCellBase&) = delete;
  virtual ~CGridCellBase() = default;

  static const GridCellClass* GetThisClass();
  virtual const GridCellClass* GetRuntimeClass() const { return GetThisClass(); }
  bool IsKindOf(const GridCellClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

  virtual void SetText(const std::string& text) = 0;
  virtual void SetImage(int image) = 0;
  virtual void SetData(intptr_t data) = 0;
  virtual void SetState(uint32_t state) { m_nState = state; }
  virtual void SetFormat(uint32_t format) = 0;
  virtual void SetTextColour(COLORREF colour) = 0;
  virtual void SetBackColour(COLORREF colour) = 0;
  virtual void SetFont(const LOGFONT* font) = 0;
  virtual void SetMargin(uint32_t margin) = 0;
  virtual void SetOwnerGrid(CGridCore* grid) = 0;
  virtual void SetCellPosition(int row, int col) = 0;

  virtual const std::string& GetText() const = 0;
  virtual const std::string& GetTitleTipText() const { return GetText(); }
  virtual int GetImage() const = 0;
  virtual intptr_t GetData() const = 0;
  virtual uint32_t GetState() const { return m_nState; }
  virtual uint32_t GetFormat() const = 0;
  virtual COLORREF GetTextColour() const = 0;
  virtual COLORREF GetBackColour() const = 0;
  virtual const LOGFONT* GetFont() const = 0;
  // The font to draw with (the own font or the default cell's).
  virtual const LOGFONT* GetGdiFont() const = 0;
  virtual CGridCore* GetOwnerGrid() const = 0;
  virtual IGridEditor* GetEditorWindow() const = 0;
  virtual uint32_t GetMargin() const = 0;
  virtual CGridDefaultCell* GetDefaultCell() const;
  virtual bool UsesDefaultFont() const = 0;
  virtual bool IsEditing() const = 0;

  // The state tests read the stored word, not GetState. The grid keeps the
  // focus, selected and drop-target bits of the cells it holds as they
  // stand.
  bool IsFocused() const { return m_nState & CELL_STATE_FOCUS; }
  bool IsFixed() const { return m_nState & CELL_STATE_FIXED; }
  bool IsFixedCol() const { return m_nState & CELL_STATE_FIXEDCOL; }
  bool IsFixedRow() const { return m_nState & CELL_STATE_FIXEDROW; }
  bool IsSelected() const { return m_nState & CELL_STATE_SELECTED; }
  bool IsReadOnly() const { return m_nState & CELL_STATE_READONLY; }
  bool IsModified() const { return m_nState & CELL_STATE_MODIFIED; }
  bool IsDropTarget() const { return m_nState & CELL_STATE_DROPTARGET; }

  virtual void CopyFrom(const CGridCellBase& source);
  virtual void Reset() { m_nState = 0; }

  // rect is the cell's inclusive rectangle.
  virtual bool Draw(IGridDC* dc, int row, int col, GridRect rect, bool eraseBackground = true);
  virtual bool GetTextArea(GridRect* rect);
  virtual bool GetTitleTipRect(GridRect* rect) { return GetTextArea(rect); }
  // text or dc may be null.
  virtual GridSize MeasureText(const char* text, IGridDC* dc);
  virtual GridSize GetContentSize(IGridDC* dc);
  virtual bool Edit(int row, int col, GridRect rect, GridPoint point, unsigned id, unsigned ch);
  virtual bool ValidateText(const std::string& text) { return true; }
  virtual void EndEdit() {}
  // Ends the edit as Escape would: the cell keeps the text it had.
  virtual void CancelEdit() {}
  // Closes the editor without its report and forgets it.
  virtual void AbandonEdit() {}
  virtual bool PrintCell(IGridDC* dc, int row, int col, GridRect rect);
  virtual void OnEditEnded();
  virtual void OnCellEnter() {}
  virtual void OnCellHover() {}
  virtual void OnCellLeave() {}
  virtual void OnCellClick(GridPoint point) {}
  virtual void OnCellPress(GridPoint point) {}
  virtual void OnCellRightClick(GridPoint point) {}
  virtual void OnCellDoubleClick(GridPoint point) {}
  virtual bool OnSetCursor();

  intptr_t NotifyParent(int row, int col, int code);

 protected:
  // Colours of the grid's platform (fixed ones without a grid).
  COLORREF SysColour(int index) const;
  void DrawRaisedBorder(IGridDC& dc, const GridRect& rect);

 private:
  void DrawSortArrow(IGridDC& dc, GridRect& rect);

  uint32_t m_nState = 0;
};
