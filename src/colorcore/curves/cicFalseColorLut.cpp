/*
 * Colours a signal by the band it falls in. eval sends the input through the pre-curve, scans the
 * table in order and writes either the colour of the first matching band or the curve's own value
 * as grey. The table and the pre-curve are borrowed, so both must stay alive while eval or entry
 * can still be called.
 */
#include "colorcore/curves/cicFalseColorLut.h"

#include "colorcore/curves/cicLutFunc.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

FalseColorLut::FalseColorLut() : preCurve_(identityLutFunc()) {}

FalseColorLut::FalseColorLut(const FalseColorEntry* entries, int count) : FalseColorLut() {
  setTable(entries, count);
}

FalseColorLut::~FalseColorLut() = default;

void FalseColorLut::setTable(const FalseColorEntry* entries, int count) {
  entries_ = entries;
  // A null table or a count below 1 is stored as 0, so eval's loop never reads the pointer and
  // entry rejects every index.
  count_ = entries != nullptr && count > 0 ? count : 0;
}

void FalseColorLut::eval(double x, double& r, double& g, double& b) const {
  double y = preCurve_->eval(x);
  if (y >= 0.0) {
    for (int i = 0; i < count_; ++i) {
      const FalseColorEntry& e = entries_[i];
      // With the built-in table 0.05 lies between the bands ending at 0.0039 and starting at
      // 0.1034, so it stays grey.
      if (e.low <= y && y < e.high) {
        r = e.red;
        g = e.green;
        b = e.blue;
        return;
      }
    }
  }
  r = y;
  g = y;
  b = y;
}

void FalseColorLut::entry(int index, double& low, double& high, double& red, double& green,
                          double& blue) const {
  if (index < 0 || index >= count_) {
    throw CicSignal(3, CIC_WHERE("cicFalseColorLut", 66), "index exceeds color table size");
  }
  const FalseColorEntry& e = entries_[index];
  low = e.low;
  high = e.high;
  red = e.red;
  green = e.green;
  blue = e.blue;
}

const FalseColorEntry* builtInFalseColorTable() {
  static const FalseColorEntry table[FalseColorLut::kBuiltInCount] = {
      {0.0, 0.0019000000320374966, 0.699999988079071, 0.0, 1.0},
      {0.0019000000320374966, 0.0038999998942017555, 0.0, 0.0, 1.0},
      {0.10339999943971634, 0.12870000302791595, 0.0, 1.0, 0.0},
      {0.20839999616146088, 0.24729999899864197, 1.0, 0.699999988079071, 0.699999988079071},
      {0.9272000193595886, 0.9753999710083008, 1.0, 1.0, 0.0},
      {0.9753999710083008, 1.100000023841858, 1.0, 0.0, 0.0},
  };
  return table;
}

}  // namespace CameraImageCore
