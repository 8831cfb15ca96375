#pragma once

#include "sefra/Timer.h"

class ErrorValue;

namespace sefra {

// A value rising linearly from the lower to the upper bound over a duration
// while the timer runs, once or looping. The bounds' order does not matter.
// create and getValue belong to the owner's thread.
class Animator : public Timer {
 public:
  Animator() = default;
  ~Animator() override;

  ErrorValue create(double a, double b, double duration, bool loop);
  double getValue();
  // Continues from lower + v.
  void setValue(double v);

 private:
  bool loop = false;
  double lower = 0;
  double upper = 0;
  double span = 0;
  double duration = 0;
};

}  // namespace sefra
