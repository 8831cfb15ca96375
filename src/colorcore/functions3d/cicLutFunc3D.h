#pragma once

#include <cstdint>

namespace CameraImageCore {

class ParallelRows;

// A colour function of three normalised values (0 black, 1 top of the signal
// range) giving three. The base is the identity. Evaluation changes nothing a
// result depends on, so several threads may evaluate one function while no
// one changes it.
class LutFunc3D {
 public:
  // Limits every grid sampling holds to.
  static constexpr int kMinGridSize = 3;
  static constexpr int kMaxGridSize = 65;
  static constexpr int kMaxFullScale = 65535;

  virtual ~LutFunc3D();
  virtual void eval(double r, double g, double b, double& outR, double& outG,
                    double& outB) const;
  virtual void prepare();
  // Evaluates count points in place: (r[k], g[k], b[k]) becomes the
  // function's value there. The samplers hand over whole grid rows this way;
  // the base calls eval per point, chains pass the rows through their
  // members, and functions with a cheaper form for many points override it.
  // The results are exactly those of eval.
  virtual void evalMany(int count, double* r, double* g, double* b) const;
  // A function that begins with independent per-channel curves gives that
  // first step here (null otherwise) and evaluates what follows it with
  // evalManyAfterCurves. On a grid the curves then run once per axis value
  // instead of once per point.
  virtual const LutFunc3D* leadingCurves() const;
  virtual void evalManyAfterCurves(int count, double* r, double* g, double* b) const;

  // Evaluates the function on the n x n x n grid, red slowest and blue
  // fastest, coordinates built by adding 1 / (n - 1) up in doubles. Planar
  // (non-zero): all red results, then all green, then all blue; otherwise RGB
  // triples. No clamping. CicSignal 3 "illegal size for 3DLUT" for an n
  // outside 3..65, before anything is written. With rows the blue rows are
  // shared out; the values are those of the serial sampling.
  void sample(int n, double* data, int planar) const;
  void sample(int n, double* data, int planar, const ParallelRows& rows) const;
  // The same grid as 16-bit values: integer part of
  // clamp(v, 0, 1) x scale + 0.5. CicSignal 5 "illegal value for scaling
  // factor" for a scale outside 1..65535. With half resolution (odd n only,
  // CicSignal 3 otherwise) only the points with even indices are evaluated and
  // every other point is the integer midpoint of two of them.
  void sample16(int n, uint16_t* out, int planar, int scale, bool halfResolution) const;
  void sample16(int n, uint16_t* out, int planar, int scale, bool halfResolution,
                const ParallelRows& rows) const;

  // The checks of the two samplers, for callers that test before they reserve.
  static void checkGridSize(int n);
  static void checkFullScale(int scale);

 private:
  void sampleFull16(int n, uint16_t* out, int planar, int scale, const ParallelRows& rows) const;
  void sampleHalf16(int n, uint16_t* out, int planar, int scale, const ParallelRows& rows) const;
};

}  // namespace CameraImageCore
