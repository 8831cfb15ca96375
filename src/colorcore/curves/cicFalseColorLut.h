#pragma once

#include "colorcore/curves/cicLutFuncRgb.h"

namespace CameraImageCore {

class LutFunc;

// Signal values in [low, high) are painted in (red, green, blue).
struct FalseColorEntry {
  double low;
  double high;
  double red;
  double green;
  double blue;
};

// Banded false colour: the first band in table order that holds the signal
// paints it; signals in no band (and negative ones) stay grey.
class FalseColorLut : public LutFuncRgb {
 public:
  static constexpr int kBuiltInCount = 6;

  FalseColorLut();
  FalseColorLut(const FalseColorEntry* entries, int count);
  ~FalseColorLut() override;

  void eval(double x, double& r, double& g, double& b) const override;
  void setPreCurve(const LutFunc* f) { preCurve_ = f; }
  // Borrows the table.
  void setTable(const FalseColorEntry* entries, int count);
  // Copies one entry out; CicSignal 3 for an index outside the table.
  void entry(int index, double& low, double& high, double& red, double& green,
             double& blue) const;

 private:
  const LutFunc* preCurve_;
  int count_ = 0;
  const FalseColorEntry* entries_ = nullptr;
};

// The built-in six-band table (purple, blue, green, pink, yellow, red).
const FalseColorEntry* builtInFalseColorTable();

}  // namespace CameraImageCore
