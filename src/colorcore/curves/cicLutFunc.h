#pragma once

#include <cstdint>

namespace CameraImageCore {

// A one-dimensional curve of the camera pipeline: one double in, one out.
// Values are normalised (0 black, 1 top of the signal range). Functions built
// from other functions point at them without owning them. Evaluation never
// changes the function (spline curves aside, which cache their last segment).
class LutFunc {
 public:
  virtual ~LutFunc();
  // The base is the identity.
  virtual double eval(double x) const;
  // eval of count inputs at once; a function with a faster way over many
  // inputs gives exactly the values eval gives.
  virtual void evalMany(const double* x, int count, double* out) const;

  // Samplers: x_0 = 0 and x_(i+1) = x_i + step, the step added up in doubles.
  // count points with step 1 / (count - 1), unclamped.
  void sample(int count, double* out) const;
  // The same points as 16-bit values: integer part of
  // clamp(eval, 0, 1) x maxValue + 0.5.
  void sample16(int count, uint16_t* out, int maxValue) const;
  // Below 4096 entries the step is 1 / count (the table holds i / count);
  // the last entry is always eval(1.0).
  void sample16Stepped(int count, uint16_t* out, int maxValue) const;
};

// The shared identity, alive for the whole run.
const LutFunc* identityLutFunc();

}  // namespace CameraImageCore
