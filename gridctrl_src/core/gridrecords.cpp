/*
 * Intersects cell blocks, compares fonts byte for byte, and builds a font from a face name, a
 * pixel height and a weight.
 */
#include "gridrecords.h"

#include <algorithm>
#include <cstring>

// No overlap gives an invalid block: (0,0)-(2,2) with (5,5)-(6,6) gives min (5,5), max (2,2).
CCellArea CCellArea::Intersect(const CCellArea& o) const {
  return CCellArea(std::max(m_nMinRow, o.m_nMinRow), std::max(m_nMinCol, o.m_nMinCol),
                   std::min(m_nMaxRow, o.m_nMaxRow), std::min(m_nMaxCol, o.m_nMaxCol));
}

bool operator==(const LOGFONT& a, const LOGFONT& b) { return std::memcmp(&a, &b, sizeof(LOGFONT)) == 0; }

LOGFONT MakeGridFont(const char* face, int pixelHeight, int weight) {
  LOGFONT lf;
  lf.lfHeight = -pixelHeight;
  lf.lfWeight = weight;
  std::strncpy(lf.lfFaceName, face ? face : "", sizeof(lf.lfFaceName) - 1);
  return lf;
}
