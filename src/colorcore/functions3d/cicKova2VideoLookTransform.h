#pragma once

#include "colorcore/curves/cicHueCurve.h"
#include "colorcore/curves/cicKova2InverseToneMapCurve.h"
#include "colorcore/curves/cicKova2ToneMapCurve.h"
#include "colorcore/functions3d/cicKova2VideoLutInterface.h"
#include "colorcore/curves/cicVideoCurve.h"

namespace CameraImageCore {

// The look's adjustments on top of a user 3D LUT whose output is already a
// display signal: hue saturation and saturation in the target's Y'CbCr, the
// default tone map undone and the look's applied, then the video curves. No
// decoding, gamut conversion or encoding.
class Kova2VideoLookTransform : public Kova2VideoLutInterface {
 public:
  Kova2VideoLookTransform();
  ~Kova2VideoLookTransform() override;

  void eval(double r, double g, double b, double& outR, double& outG,
            double& outB) const override;

  // Every setter also marks the transform modified.
  void setHueSaturation(int index, double value) override;
  void setSaturation(double value) override;
  void setToneMap(double blackGamma, double knee) override;
  void applyGamma(double value, int channel) override;
  void setChannelSlope(double value, int channel) override;
  void setChannelPedestal(double value, int channel) override;
  // The entry's Y'CbCr matrix (four decimals) and its inverse.
  void setColorSpace(const ColorSpaceInfo* entry) override;

  bool isModified() const { return modified_; }
  // Default tone map, saturation and hue curve; not modified.
  void reset();

 private:
  Kova2ToneMapCurve toneMap_;
  Kova2InverseToneMapCurve inverseToneMap_;
  HueCurve hue_;
  double saturation_ = 1.0;
  VideoCurve video_[3];
  bool modified_ = false;
  double forward_[9];
  double inverse_[9];
};

}  // namespace CameraImageCore
