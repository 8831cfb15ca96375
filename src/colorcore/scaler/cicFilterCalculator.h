#pragma once

#include <vector>

#include "colorcore/scaler/cicScalerFilter.h"

namespace CameraImageCore {

// Designs the polyphase FIR filters of a one-dimensional scaler from in to out
// pixels: per output position of one repeat period a coefficient set, its
// phase offset and the input pixels to advance; optionally as fixed-point
// integers, or as a bank of 32 phase slots. Designs throw CicSignal on
// failure (code 3 for invalid requests, 999 when the design itself breaks
// down); a result pointer stays valid until the next design.
class FilterCalculator {
 public:
  FilterCalculator();

  const FloatingScalerFilter* designFilter(const FloatingScalerFilter** result, int in, int out,
                                           double sharpeningValue, double frequencyValue,
                                           double peaking, int sensorId, int numberOfTaps,
                                           unsigned maxPhaseNumber, unsigned precisionInBit,
                                           int scalerFormat);
  const FixedScalerFilter* designFilterFixed(const FixedScalerFilter** result, int in, int out,
                                             double sharpeningValue, double frequencyValue,
                                             double peaking, int sensorId, int numberOfTaps,
                                             unsigned maxPhaseNumber, unsigned precisionInBit,
                                             int scalerFormat);
  const FloatingScalerFilter* designFilterCentred(const FloatingScalerFilter** result,
                                                  int* centre, int in, int out,
                                                  double sharpeningValue, double frequencyValue,
                                                  double peaking, int sensorId, int numberOfTaps,
                                                  unsigned maxPhaseNumber, unsigned precisionInBit,
                                                  bool isFixCenterPhase);
  const FixedScalerFilter* designFilterFixedCentred(const FixedScalerFilter** result, int* centre,
                                                    int in, int out, double sharpeningValue,
                                                    double frequencyValue, double peaking,
                                                    int sensorId, int numberOfTaps,
                                                    unsigned maxPhaseNumber,
                                                    unsigned precisionInBit,
                                                    bool isFixCenterPhase);

  // Tap count an automatic design would choose for the sizes and frequency.
  int recommendedTaps(int in, int out, double frequencyValue) const;
  // Frequency values an automatic design accepts for the sizes.
  void frequencyRange(int in, int out, unsigned maxPhaseNumber, double* minimum,
                      double* maximum) const;
  void sharpnessRange(int in, int out, double* minimum, double* maximum) const;

  // Both sizes divided by their greatest common divisor; returns the reduced out.
  static int reduceRatio(int in, int out, int& inReduced, int& outReduced);

  const FixedScalerFilter* fixedResult() const { return &fixed_; }
  const FloatingScalerFilter* floatingResult() const { return &floating_; }
  // Size the output would have at an accepted proposed ratio; 0 before one.
  double proposedSize() const { return proposedSize_; }
  int centreOffset() const { return centreOffset_; }
  void reset();

 private:
  struct Request;
  struct Design;

  void calculate(const Request& request);
  static void validate(const Request& request);
  void designInto(const Request& request);
  Design designFixedLength(const Request& request);
  Design designAutomaticLength(const Request& request);
  void reduceAndPropose(const Request& request, double& minimumCutoff, int& inReduced,
                        int& outReduced, bool& proposed);
  void designBank(const Request& request);
  void store(const Request& request, const Design& design);

  double proposedSize_ = 0.0;
  int centreOffset_ = 0;
  FixedScalerFilter fixed_;
  FloatingScalerFilter floating_;
};

}  // namespace CameraImageCore
