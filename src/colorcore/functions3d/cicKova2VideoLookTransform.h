#pragma once

#include "colorcore/curves/cicKova2InverseToneMapCurve.h"
#include "colorcore/functions3d/cicKova2VideoAdjustments.h"

namespace CameraImageCore {

class ColorSpaceInfo;

// The look's adjustments on top of a user 3D LUT whose output is already a
// display signal: hue saturation and saturation in the target's Y'CbCr, the
// default tone map undone and the look's applied, then the video curves. No
// decoding, gamut conversion or encoding.
class Kova2VideoLookTransform : public Kova2VideoAdjustments {
 public:
  Kova2VideoLookTransform();
  ~Kova2VideoLookTransform() override;

  void eval(double r, double g, double b, double& outR, double& outG,
            double& outB) const override;

  // The entry's Y'CbCr matrix (four decimals) and its inverse.
  void setColorSpace(const ColorSpaceInfo* entry);

  // Every effect marks the transform modified; a reset gives the default
  // tone map, saturation and hue curve, not modified.
  using Kova2VideoAdjustments::isModified;
  using Kova2VideoAdjustments::reset;

 private:
  Kova2InverseToneMapCurve mInverseToneMap;
  double mForward[9];
  double mInverse[9];
};

}  // namespace CameraImageCore
