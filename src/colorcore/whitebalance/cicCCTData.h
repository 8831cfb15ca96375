#pragma once

// One colour-temperature table: rows of N doubles, each beginning with a CCT,
// ascending, ended by a row whose CCT is not above 0. The rows are borrowed.
template <int N>
class CCTData {
 public:
  explicit CCTData(const double* rows);
  virtual ~CCTData();

  // The row at or just below cct (the first row below the table, the last
  // above it).
  const double* lowerRow(double cct) const;
  // The first row at or above cct, with the same ends.
  const double* upperRow(double cct) const;

  const double* rows;
  double minCct;
  double maxCct;
  int count;
};

extern template class CCTData<5>;
extern template class CCTData<10>;
