/*
 * Splits body rows into printed pages in one pass over their heights, starting a new page whenever
 * the next row of nonzero height would overflow the page being filled. For example, with a page
 * height of 50 and heights 30, 0, 30, 10, the pages start at rows 0 and 2.
 */
#include "gridprint.h"

bool SplitRowsIntoPages(const std::vector<int>& heights, int firstRow, int pageHeight, std::vector<int>* pageStarts) {
  pageStarts->clear();
  if (pageHeight <= 0) return false;
  const int count = static_cast<int>(heights.size());
  if (firstRow < 0) firstRow = 0;
  long long used = 0;
  for (int row = firstRow; row < count; ++row) {
    const int h = heights[static_cast<size_t>(row)];
    if (h <= 0) {
      if (pageStarts->empty()) pageStarts->push_back(row);
      continue;
    }
    if (pageStarts->empty() || (used > 0 && used + h > pageHeight)) {
      pageStarts->push_back(row);
      used = 0;
    }
    used += h;
  }
  if (pageStarts->empty()) pageStarts->push_back(count);
  return true;
}
