#pragma once

#include "colorcore/maths/cicSpline.h"

namespace CameraImageCore {

// Chroma scale by luminance: mode 0 fades chroma out towards black and white
// (SDR), mode 1 towards the highlights of an HDR peak luminance.
class ChromaLumaCurve {
 public:
  ChromaLumaCurve();

  // clamp(active curve(luma), 0, 1)
  double eval(double luma) const;
  // 0 builds and selects the SDR curve, 1 rebuilds and selects the HDR curve;
  // other modes change nothing.
  void setMode(int mode);
  // Stores the peak (cd/m2) and rebuilds the HDR curve without changing the
  // mode; a peak other than 1000, 2000 or 4000 raises CicSignal 3 with the
  // value stored and the HDR curve's values unchanged.
  void setPeakLuminance(double peak);
  void reset();

 private:
  void buildSdr();
  void buildHdr();

  Spline sdr_;
  Spline hdr_;
  bool hdrActive_ = false;
  double peakLuminance_ = 1000.0;
};

}  // namespace CameraImageCore
