/*
 * Holds the gains and matrix tables of a data set, either as pointers to rows kept elsewhere or,
 * for combined rows, as two vectors that the set splits off and owns.
 */
#include "colorcore/whitebalance/cicCCTDataSet.h"

#include <vector>

struct CCTDataSet::SplitTables {
  std::vector<double> gains;
  std::vector<double> matrices;

  explicit SplitTables(const double* combined) {
    constexpr int kCombinedWidth = 13;
    int count = 0;
    while (combined != nullptr && combined[count * kCombinedWidth] > 0.0) ++count;
    for (int i = 0; i < count; ++i) {
      const double* row = combined + i * kCombinedWidth;
      gains.insert(gains.end(), {row[0], row[10], 1.0, row[11], row[12]});
      matrices.insert(matrices.end(), row, row + 10);
    }
    // CCTData counts rows until a CCT not above 0, so both split tables need a closing row of
    // their own.
    gains.insert(gains.end(), 5, 0.0);
    matrices.insert(matrices.end(), 10, 0.0);
  }
};

CCTDataSet::CCTDataSet(const double* gainRows, const double* matrixRows, int tintMode)
    : gains(gainRows), matrices(matrixRows), tintMode(tintMode) {}

CCTDataSet::CCTDataSet(const double* combinedRows) : CCTDataSet(new SplitTables(combinedRows)) {}

// The vectors are complete before their data pointers are taken; growing them later would leave
// the tables dangling.
CCTDataSet::CCTDataSet(SplitTables* split)
    : gains(split->gains.data()), matrices(split->matrices.data()), tintMode(1), split_(split) {}

CCTDataSet::~CCTDataSet() { delete split_; }
