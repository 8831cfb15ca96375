#pragma once

#include "colorcore/functions3d/cicLutFunc3D.h"

namespace CameraImageCore {

// A row-major 3x3 matrix as a 3D function; each result clamped to [0, 1].
class MatrixLut : public LutFunc3D {
 public:
  MatrixLut();  // identity
  explicit MatrixLut(const double m[9]);
  ~MatrixLut() override;

  void setMatrix(const double m[9]);
  const double* matrix() const { return m_; }

  void eval(double r, double g, double b, double& outR, double& outG,
            double& outB) const override;

  // m x (r, g, b) with every component clamped to [0, 1]; shared with the
  // colour conversion.
  static void applyClamped(const double m[9], double r, double g, double b, double& outR,
                           double& outG, double& outB);

 private:
  double m_[9];
};

}  // namespace CameraImageCore
