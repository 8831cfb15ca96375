/*
 * Evaluates a power curve joined to a straight line near zero, in both directions, and owns four
 * shared instances that are built together on the first request and last until the program ends.
 */
#include "colorcore/curves/cicPfwl.h"

#include <cmath>

#include "colorcore/maths/cicMath.h"

namespace CameraImageCore {

// break_ and slope_ must stay declared ahead of lightBreak_, since members are initialised in
// declaration order. For gamma 3 and offset 0.112, break_ is 0.056, slope_ about 16.24 and
// lightBreak_ about 0.00345.
Pfwl::Pfwl(double gamma, double offset)
    : gamma_(gamma),
      offset_(offset),
      break_(offset / (gamma - 1.0)),
      slope_(std::pow(offset + 1.0, gamma) * std::pow(gamma - 1.0, gamma - 1.0) /
             (std::pow(gamma, gamma) * std::pow(offset, gamma - 1.0))),
      onePlusOffset_(1.0 + offset),
      inverseGamma_(1.0 / gamma),
      lightBreak_(break_ / slope_) {}

Pfwl::~Pfwl() = default;

double Pfwl::eval(double v) const {
  if (v > break_) return unitPower((v + offset_) / onePlusOffset_, gamma_);
  return v / slope_;
}

double Pfwl::inverse(double l) const {
  if (l > lightBreak_) return onePlusOffset_ * unitPower(l, inverseGamma_) - offset_;
  return slope_ * l;
}

namespace {

struct BuiltInPfwls {
  Pfwl gamma238{2.38, 0.056};
  Pfwl gamma2725{2.725, 0.097};
  Pfwl gamma3{3.0, 0.112};
  Pfwl gamma36{3.6, 0.225};
};

const BuiltInPfwls& builtIns() {
  static const BuiltInPfwls instances;
  return instances;
}

}  // namespace

const Pfwl* pfwlGamma238() { return &builtIns().gamma238; }
const Pfwl* pfwlGamma2725() { return &builtIns().gamma2725; }
const Pfwl* pfwlGamma3() { return &builtIns().gamma3; }
const Pfwl* pfwlGamma36() { return &builtIns().gamma36; }

}  // namespace CameraImageCore
