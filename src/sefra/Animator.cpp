/*
 * Turns a timer's elapsed seconds into a point on a straight line between two ordered bounds;
 * create sets the bounds and duration that the other methods divide by.
 */
#include "sefra/Animator.h"

#include <cmath>

#include "base/ErrorValue.h"

namespace sefra {

Animator::~Animator() = default;

ErrorValue Animator::create(double a, double b, double newDuration, bool newLoop) {
  loop = newLoop;
  lower = a < b ? a : b;
  upper = b > a ? b : a;
  span = upper - lower;
  duration = newDuration;
  return ErrorValue();
}

double Animator::getValue() {
  double e = elapsed();
  if (e >= duration) {
    if (!loop) return upper;
    e = std::fmod(e, duration);
  }
  return span / duration * e + lower;
}

// Moves the start time back by the time v takes to reach: with a span of 10 over 5 seconds, v = 4
// puts it 2 seconds ago.
void Animator::setValue(double v) { setStartTime(secondsSince(0) - duration / span * v); }

}  // namespace sefra
