#pragma once

#include "colorcore/whitebalance/cicCCTData.h"

// The white-balance data of one camera variant: gains table (CCT, gain red,
// green, blue, tint slope), matrix table (CCT, sensor RGB to wide-gamut RGB,
// row-major) and how tint applies (0 none, 1 red and blue move, 2 all three
// rescaled so that the smallest gain is 1).
class CCTDataSet {
 public:
  // Either table may be null (empty).
  CCTDataSet(const double* gainRows, const double* matrixRows, int tintMode);
  // From combined rows (CCT, nine matrix values, gain red, gain blue, tint
  // slope), green 1 and tint mode 1; the split tables live with the set.
  explicit CCTDataSet(const double* combinedRows);
  CCTDataSet(const CCTDataSet&) = delete;
  CCTDataSet& operator=(const CCTDataSet&) = delete;
  ~CCTDataSet();

  CCTData<5> gains;
  CCTData<10> matrices;
  int tintMode;

 private:
  struct SplitTables;
  CCTDataSet(SplitTables* split);

  SplitTables* split_ = nullptr;
};
