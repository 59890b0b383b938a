// Running sums of row heights or column widths, so that the pixel offset of
// a row and the row at a pixel offset cost O(log n) instead of a walk from
// the first row. After an insert or delete in the middle the sums are only
// marked stale and rebuilt on the next query; appends and single changes
// update them in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SizeAxis {
 public:
  bool IsStale() const { return m_bStale; }
  void MarkStale() { m_bStale = true; }
  // Entry i (display order) is sizes[order[i]], or sizes[i] without order.
  void Rebuild(const std::vector<int>& sizes, const std::vector<int>* order);
  void Add(int i, int64_t delta);
  void Append(int64_t size);
  // Drops the last entry; no node before it covers it.
  void PopBack();
  // Sum of entries [0, k); k is clamped to [0, count].
  int64_t Prefix(int k) const;
  // Smallest k with Prefix(k) >= target; count when there is none.
  int LowerBound(int64_t target) const;
  int Count() const { return static_cast<int>(m_arTree.size()) - 1; }

 private:
  std::vector<int64_t> m_arTree = std::vector<int64_t>(1, 0);  // Fenwick tree, 1-based
  bool m_bStale = true;
};
