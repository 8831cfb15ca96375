#pragma once

#include <cmath>

#include "colorcore/cicIds.h"
#include "colorcore/curves/cicChromaCurve.h"
#include "colorcore/curves/cicHueCurve.h"
#include "colorcore/curves/cicKova2ToneMapCurve.h"
#include "colorcore/curves/cicVideoCurve.h"
#include "colorcore/functions3d/cicLutFunc3D.h"

namespace CameraImageCore {

// The adjustments a look makes on top of its tone map, shared by the full
// video look and the lighter transform applied after a user 3D LUT: each
// video effect is one function here, and both read the curves it sets.
// Channels are 0 red, 1 green, 2 blue.
class Kova2VideoAdjustments : public LutFunc3D {
 public:
  // The opponent space of the video look: Y (Rec. 709 luma), P (blue
  // difference) and Q (red difference), and back from (Y, P, Q).
  static constexpr double kToOpponent[9] = {0.2126,     0.7152,     0.0722,      //
                                            -0.1620294, -0.5450774, 0.70710678,  //
                                            0.7071068,  -0.6422692, -0.06483758};
  static constexpr double kFromOpponent[9] = {1, 0,          1.1135518,   //
                                              1, -0.1324583, -0.3310138,  //
                                              1, 1.3121073,  0};

  ~Kova2VideoAdjustments() override;

  // A video parameter's value by its effect: a per-channel effect acts on
  // `channel`, the hue saturation on the hue curve's `hueKnot`. CicSignal 4
  // "Unknown parameter" for the tone map, whose two values come together
  // (setToneMap).
  void apply(VideoEffect effect, double value, int channel, int hueKnot);

  // Saturation of one of the six hue knots; the hue curve's CicSignal for a
  // value or knot it refuses, and then nothing changes.
  void setHueSaturation(int index, double value);
  // The gain of the chroma: of the chroma curve on the full video look, a
  // plain factor after a user 3D LUT.
  void setSaturation(double value);
  // CicSignal 3 for a value outside [0, 1], and then nothing changes.
  void setToneMap(double blackGamma, double knee);
  // The master gamma times each channel's own gamma.
  void setGamma(double value);
  void setChannelGamma(double value, int channel);
  void setChannelSlope(double value, int channel);
  void setChannelPedestal(double value, int channel);
  double gamma() const { return mMasterGamma; }
  double channelGamma(int channel) const { return mChannelGamma[channel]; }

 protected:
  Kova2VideoAdjustments();

  // Multiplies P and Q by factor(C), C = sqrt(P^2 + Q^2); a colourless input
  // stays exactly colourless.
  template <class Factor>
  static void scaleChroma(double& p, double& q, Factor&& factor);

  const Kova2ToneMapCurve& toneMap() const { return mToneMap; }
  const HueCurve& hue() const { return mHue; }
  // Its gain is the saturation; the full video look presets its shape by
  // the target's gamut.
  const ChromaCurve& chroma() const { return mChroma; }
  ChromaCurve& chroma() { return mChroma; }
  double saturation() const { return mChroma.gain(); }
  const VideoCurve& channelCurve(int channel) const { return mChannelCurves[channel]; }

  // Whether an effect was set since the construction or the last reset.
  bool isModified() const { return mModified; }
  // Default tone map, saturation and hue curve; not modified. The channel
  // curves keep their values.
  void reset();

 private:
  void applyGamma(double value, int channel);

  Kova2ToneMapCurve mToneMap;
  HueCurve mHue;
  ChromaCurve mChroma;
  VideoCurve mChannelCurves[3];
  double mMasterGamma = 1.0;
  double mChannelGamma[3] = {1.0, 1.0, 1.0};
  bool mModified = false;
};

template <class Factor>
void Kova2VideoAdjustments::scaleChroma(double& p, double& q, Factor&& factor) {
  double c = std::sqrt(p * p + q * q);
  if (c == 0.0) {
    p = q = 0.0;
    return;
  }
  double k = factor(c);
  p *= k;
  q *= k;
}

}  // namespace CameraImageCore
