#pragma once

#include <cstdint>

namespace CameraImageCore {

class ParallelRows;

// A function of one value giving three (red, green, blue). The base gives x
// on all three channels.
class LutFuncRgb {
 public:
  virtual ~LutFuncRgb();
  virtual void eval(double x, double& r, double& g, double& b) const;
  // eval of count inputs at once into three arrays; the same values.
  virtual void evalMany(const double* x, int count, double* r, double* g, double* b) const;

  // count points from 0 with step 1 / (count - 1) added up in doubles.
  // Planar: all red, then all green, then all blue; otherwise RGB triples.
  void sample(int count, double* out, bool planar) const;
  // The same layouts as 16-bit values: integer part of
  // clamp(v, 0, 1) x maxValue + 0.5. With rows, blocks of entries are shared
  // out; the values are those of the serial walk either way.
  void sample16(int count, uint16_t* out, bool planar, int maxValue) const;
  void sample16(int count, uint16_t* out, bool planar, int maxValue,
                const ParallelRows& rows) const;
};

// The shared identity, alive for the whole run.
const LutFuncRgb* identityLutFuncRgb();

}  // namespace CameraImageCore
