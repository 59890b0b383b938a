#include "fake_host.h"

#include <cstring>

int FakeDC::CharWidth(char c) {
  if (std::strchr("il.:,;' ", c)) return 3;
  if (std::strchr("mwMW@", c)) return 12;
  return kCharWidth;
}

GridSize FakeDC::GetTextExtent(const std::string& text) {
  longest = std::max(longest, text.size());
  int width = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80 || c == 0xCC || c == 0xCD) continue;  // within a character, or a mark
    width += m_bProportional && c ? CharWidth(static_cast<char>(c)) : kCharWidth;
  }
  return GridSize{width, kLineHeight};
}

std::vector<DrawOp> FakeDC::Of(DrawOp::Kind k) const {
  std::vector<DrawOp> out;
  for (const DrawOp& op : ops)
    if (op.kind == k) out.push_back(op);
  return out;
}

const DrawOp* FakeDC::TextOp(const std::string& text) const {
  for (const DrawOp& op : ops)
    if (op.kind == DrawOp::Text && op.text == text) return &op;
  return nullptr;
}

GridRect FakeHost::ClientRect() {
  GridRect r{0, 0, width, height};
  if (vbar) r.right -= barRoom;
  if (hbar) r.bottom -= barRoom;
  return r;
}

void FakeHost::ReleaseDC(IGridDC* dc) {
  auto* fake = static_cast<FakeDC*>(dc);
  drawn.insert(drawn.end(), fake->ops.begin(), fake->ops.end());
  longestAsked = std::max(longestAsked, fake->longest);
  delete fake;
}

intptr_t FakeOwner::OnGridNotify(GRID_NMHDR& hdr) {
  if (hdr.code == GRID_NEED_CELL_INFO) {
    ++requests;
    CELL_INFO& item = reinterpret_cast<CELL_REQUEST&>(hdr).item;
    if (fill)
      fill(item);
    else
      item.text = "r" + std::to_string(item.row) + "c" + std::to_string(item.col);
    return 0;
  }
  if (hdr.code == GRID_CACHE_RANGE) {
    hints.push_back(reinterpret_cast<RANGE_HINT&>(hdr).range);
    return 0;
  }
  const CELL_NOTIFY& n = reinterpret_cast<CELL_NOTIFY&>(hdr);
  notices.push_back({hdr.code, n.row, n.col});
  return answer ? answer(hdr.code, n.row, n.col) : 0;
}

TestGrid::TestGrid(int rows, int cols, int fixedRows, int fixedCols, int width, int height)
    : host(width, height), grid(0, 0, 0, 0, &platform) {
  grid.SetHost(&host);
  grid.SetOwner(&owner);
  grid.SetRowCount(rows);
  grid.SetColumnCount(cols);
  grid.SetFixedRowCount(fixedRows);
  grid.SetFixedColumnCount(fixedCols);
}

void ShapeGrid(CGridCore& g, int rows, int cols) {
  g.SetRowCount(rows);
  g.SetColumnCount(cols);
  g.SetFixedRowCount(1);
  g.SetFixedColumnCount(1);
  for (int r = 0; r < rows; ++r) g.SetRowHeight(r, 20);
  for (int c = 0; c < cols; ++c) g.SetColumnWidth(c, 50);
}

void FillCellNames(CGridCore& g) {
  for (int r = 0; r < g.GetRowCount(); ++r)
    for (int c = 0; c < g.GetColumnCount(); ++c)
      g.SetItemText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
}

std::string Repeated(const std::string& unit, size_t bytes) {
  std::string text;
  text.reserve(bytes + unit.size());
  while (text.size() < bytes) text += unit;
  return text;
}
