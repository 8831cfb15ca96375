/*
 * Counts a borrowed table's rows once, up to the first CCT not above 0, then brackets a CCT
 * between two of them by linear search.
 */
#include "colorcore/whitebalance/cicCCTData.h"

template <int N>
CCTData<N>::CCTData(const double* rowTable) : rows(rowTable), minCct(0.0), maxCct(0.0), count(0) {
  if (rows == nullptr) return;
  while (rows[count * N] > 0.0) ++count;
  if (count > 0) {
    minCct = rows[0];
    maxCct = rows[(count - 1) * N];
  }
}

template <int N>
CCTData<N>::~CCTData() = default;

template <int N>
const double* CCTData<N>::lowerRow(double cct) const {
  if (count == 0) return nullptr;
  if (cct <= minCct) return rows;
  if (cct >= maxCct) return rows + (count - 1) * N;
  int i = 0;
  while (i + 1 < count && rows[(i + 1) * N] <= cct) ++i;
  return rows + i * N;
}

template <int N>
const double* CCTData<N>::upperRow(double cct) const {
  if (count == 0) return nullptr;
  if (cct <= minCct) return rows;
  if (cct >= maxCct) return rows + (count - 1) * N;
  // On an exact hit both lookups give the same row: with rows at 3200, 4300 and 5600, a cct of
  // 4300 gives row 1 twice, while 4000 gives rows 0 and 1.
  int i = 0;
  while (i < count && rows[i * N] < cct) ++i;
  return rows + i * N;
}

template class CCTData<5>;
template class CCTData<10>;
