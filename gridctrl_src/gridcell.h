// The standard cell, which stores every attribute, and the default cell,
// which holds the attributes that cells without their own take.
#pragma once

#include <memory>

#include "gridcellbase.h"

class CGridCell : public CGridCellBase {
  DECLARE_GRID_CELL(CGridCell)

 public:
  CGridCell();
  ~CGridCell() override;
  CGridCell& operator=(const CGridCell& other);

  void SetText(const std::string& text) override;
  void SetImage(int image) override { m_nImage = image; }
  void SetData(intptr_t data) override { m_lParam = data; }
  void SetFormat(uint32_t format) override { m_nFormat = format; }
  void SetTextColour(COLORREF colour) override { m_crFgClr = colour; }
  void SetBackColour(COLORREF colour) override { m_crBkClr = colour; }
  void SetFont(const LOGFONT* font) override;
  void SetMargin(uint32_t margin) override { m_nMargin = margin; }
  void SetOwnerGrid(CGridCore* grid) override { m_pGrid = grid; }
  void SetCellPosition(int row, int col) override {}

  const std::string& GetText() const override { return m_strText; }
  int GetImage() const override { return m_nImage; }
  intptr_t GetData() const override { return m_lParam; }
  uint32_t GetFormat() const override;
  COLORREF GetTextColour() const override { return m_crFgClr; }
  COLORREF GetBackColour() const override { return m_crBkClr; }
  const LOGFONT* GetFont() const override;
  const LOGFONT* GetGdiFont() const override;
  CGridCore* GetOwnerGrid() const override { return m_pGrid; }
  IGridEditor* GetEditorWindow() const override { return m_pEditWnd; }
  uint32_t GetMargin() const override;
  bool UsesDefaultFont() const override { return !m_plfFont; }
  bool IsEditing() const override { return m_bEditing; }

  void Reset() override;
  bool Edit(int row, int col, GridRect rect, GridPoint point, unsigned id, unsigned ch) override;
  void EndEdit() override;
  void CancelEdit() override;
  void AbandonEdit() override;
  void OnEditEnded() override;

 protected:
  // Opens the editor the request describes; false (and not editing) when
  // none could be made.
  bool OpenEditor(const GridEditorRequest& request);
  // A second Edit while one is open hands its character on; true then.
  bool ForwardToOpenEditor(unsigned ch);
  // A request of the kind for this cell: place, id, first character and
  // its text.
  GridEditorRequest EditorRequest(int kind, int row, int col, GridRect rect, unsigned id, unsigned ch) const;

 protected:
  // Storage up to this size is kept for the next text, whatever its length.
  static constexpr size_t kKeptTextCapacity = 4096;
  std::string m_strText;
  intptr_t m_lParam = 0;
  int m_nImage = -1;
  uint32_t m_nFormat = GRID_DEFAULT_FORMAT;
  COLORREF m_crFgClr = CLR_DEFAULT_MARKER;
  COLORREF m_crBkClr = CLR_DEFAULT_MARKER;
  std::unique_ptr<LOGFONT> m_plfFont;
  uint32_t m_nMargin = GRID_DEFAULT_MARGIN;
  bool m_bEditing = false;
  CGridCore* m_pGrid = nullptr;
  IGridEditor* m_pEditWnd = nullptr;
};

class CGridDefaultCell : public CGridCell {
  DECLARE_GRID_CELL(CGridDefaultCell)

 public:
  CGridDefaultCell();

  void SetData(intptr_t data) override;
  void SetState(uint32_t state) override;
  void SetFont(const LOGFONT* font) override;
  void SetCellPosition(int row, int col) override;
  uint32_t GetState() const override { return CGridCellBase::GetState() | CELL_STATE_READONLY; }
  const LOGFONT* GetFont() const override;
  const LOGFONT* GetGdiFont() const override { return GetFont(); }

  virtual uint32_t GetStyle() const { return m_dwStyle; }
  virtual void SetStyle(uint32_t style) { m_dwStyle = style; }
  virtual int GetWidth() const { return m_Size.cx; }
  virtual int GetHeight() const { return m_Size.cy; }
  virtual void SetWidth(int width) { m_Size.cx = width; }
  virtual void SetHeight(int height) { m_Size.cy = height; }

 private:
  GridSize m_Size;
  uint32_t m_dwStyle = 0;
};
