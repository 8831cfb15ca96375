/*
 * Scales chroma by luminance with two splines, of which a flag selects one for eval. The
 * constructor builds both, so either has coefficients before use. Changing the peak rebuilds only
 * the HDR spline, even while SDR is selected.
 */
#include "colorcore/curves/cicChromaLumaCurve.h"

#include "colorcore/maths/cicMath.h"
#include "colorcore/errors/cicReport.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

// Reads count() entries from each array, so they must match the spline's size: 6 for SDR, 7 for
// HDR.
void setKnots(Spline& spline, const double* x, const double* y, const double* slope) {
  for (int i = 0; i < spline.count(); ++i) {
    spline.setKnotX(i, x[i], false);
    spline.setKnotY(i, y[i], false);
    spline.setKnotSlope(i, slope[i], false);
  }
  spline.computeCoefficients();
}

}  // namespace

ChromaLumaCurve::ChromaLumaCurve() : sdr_(6), hdr_(7) {
  try {
    buildHdr();
    setMode(0);
  } catch (const CicSignal& signal) {
    cicReportSignal(signal);
  }
}

double ChromaLumaCurve::eval(double luma) const {
  const Spline& active = hdrActive_ ? hdr_ : sdr_;
  return clampValue(active.evaluate(luma), 0.0, 1.0);
}

void ChromaLumaCurve::setMode(int mode) {
  if (mode == 0) {
    buildSdr();
    hdrActive_ = false;
  } else if (mode == 1) {
    // Building comes before the flag, so if an unsupported stored peak raises here, the previous
    // curve stays selected.
    buildHdr();
    hdrActive_ = true;
  }
}

void ChromaLumaCurve::setPeakLuminance(double peak) {
  peakLuminance_ = peak;
  buildHdr();
}

void ChromaLumaCurve::reset() { setMode(0); }

void ChromaLumaCurve::buildSdr() {
  const double x[6] = {0, 0.27, 0.4003, 0.549, 0.7, 1};
  const double y[6] = {0, 0.8263, 1, 1, 0.7968, 0};
  const double slope[6] = {0, 2.8454, 0, 0, -3.23, 0};
  setKnots(sdr_, x, y, slope);
}

void ChromaLumaCurve::buildHdr() {
  const double x[7] = {0, 0.27, 0.4003, 0.55, 0.8, 0.9, 1};
  for (int i = 0; i < 7; ++i) hdr_.setKnotX(i, x[i], false);
  double y5, s5, s6;
  // The comparison is exact, so 999.9 is refused. The peak shapes only the last knots: at luma 0.9
  // the scale is 0.05 for 1000 and 0.1 for 2000 or 4000.
  if (peakLuminance_ == 1000.0) {
    y5 = 0.05;
    s5 = -1.5;
    s6 = -0.2;
  } else if (peakLuminance_ == 2000.0 || peakLuminance_ == 4000.0) {
    y5 = 0.1;
    s5 = -1.715;
    s6 = -0.23;
  } else {
    throw CicSignal(3, CIC_WHERE("cicChromaLumaCurve", 136), "Illegal value");
  }
  const double y[7] = {1, 1, 0.95, 0.7747159, 0.4, y5, 0};
  const double slope[7] = {0, 0, -0.858, -1.508965, -1.6, s5, s6};
  setKnots(hdr_, x, y, slope);
}

}  // namespace CameraImageCore
