#pragma once

#include <cmath>

#include "colorcore/functions3d/cicLutFunc3D.h"

namespace CameraImageCore {

class ColorSpaceInfo;

// The adjustments a look makes on top of its tone map, shared by the full
// video look and the lighter transform applied after a user 3D LUT. Channels
// are 0 red, 1 green, 2 blue.
class Kova2VideoLutInterface : public LutFunc3D {
 public:
  // The opponent space of the video look: Y (Rec. 709 luma), P (blue
  // difference) and Q (red difference), and back from (Y, P, Q).
  static constexpr double kToOpponent[9] = {0.2126,     0.7152,     0.0722,
                                            -0.1620294, -0.5450774, 0.70710678,
                                            0.7071068,  -0.6422692, -0.06483758};
  static constexpr double kFromOpponent[9] = {1, 0,          1.1135518,  //
                                              1, -0.1324583, -0.3310138,  //
                                              1, 1.3121073,  0};

  ~Kova2VideoLutInterface() override;

  // Saturation of one of the six hue knots.
  virtual void setHueSaturation(int index, double value) = 0;
  virtual void setSaturation(double value) = 0;
  virtual void setToneMap(double blackGamma, double knee) = 0;
  // The effective gamma of one channel.
  virtual void applyGamma(double value, int channel) = 0;
  virtual void setChannelSlope(double value, int channel) = 0;
  virtual void setChannelPedestal(double value, int channel) = 0;
  // A colour space of the registry; borrowed.
  virtual void setColorSpace(const ColorSpaceInfo* entry) = 0;

  // The master gamma times each channel's own gamma.
  void setGamma(double value);
  void setChannelGamma(double value, int channel);
  double gamma() const { return masterGamma_; }
  double channelGamma(int channel) const { return channelGamma_[channel]; }

 protected:
  // Multiplies P and Q by factor(C), C = sqrt(P^2 + Q^2); a colourless input
  // stays exactly colourless.
  template <class Factor>
  static void scaleChroma(double& p, double& q, Factor&& factor);

 private:
  double masterGamma_ = 1.0;
  double channelGamma_[3] = {1.0, 1.0, 1.0};
};

template <class Factor>
void Kova2VideoLutInterface::scaleChroma(double& p, double& q, Factor&& factor) {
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
