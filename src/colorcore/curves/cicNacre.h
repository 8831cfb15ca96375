#pragma once

#include <string>

#include "colorcore/curves/cicLutFuncInv.h"
#include "colorcore/curves/cicNacreParameters.h"

namespace CameraImageCore {

// The maker's logarithmic camera encoding: eval maps linear sensor signal to
// the log signal looks are graded in, rolling off the highlights when the
// encoding of linear 1.0 would exceed 1; inverse undoes it. Depends on the
// exposure index.
class Nacre : public LutFuncInv {
 public:
  // An exposure index of 0 (or any index below 1) means nominalSpeed.
  Nacre(const NacreParameters& parameters, double exposureIndex);
  ~Nacre() override;

  // False, with nothing changed, for an index below 1 (or not finite) and for
  // an index that gives the current exposure gain.
  bool setExposureIndex(double exposureIndex);
  // Stores a new grey signal and returns the new MaxValue.
  double setGraySignal(double graySignal);

  double eval(double x) const override;
  double inverse(double y) const override;
  // The plain logarithmic curve and its exact inverse, no roll-off, no clamp.
  double encode(double x) const;
  double decode(double y) const;
  // eval of x + blackSignal (x is light above black).
  double encodeFromBlack(double x) const;
  // The log signal one stop above grey.
  double encodedTwiceGray() const;

  const NacreParameters& parameters() const { return parameters_; }
  double exposureGain() const { return exposureGain_; }
  double graySignal() const { return graySignal_; }
  double encodingGain() const { return encodingGain_; }
  double encodingOffset() const { return encodingOffset_; }
  double blackOffset() const { return blackOffset_; }
  double linSlope() const { return linSlope_; }
  double linOffset() const { return linOffset_; }
  double maxValue() const { return maxValue_; }

  // Every parameter and derived value, "label:value" joined by the separator.
  std::string toString(const std::string& separator) const;

 private:
  NacreParameters parameters_;
  double exposureGain_ = 0.0;
  double graySignal_ = 0.0;
  double encodingGain_ = 0.0;
  double encodingOffset_ = 0.0;
  double blackOffset_ = 0.0;
  double linSlope_ = 0.0;
  double linOffset_ = 0.0;
  double maxValue_ = 0.0;
};

}  // namespace CameraImageCore
