#pragma once

#include <cstdio>

#include "base/ErrorValue.h"

class CCTDataSet;

// White balance from a colour-temperature data set: gains for a CCT and tint,
// the sensor-to-wide-gamut matrix and the sensor primaries' chromaticities at
// a CCT, and the CCT and tint a set of gains stands for. Every operation
// returns an empty ErrorValue on success.
class ColorCalc {
 public:
  ColorCalc();
  ~ColorCalc();

  ErrorValue setDataSet(const CCTDataSet* set);
  ErrorValue calcGainFactors1(double gains[3], double cct, double tint);
  ErrorValue calcGainFactors2(double cct, double tint, double* red, double* green, double* blue);
  ErrorValue applyTintToGainFactors(double* red, double* green, double* blue, double tint,
                                    double slope);
  ErrorValue calcMatrix(double matrix[9], double cct);
  // Red, green and blue primary x and y, then the white point.
  ErrorValue calcXyzMatrix(double out[8], double cct);
  ErrorValue calcCCT(double* cct, double* tint, bool* outOfRange, double red, double green,
                     double blue);
  // The current data set as text (null: standard output), framed by two debug
  // lines of the process logger.
  void dumpDataSet(FILE* out);

  const CCTDataSet* dataSet = nullptr;
  bool reciprocalInterpolation = true;

 private:
  // Values 1..count-1 of the rows around cct, weighted by CCT (or mired).
  void interpolate(const double* lower, const double* upper, double cct, int width,
                   double* out) const;
  ErrorValue locateOnLocus(double r, double b, double* cct, double* tint, bool* outOfRange);
};
