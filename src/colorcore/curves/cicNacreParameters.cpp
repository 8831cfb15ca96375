/*
 * Supplies two constant parameter sets for the log encoding, each built on first use and kept
 * until the program ends, together with the struct's reset, fill and copy helpers.
 */
#include "colorcore/curves/cicNacreParameters.h"

namespace CameraImageCore {

void NacreParameters::clear() { *this = NacreParameters(); }

void NacreParameters::set(double nominalSpeedValue, double blackSignalValue,
                          double graySignalValue, double encodingGainValue,
                          double encodingOffsetValue, double encodingBlackValue,
                          double cutPointValue) {
  nominalSpeed = nominalSpeedValue;
  blackSignal = blackSignalValue;
  graySignal = graySignalValue;
  encodingGain = encodingGainValue;
  encodingOffset = encodingOffsetValue;
  encodingBlack = encodingBlackValue;
  cutPoint = cutPointValue;
}

void NacreParameters::copy(const NacreParameters& other) { *this = other; }

namespace {

NacreParameters makeSet(double graySignal) {
  NacreParameters p;
  p.set(400.0, 0.0039072041399776936, graySignal, 0.25659823417663574, 0.39100685715675354,
        0.09286412596702576, 0.1111111119389534);
  return p;
}

}  // namespace

const NacreParameters& nacreParametersA() {
  static const NacreParameters set = makeSet(0.009999999776482582);
  return set;
}

const NacreParameters& nacreParametersB() {
  static const NacreParameters set = makeSet(0.012999999336898327);
  return set;
}

}  // namespace CameraImageCore
