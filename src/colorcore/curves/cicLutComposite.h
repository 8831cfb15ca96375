/*
 * Declares a curve built from two others, either of which can be exchanged through its setter.
 */
#pragma once

#include "colorcore/curves/cicLutFunc.h"

namespace CameraImageCore {

// outer(inner(x)); both the identity by default.
class LutComposite : public LutFunc {
 public:
  LutComposite();
  LutComposite(const LutFunc* outer, const LutFunc* inner);
  ~LutComposite() override;

  double eval(double x) const override;
  void setOuter(const LutFunc* outer) { outer_ = outer; }
  void setInner(const LutFunc* inner) { inner_ = inner; }
  const LutFunc* outer() const { return outer_; }
  const LutFunc* inner() const { return inner_; }

 private:
  // Neither pointer is owned or checked, so both must point at living functions whenever eval
  // runs.
  const LutFunc* outer_;
  const LutFunc* inner_;
};

}  // namespace CameraImageCore
