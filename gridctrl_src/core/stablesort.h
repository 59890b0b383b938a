// A stable sort of row indices that stays inside its array whatever the
// comparison answers: an owner's compare function need not be a
// consistent order, and the standard library's sorts may then read past
// the ends of their range.
#pragma once

#include <algorithm>
#include <vector>

// Bottom-up merge sort; less(a, b) true when a belongs before b. Equal
// elements keep their order.
template <class T, class Less>
void GuardedStableSort(std::vector<T>& v, Less less) {
  const size_t n = v.size();
  if (n < 2) return;
  constexpr size_t kRun = 16;
  // Short runs by insertion, every step bounded by the run's start.
  for (size_t start = 0; start < n; start += kRun) {
    const size_t end = std::min(n, start + kRun);
    for (size_t i = start + 1; i < end; ++i) {
      T value = v[i];
      size_t j = i;
      while (j > start && less(value, v[j - 1])) {
        v[j] = v[j - 1];
        --j;
      }
      v[j] = value;
    }
  }
  std::vector<T> other(n);
  std::vector<T>* src = &v;
  std::vector<T>* dst = &other;
  for (size_t width = kRun; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) (*dst)[k++] = less((*src)[j], (*src)[i]) ? (*src)[j++] : (*src)[i++];
      while (i < mid) (*dst)[k++] = (*src)[i++];
      while (j < hi) (*dst)[k++] = (*src)[j++];
    }
    std::swap(src, dst);
  }
  if (src != &v) v.swap(*src);
}
