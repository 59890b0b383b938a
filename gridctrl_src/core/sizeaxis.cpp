/*
 * Keeps a 1-based Fenwick tree in which node i holds the sum of entries (i - lowbit(i), i]. Node 0
 * is unused, so Count is size - 1. Rebuild fills it in linear time and clears the stale mark. Add,
 * Append and PopBack change it in place but do nothing while it is stale, so Rebuild must follow
 * MarkStale. Prefix and LowerBound read it.
 */
#include "sizeaxis.h"

void SizeAxis::Rebuild(const std::vector<int>& sizes, const std::vector<int>* order) {
  const size_t n = order ? order->size() : sizes.size();
  m_arTree.assign(n + 1, 0);
  for (size_t i = 1; i <= n; ++i) {
    // An order entry past the end of sizes contributes 0.
    size_t src = order ? static_cast<size_t>((*order)[i - 1]) : i - 1;
    m_arTree[i] += src < sizes.size() ? sizes[src] : 0;
    // ~i + 1 is the lowest set bit. Each node passes its finished total to its parent once; for
    // example, i = 6 passes to node 8.
    size_t parent = i + (i & (~i + 1));
    if (parent <= n) m_arTree[parent] += m_arTree[i];
  }
  m_bStale = false;
}

void SizeAxis::Add(int i, int64_t delta) {
  if (m_bStale || i < 0) return;
  // i is a 0-based entry; an index past the end leaves the tree unchanged.
  for (size_t k = static_cast<size_t>(i) + 1; k < m_arTree.size(); k += k & (~k + 1)) m_arTree[k] += delta;
}

void SizeAxis::Append(int64_t size) {
  if (m_bStale) return;
  // A new node i covers (i - lowbit(i), i]: its own size plus the sums of
  // the nodes below it in that span.
  const size_t i = m_arTree.size();
  int64_t value = size;
  const size_t low = i & (~i + 1);
  // For i = 4, the low bit is 4: node 3 adds one entry and node 2 adds entries 1 and 2, then j
  // reaches 0.
  for (size_t j = i - 1; j > i - low; j -= j & (~j + 1)) value += m_arTree[j];
  m_arTree.push_back(value);
}

void SizeAxis::PopBack() {
  if (m_bStale) return;
  // Node 0 is never removed.
  if (m_arTree.size() > 1) m_arTree.pop_back();
}

int64_t SizeAxis::Prefix(int k) const {
  if (k <= 0) return 0;
  size_t i = static_cast<size_t>(k);
  if (i >= m_arTree.size()) i = m_arTree.size() - 1;
  int64_t sum = 0;
  for (; i > 0; i -= i & (~i + 1)) sum += m_arTree[i];
  return sum;
}

int SizeAxis::LowerBound(int64_t target) const {
  if (target <= 0) return 0;
  const size_t n = m_arTree.size() - 1;
  size_t step = 1;
  while (step * 2 <= n) step *= 2;
  // Largest pos with Prefix(pos) < target; the answer is pos + 1.
  size_t pos = 0;
  int64_t sum = 0;
  for (; step > 0; step /= 2) {
    // Descends from the largest power of two, taking each node that keeps the running sum below
    // target.
    if (pos + step <= n && sum + m_arTree[pos + step] < target) {
      pos += step;
      sum += m_arTree[pos];
    }
  }
  // A target above the total gives Count().
  return static_cast<int>(pos + 1 > n ? n : pos + 1);
}
