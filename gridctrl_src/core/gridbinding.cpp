/*
 * Sends the grid's notifications to its owner. Each sender fills the shared header with FillHeader
 * (the host's native window, its control id and the code), then adds its own fields, and hands the
 * header to IGridOwner::OnGridNotify, returning the owner's answer. Without a live window or an
 * owner nothing is sent and the answer is 0.
 */
#include "gridbinding.h"

void CGridBinding::FillHeader(GRID_NMHDR& hdr, int code) const {
  hdr.hwndFrom = m_pHost->NativeWindow();
  hdr.idFrom = m_pHost->ControlId();
  hdr.code = code;
}

intptr_t CGridBinding::NotifyParent(int row, int col, int code) const {
  if (!WindowExists() || !m_pOwner) return 0;
  CELL_NOTIFY notify;
  FillHeader(notify.hdr, code);
  notify.row = row;
  notify.col = col;
  return m_pOwner->OnGridNotify(notify.hdr);
}

intptr_t CGridBinding::RequestCellInfo(CELL_REQUEST* request) const {
  if (!request || !WindowExists() || !m_pOwner) return 0;
  FillHeader(request->hdr, GRID_NEED_CELL_INFO);
  return m_pOwner->OnGridNotify(request->hdr);
}

intptr_t CGridBinding::NotifyCacheRange(const CCellArea& range) const {
  if (!WindowExists() || !m_pOwner) return 0;
  RANGE_HINT hint;
  FillHeader(hint.hdr, GRID_CACHE_RANGE);
  hint.range = range;
  return m_pOwner->OnGridNotify(hint.hdr);
}

void CGridBinding::PostCommand() const {
  // Needs only an owner and a host; unlike the notifications, it does not need the window to
  // exist.
  if (m_pOwner && m_pHost) m_pOwner->OnGridCommand(m_pHost->ControlId());
}
