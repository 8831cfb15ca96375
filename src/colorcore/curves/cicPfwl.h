#pragma once

#include "colorcore/curves/cicLutFuncInv.h"

namespace CameraImageCore {

// Power function with a linear segment: eval decodes a signal V into light,
// ((V + a) / (1 + a))^g above the break and V / slope below it; inverse
// encodes. The line is the tangent through the origin of the encoding curve,
// so value and slope are continuous at the break. Needs g > 1 and a > 0.
class Pfwl final : public LutFuncInv {
 public:
  Pfwl(double gamma, double offset);
  ~Pfwl() override;

  double eval(double v) const override;
  double inverse(double l) const override;

  double gamma() const { return gamma_; }
  double offset() const { return offset_; }
  // Signal value at the tangent point.
  double breakPoint() const { return break_; }
  double slope() const { return slope_; }

 private:
  double gamma_;
  double offset_;
  double break_;
  double slope_;
  // Derived once: evaluation runs per lattice point of every 3D LUT.
  double onePlusOffset_;
  double inverseGamma_;
  double lightBreak_;
};

// The shared instances, built in this order at start-up.
const Pfwl* pfwlGamma238();   // 2.38, 0.056: offered to the display LUTs
const Pfwl* pfwlGamma2725();  // 2.725, 0.097: decoding of gamma-2.4 displays
const Pfwl* pfwlGamma3();     // 3, 0.112: decoding of gamma-2.6 displays
const Pfwl* pfwlGamma36();    // 3.6, 0.225: decoding of the PQ and HLG spaces

}  // namespace CameraImageCore
