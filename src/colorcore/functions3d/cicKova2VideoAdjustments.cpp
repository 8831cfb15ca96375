/*
 * Turns video effects into settings of the tone map, hue, chroma and channel curves, which the
 * derived transforms read when they evaluate a colour. apply picks the setter for a single-valued
 * effect, and the setters can also be called directly. Each change to a curve marks the object
 * modified until reset. Master and channel gamma are stored apart, because a channel's curve holds
 * only their combined result.
 */
#include "colorcore/functions3d/cicKova2VideoAdjustments.h"

#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

Kova2VideoAdjustments::Kova2VideoAdjustments() : mToneMap(0.5, 0.5) {}

Kova2VideoAdjustments::~Kova2VideoAdjustments() = default;

// The one switch on the video effects: a new effect is its case here and
// its function in this file.
void Kova2VideoAdjustments::apply(VideoEffect effect, double value, int channel, int hueKnot) {
  switch (effect) {
    case VideoEffect::kSaturation:
      setSaturation(value);
      return;
    case VideoEffect::kGamma:
      setGamma(value);
      return;
    case VideoEffect::kHueSaturation:
      setHueSaturation(hueKnot, value);
      return;
    case VideoEffect::kChannelSlope:
      setChannelSlope(value, channel);
      return;
    case VideoEffect::kChannelGamma:
      setChannelGamma(value, channel);
      return;
    case VideoEffect::kChannelPedestal:
      setChannelPedestal(value, channel);
      return;
    // Leaves the switch for the throw below, as does a value outside the enumeration.
    case VideoEffect::kToneMap:
      break;
  }
  throw CicSignal(4, CIC_WHERE("cicKova2VideoAdjustments", __LINE__), "Unknown parameter");
}

void Kova2VideoAdjustments::setHueSaturation(int index, double value) {
  // The curve is set before the flag, so a refused knot or value throws with the flag unchanged.
  mHue.setSaturation(index, value);
  mModified = true;
}

void Kova2VideoAdjustments::setSaturation(double value) {
  mChroma.setGain(value);
  mModified = true;
}

void Kova2VideoAdjustments::setToneMap(double blackGamma, double knee) {
  mToneMap.set(blackGamma, knee);
  mModified = true;
}

void Kova2VideoAdjustments::setGamma(double value) {
  mMasterGamma = value;
  // Reapplies all channels from their stored gammas: master 2 with a channel gamma of 1.5 gives 3,
  // so that curve gets the exponent 1/3.
  for (int c = 0; c < 3; ++c) applyGamma(value * mChannelGamma[c], c);
}

void Kova2VideoAdjustments::setChannelGamma(double value, int channel) {
  // Checked before the store, since the channel indexes a three-element array.
  if (channel < 0 || channel > 2) return;
  mChannelGamma[channel] = value;
  applyGamma(value * mMasterGamma, channel);
}

// The curve raises its input to the inverse of the effective gamma.
void Kova2VideoAdjustments::applyGamma(double value, int channel) {
  mChannelCurves[channel].setGamma(1.0 / value);
  mModified = true;
}

void Kova2VideoAdjustments::setChannelSlope(double value, int channel) {
  if (channel >= 0 && channel < 3) mChannelCurves[channel].setGain(value);
  mModified = true;
}

void Kova2VideoAdjustments::setChannelPedestal(double value, int channel) {
  if (channel >= 0 && channel < 3) mChannelCurves[channel].setBlackLevel(value);
  mModified = true;
}

// Both stored gammas also stay, so they still match the exponents in the channel curves.
void Kova2VideoAdjustments::reset() {
  mToneMap.set(0.5, 0.5);
  mChroma.setGain(1.0);
  mHue.reset();
  mModified = false;
}

}  // namespace CameraImageCore
