/*
 * Keeps a master gamma and three channel gammas and hands their product to applyGamma whenever
 * either changes, so the setters may be called in any order.
 */
#include "colorcore/functions3d/cicKova2VideoLutInterface.h"

namespace CameraImageCore {

Kova2VideoLutInterface::~Kova2VideoLutInterface() = default;

void Kova2VideoLutInterface::setGamma(double value) {
  masterGamma_ = value;
  for (int c = 0; c < 3; ++c) applyGamma(value * channelGamma_[c], c);
}

void Kova2VideoLutInterface::setChannelGamma(double value, int channel) {
  if (channel < 0 || channel > 2) return;
  channelGamma_[channel] = value;
  applyGamma(value * masterGamma_, channel);
}

}  // namespace CameraImageCore
