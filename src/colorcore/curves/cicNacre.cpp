/*
 * Computes a logarithmic camera encoding and its inverse from a parameter set and an exposure
 * index. The constructor derives the straight-line toe from cutPoint, then setExposureIndex
 * derives the gain, grey, offsets and maximum that encode and decode read. eval and inverse wrap
 * that plain curve with a clamp at 0 and, when maxValue_ exceeds 1, a highlight roll-off. Whatever
 * moves the curve must refresh maxValue_, because the roll-off is shaped by it.
 */
#include "colorcore/curves/cicNacre.h"

#include <cmath>
#include <sstream>

#include "colorcore/maths/cicMath.h"

namespace CameraImageCore {

namespace {

constexpr double kRollOffStart = 0.8;
// 1 - 0.8 in doubles (0.19999999999999996).
constexpr double kRollOffWidth = 1.0 - kRollOffStart;

}  // namespace

Nacre::Nacre(const NacreParameters& parameters, double exposureIndex) : parameters_(parameters) {
  // The line is the tangent of log10 at cutPoint, so value and slope both match there. Both line
  // constants must exist before setExposureIndex runs, which solves for black on this line.
  linSlope_ = 1.0 / (std::log(10.0) * parameters_.cutPoint);
  linOffset_ = std::log10(parameters_.cutPoint) - linSlope_ * parameters_.cutPoint;
  if (!(exposureIndex >= 1.0)) exposureIndex = parameters_.nominalSpeed;
  setExposureIndex(exposureIndex);
}

Nacre::~Nacre() = default;

bool Nacre::setExposureIndex(double exposureIndex) {
  if (!(exposureIndex >= 1.0) || !std::isfinite(exposureIndex)) return false;
  double gain = exposureIndex / parameters_.nominalSpeed;
  if (gain == exposureGain_) return false;
  exposureGain_ = gain;
  // With set A, index 800 gives a gain of 2: grey drops to about 0.005 and encodingGain_ shrinks
  // by 0.11 / 3 to about 0.2472.
  graySignal_ = parameters_.graySignal / gain;
  encodingGain_ = (1.0 - log2(gain) * 0.10999999999999999 / 3.0) * parameters_.encodingGain;
  encodingOffset_ = parameters_.encodingOffset;
  // Three rounds, not iteration to convergence: black lands close to, not
  // exactly on, encodingBlack.
  for (int round = 0; round < 3; ++round) {
    // Solves encode(blackSignal) = encodingBlack on the straight line for the current offset. The
    // next statement then shifts the offset so that grey, where t is 1 + blackOffset_, still
    // encodes to parameters_.encodingOffset.
    blackOffset_ = ((parameters_.encodingBlack - encodingOffset_) / encodingGain_ - linOffset_) /
                   linSlope_;
    encodingOffset_ = parameters_.encodingOffset - std::log10(blackOffset_ + 1.0) * encodingGain_;
  }
  maxValue_ = encode(1.0);
  return true;
}

double Nacre::setGraySignal(double graySignal) {
  parameters_.graySignal = graySignal;
  // The black and encoding offsets work on light relative to grey, so they stay valid and only
  // maxValue_ has to be recomputed.
  graySignal_ = graySignal / exposureGain_;
  maxValue_ = encode(1.0);
  return maxValue_;
}

double Nacre::encode(double x) const {
  double t = (x - parameters_.blackSignal) / graySignal_ + blackOffset_;
  double a = t > parameters_.cutPoint ? std::log10(t) : linSlope_ * t + linOffset_;
  return a * encodingGain_ + encodingOffset_;
}

double Nacre::decode(double y) const {
  double a = (y - encodingOffset_) / encodingGain_;
  double t = (a - linOffset_) / linSlope_;
  // Line and logarithm meet at cutPoint and both rise, so the line's solution already tells on
  // which side of the cut the sample lies.
  if (t > parameters_.cutPoint) t = std::pow(10.0, a);
  return (t - blackOffset_) * graySignal_ + parameters_.blackSignal;
}

double Nacre::eval(double x) const {
  double y = encode(x);
  if (y < 0.0) return 0.0;
  // With set A, maxValue_ is about 0.90 at index 400, which needs no roll-off, and about 1.005 at
  // index 1600, which does.
  if (y > kRollOffStart && maxValue_ > 1.0) {
    // Hermite segment on [0.8, MaxValue] from 0.8 (slope 1) to 1 (slope c^2).
    double c = kRollOffWidth / (maxValue_ - kRollOffStart);
    double h[4];
    hermiteBasis(y, kRollOffStart, maxValue_, h);
    return kRollOffStart * h[0] + h[1] + h[2] + c * c * h[3];
  }
  return y;
}

double Nacre::inverse(double y) const {
  if (y < 0.0) return 0.0;
  if (y > kRollOffStart && maxValue_ > 1.0) {
    // The mirrored segment on [0.8, 1]; it matches eval's at both ends in value
    // and slope but is not its exact inverse.
    double b = (maxValue_ - kRollOffStart) / kRollOffWidth;
    double h[4];
    hermiteBasis(y, kRollOffStart, 1.0, h);
    y = kRollOffStart * h[0] + maxValue_ * h[1] + h[2] + b * b * h[3];
  }
  return decode(y);
}

double Nacre::encodeFromBlack(double x) const { return eval(x + parameters_.blackSignal); }

double Nacre::encodedTwiceGray() const {
  return eval(parameters_.blackSignal + 2.0 * graySignal_);
}

std::string Nacre::toString(const std::string& separator) const {
  std::ostringstream out;
  out.precision(20);
  out << "Param.nominalSpeed:" << parameters_.nominalSpeed << separator
      << "Param.blackSignal:" << parameters_.blackSignal << separator
      << "Param.encodingGain:" << parameters_.encodingGain << separator
      << "Param.encodingOffset:" << parameters_.encodingOffset << separator
      << "Param.encodingBlack:" << parameters_.encodingBlack << separator
      << "Param.cutPoint:" << parameters_.cutPoint << separator
      << "ExposureGain:" << exposureGain_ << separator << "GraySignal:" << graySignal_
      << separator << "EncodingGain:" << encodingGain_ << separator
      << "EncodingOffset:" << encodingOffset_ << separator << "BlackOffset:" << blackOffset_
      << separator << "LinSlope:" << linSlope_ << separator << "LinOffset:" << linOffset_
      << separator << "MaxValue:" << maxValue_ << std::ends;
  // std::ends has put a NUL into the stream, so the size of the string counts one character beyond
  // the visible text.
  return out.str();
}

}  // namespace CameraImageCore
