// What ties a grid to the outside: the window it lives in (IGridHost, which
// may come and go), its owner (IGridOwner), the platform, and whether the
// grid is being torn down. Every part reaches the outside through it; the
// notifications to the owner are built here.
#pragma once

#include <cstdint>

#include "gridhost.h"
#include "gridrecords.h"

class CGridBinding {
 public:
  explicit CGridBinding(IGridPlatform& platform) : m_Platform(platform) {}
  CGridBinding(const CGridBinding&) = delete;
  CGridBinding& operator=(const CGridBinding&) = delete;

  void SetHost(IGridHost* host) { m_pHost = host; }
  IGridHost* Host() const { return m_pHost; }
  void SetOwner(IGridOwner* owner) { m_pOwner = owner; }
  IGridOwner* Owner() const { return m_pOwner; }
  IGridPlatform& Platform() const { return m_Platform; }
  // The grid is being torn down: nothing is reported any more.
  void SetDestroying() { m_bDestroying = true; }
  bool IsDestroying() const { return m_bDestroying; }

  bool WindowExists() const { return m_pHost && m_pHost->WindowExists(); }
  GridRect ClientRect() const { return m_pHost ? m_pHost->ClientRect() : GridRect{}; }
  // Null when there is no window (or, for drawing, when it cannot draw
  // outside a paint).
  IGridDC* AcquireDC(bool forDrawing) const { return WindowExists() ? m_pHost->AcquireDC(forDrawing) : nullptr; }
  void ReleaseDC(IGridDC* dc) const {
    if (dc && m_pHost) m_pHost->ReleaseDC(dc);
  }
  // Null rect: the whole client area.
  void Invalidate(const GridRect* r, bool erase) const {
    if (m_pHost) m_pHost->Invalidate(r, erase);
  }
  void SetWaitCursor(bool on) const {
    if (m_pHost) m_pHost->SetWaitCursor(on);
  }
  void ShowUserMessage(const std::string& text) const {
    if (m_pHost) m_pHost->ShowUserMessage(text);
  }

  // The owner's answers (0 when nothing was sent: no window or no owner).
  intptr_t NotifyParent(int row, int col, int code) const;
  intptr_t RequestCellInfo(CELL_REQUEST* request) const;
  intptr_t NotifyCacheRange(const CCellArea& range) const;
  // The command posted to the owner after a click.
  void PostCommand() const;

 private:
  void FillHeader(GRID_NMHDR& hdr, int code) const;

  IGridPlatform& m_Platform;
  IGridHost* m_pHost = nullptr;
  IGridOwner* m_pOwner = nullptr;
  bool m_bDestroying = false;
};
