#pragma once

#include "colorcore/curves/cicChromaLumaCurve.h"
#include "colorcore/curves/cicLumaCurve.h"
#include "colorcore/curves/cicPQ2L.h"
#include "colorcore/functions3d/cicKova2VideoAdjustments.h"
#include "colorcore/maths/cicSpline.h"

namespace CameraImageCore {

class ColorSpaceInfo;
class ColorSpaces;
class Pfwl;

// The full video look: the camera's log signal (after CDL and saturation) to
// the display signal of the target colour space, on an SDR path or on the
// Rec. 2100 PQ or HLG path. The registry is borrowed from the owning core.
class Kova2VideoLut : public Kova2VideoAdjustments {
 public:
  explicit Kova2VideoLut(const ColorSpaces& registry);
  ~Kova2VideoLut() override;

  void eval(double r, double g, double b, double& outR, double& outG,
            double& outB) const override;
  void evalMany(int count, double* r, double* g, double* b) const override;

  // The look before the target: chroma and tone in the opponent space, back
  // to RGB clamped to [0, 1]. On the HDR paths it raises CicSignal 3
  // "Illegal value" for a reference level other than 100 or 200.
  void shapeLook(double r, double g, double b, double out[3]) const;
  // The target stage: display values of the look to the target's signal.
  void encodeForTarget(const double in[3], double out[3]) const;

  // The PQ or HLG entry of the registry selects its HDR path; any other
  // entry the SDR path towards it. CicSignal 3 for a missing entry.
  void setColorSpace(const ColorSpaceInfo* entry);
  // SDR reference level of the HDR paths (100 or 200 cd/m2).
  void setLevel(double value);
  void setPeakLuminance(double value);

  bool isPqTarget() const { return mPqTarget; }
  bool isHlgTarget() const { return mHlgTarget; }
  const double* outputMatrix() const { return mOutputMatrix; }
  double hdrCompression(double x) const { return mHdrCompression.evaluate(x); }

 private:
  void shapeSdr(double y, double p, double q, double s, double out[3]) const;
  void shapeHdr(double y, double p, double q, double s, double out[3]) const;
  // In place over count points given as red, green and blue arrays.
  void encodeSdr(int count, double* const rgb[3]) const;
  void encodePq(const double in[3], double out[3]) const;
  void encodeHlg(const double in[3], double out[3]) const;
  void buildHdrCompression();

  ChromaLumaCurve mChromaByLuma;
  LumaCurve mLuma;
  double mOutputMatrix[9];
  const Pfwl* mDecoder;
  const LutFunc* mEncoder = nullptr;
  const ColorSpaces& mRegistry;
  Spline mHdrCompression;
  PQ2L mPq;
  bool mPqTarget = false;
  bool mHlgTarget = false;
  double mLevel = 100.0;
  double mPeakLuminance = 1000.0;
};

}  // namespace CameraImageCore
