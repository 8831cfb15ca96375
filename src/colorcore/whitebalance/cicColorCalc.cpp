/*
 * Turns a CCT and tint into gains and a CCT into a matrix by interpolating between the table rows
 * around it, and turns gains back into CCT and tint. Tint lives in the plane of normalised
 * reciprocal gains (r, b): forwards it shifts the point along the row's slope, backwards
 * locateOnLocus searches for the pair of rows whose isotemperature lines enclose the point. The
 * calculations fail until a data set is given, and the set is only pointed to, so it must outlive
 * its use here.
 */
#include "colorcore/whitebalance/cicColorCalc.h"

#include <cmath>

#include "base/BasicLogger.h"
#include "colorcore/whitebalance/cicCCTDataSet.h"

namespace {

constexpr double kTintStep = 0.005;

// Normalised reciprocal gains: the chromaticity of the light in the sensor.
void reciprocalChromaticity(double red, double green, double blue, double& r, double& b) {
  // A common factor on the gains cancels out. Gains (2, 1, 2) give s = 2 and r = b = 0.25.
  double s = 1.0 / red + 1.0 / green + 1.0 / blue;
  r = (1.0 / red) / s;
  b = (1.0 / blue) / s;
}

}  // namespace

ColorCalc::ColorCalc() = default;
ColorCalc::~ColorCalc() = default;

ErrorValue ColorCalc::setDataSet(const CCTDataSet* set) {
  dataSet = set;
  return ErrorValue();
}

void ColorCalc::interpolate(const double* lower, const double* upper, double cct, int width,
                            double* out) const {
  // Both lookups return the same row on an exact hit and beyond either end of the table. The
  // weights would then divide by zero, so the row is copied, which holds the end values outside
  // the table.
  if (lower[0] == upper[0]) {
    for (int i = 1; i < width; ++i) out[i - 1] = lower[i];
    return;
  }
  double c = cct;
  double l = lower[0];
  double u = upper[0];
  // Weighting by 1/CCT shifts the mix: 4000 between 3200 and 5600 gives the upper row 0.467,
  // against 0.333 when weighted by CCT.
  if (reciprocalInterpolation) {
    c = 1.0 / c;
    l = 1.0 / l;
    u = 1.0 / u;
  }
  double weightUpper = (c - l) / (u - l);
  double weightLower = (u - c) / (u - l);
  for (int i = 1; i < width; ++i) out[i - 1] = weightUpper * upper[i] + weightLower * lower[i];
}

ErrorValue ColorCalc::calcGainFactors1(double gains[3], double cct, double tint) {
  if (dataSet == nullptr) return ErrorValue("calcGainFactors1: no data set");
  ErrorValue result = calcGainFactors2(cct, tint, &gains[0], &gains[1], &gains[2]);
  // calcGainFactors2 may already have stored untinted gains when the tint step fails, so they are
  // cleared here.
  if (result.isError) gains[0] = gains[1] = gains[2] = 0.0;
  return result;
}

ErrorValue ColorCalc::calcGainFactors2(double cct, double tint, double* red, double* green,
                                       double* blue) {
  if (dataSet == nullptr) return ErrorValue("calcGainFactors2: No data set");
  // A CCT of 0 or below asks for no balancing: the gains are 1, tint is ignored, and even an empty
  // gains table is no error.
  if (cct <= 0.0) {
    *red = *green = *blue = 1.0;
    return ErrorValue();
  }
  if (dataSet->gains.count == 0) return ErrorValue("calcGainFactors2: No data set");
  double v[4];
  interpolate(dataSet->gains.lowerRow(cct), dataSet->gains.upperRow(cct), cct, 5, v);
  *red = v[0];
  *green = v[1];
  *blue = v[2];
  return applyTintToGainFactors(red, green, blue, tint, v[3]);
}

ErrorValue ColorCalc::applyTintToGainFactors(double* red, double* green, double* blue, double tint,
                                             double slope) {
  if (dataSet == nullptr) return ErrorValue("applyTintToGainFactors: No data set");
  // A negative slope or zero tint leaves the gains as they are and counts as success, in tint mode
  // 0 too.
  if (slope < 0.0 || tint == 0.0) return ErrorValue();
  // Mode 1 recomputes red and blue relative to a green of 1, so any other green is refused outside
  // mode 2.
  if (dataSet->tintMode != 2 && std::fabs(*green - 1.0) >= 0.00001) {
    return ErrorValue(
        "applyTintToGainFactors: Tint is not implemented for slope == %f, tint == %f, g == %f, "
        "as g != 1.0.",
        slope, tint, *green);
  }
  double r = 0.0;
  double b = 0.0;
  reciprocalChromaticity(*red, *green, *blue, r, b);
  // d is the r part of a move whose length in the (r, b) plane is kTintStep * tint. Slope 0.75 and
  // tint 1 give d = 0.004 and a b part of 0.003, a length of 0.005.
  double d = kTintStep * tint / std::sqrt(slope * slope + 1.0);
  double r2 = r + d;
  double b2 = b + d * slope;
  double g2 = 1.0 - r2 - b2;
  switch (dataSet->tintMode) {
    case 0: return ErrorValue("applyTintToGainFactors: Color data does not support tint");
    // The gains are ratios of reciprocals with green fixed at 1: r2 = b2 = 0.25 leaves g2 = 0.5
    // and gives red and blue 2.
    case 1:
      *red = g2 / r2;
      *blue = g2 / b2;
      return ErrorValue();
    case 2: {
      // The largest reciprocal belongs to the smallest gain, so using it as numerator makes that
      // gain 1.
      double m = std::fmax(r2, std::fmax(g2, b2));
      *red = m / r2;
      *green = m / g2;
      *blue = m / b2;
      return ErrorValue();
    }
    default:
      return ErrorValue("applyTintToGainFactors: Internal error: invalid tint mode %d",
                        dataSet->tintMode);
  }
}

ErrorValue ColorCalc::calcMatrix(double matrix[9], double cct) {
  if (dataSet == nullptr || dataSet->matrices.count == 0) return ErrorValue("calcMatrix: No data set");
  // Beyond the table the end row's matrix is used; unlike the gains, a CCT of 0 or below gets no
  // special case and gives the first row.
  interpolate(dataSet->matrices.lowerRow(cct), dataSet->matrices.upperRow(cct), cct, 10, matrix);
  return ErrorValue();
}

ErrorValue ColorCalc::calcXyzMatrix(double out[8], double cct) {
  double m[9];
  ErrorValue result = calcMatrix(m, cct);
  if (result.isError) return result;
  static const double k[9] = {0.638007619, 0.21470386,  0.09774445, 0.291953779, 0.82384104,
                              -0.11579482, 0.002798279, -0.06703424, 1.15329371};
  for (int j = 0; j < 3; ++j) {
    double xyz[3];
    for (int i = 0; i < 3; ++i) {
      // m takes sensor RGB to the wide gamut and k takes that to XYZ, so column j of their product
      // is the XYZ of sensor primary j.
      xyz[i] = k[3 * i] * m[j] + k[3 * i + 1] * m[3 + j] + k[3 * i + 2] * m[6 + j];
    }
    double sum = xyz[0] + xyz[1] + xyz[2];
    out[2 * j] = xyz[0] / sum;
    out[2 * j + 1] = xyz[1] / sum;
  }
  out[6] = 0.3127;
  out[7] = 0.329;
  return result;
}

ErrorValue ColorCalc::calcCCT(double* cct, double* tint, bool* outOfRange, double red,
                              double green, double blue) {
  ErrorValue inner;
  if (dataSet == nullptr) {
    inner = ErrorValue("calcCCT: No data set");
  } else if (red == 0.0 || green == 0.0 || blue == 0.0) {
    inner = ErrorValue(
        "calcCCT: Chromaticity calculation impossible. One of the 3 factors is null (%f,%f,%f)",
        red, green, blue);
  } else {
    double r = 0.0;
    double b = 0.0;
    reciprocalChromaticity(red, green, blue, r, b);
    inner = locateOnLocus(r, b, cct, tint, outOfRange);
  }
  // On failure cct and tint become 0, but outOfRange keeps the value the caller passed in.
  if (!inner.isError) return inner;
  *cct = 0.0;
  *tint = 0.0;
  return ErrorValue("Could not derive CCT from gain factors (%s)", inner.message.c_str());
}

ErrorValue ColorCalc::locateOnLocus(double r, double b, double* cct, double* tint,
                                    bool* outOfRange) {
  const CCTData<5>& table = dataSet->gains;
  for (int i = 0; i + 1 < table.count; ++i) {
    const double* row0 = table.rows + 5 * i;
    const double* row1 = row0 + 5;
    double r0, b0, r1, b1;
    reciprocalChromaticity(row0[1], row0[2], row0[3], r0, b0);
    reciprocalChromaticity(row1[1], row1[2], row1[3], r1, b1);
    double s0 = row0[4];
    double s1 = row1[4];
    double dr = r1 - r0;
    double db = b1 - b0;
    // d0 and d1 tell how far the point must move along the segment's direction, in segment
    // lengths, to meet the isotemperature line of each row. Between the lines their signs differ:
    // d0 = -0.25 and d1 = 0.75 put it a quarter of the way along.
    double d0 = ((b - b0) - (r - r0) * s0) / (s0 * dr - db);
    double d1 = ((b - b1) - (r - r1) * s1) / (s1 * dr - db);
    // Rows without gains (matrix-only data sets) locate nothing.
    if (std::isnan(d0) || std::isnan(d1)) continue;
    // A point practically on a row's line can get either sign through rounding and might be
    // skipped by both neighbouring segments. Fixed distances make w exactly 0 or 1, which selects
    // that row.
    if (std::fabs(d1) >= std::fabs(d0) && std::fabs(d0) < 1e-8) {
      d0 = 0.0;
      d1 = 1.0;
    } else if (std::fabs(d0) >= std::fabs(d1) && std::fabs(d1) < 1e-8) {
      d0 = 1.0;
      d1 = 0.0;
    } else if ((d0 < 0.0 && d1 < 0.0) || (d0 > 0.0 && d1 > 0.0)) {
      continue;
    } else if (d0 == 0.0 && d1 == 0.0) {
      return ErrorValue("calcCCT: Error in data set.");
    }
    // w is the share of row1. The CCT is mixed by reciprocals whatever reciprocalInterpolation
    // says: w = 0.25 between 3200 and 4300 gives about 3419.
    double w = std::fabs(d0) / (std::fabs(d0) + std::fabs(d1));
    *cct = 1.0 / ((1.0 - w) / row0[0] + w / row1[0]);
    double slope = (1.0 - w) * s0 + w * s1;
    // g is minus the point's r offset from the locus, taken along the isotemperature line. The
    // square root turns it into a length, and the division reverses the step of
    // applyTintToGainFactors: slope 0.75 and g = -0.004 give tint 1.
    double g = ((b - b0) * dr - (r - r0) * db) / (db - slope * dr);
    *tint = std::sqrt(slope * slope + 1.0) * g / -kTintStep;
    *outOfRange = *cct < 0.0;
    if (*outOfRange) *cct = *tint = 0.0;
    return ErrorValue();
  }
  *cct = 0.0;
  *tint = 0.0;
  *outOfRange = true;
  // No enclosing segment, or fewer than two rows, is reported as success with outOfRange set, so
  // callers must look at the flag as well as the error.
  return ErrorValue();
}

void ColorCalc::dumpDataSet(FILE* out) {
  BasicLogger* logger = BasicLogger::instance();
  if (logger != nullptr) {
    logger->debug("########### using this color calc dataset for white balance begin");
  }
  if (out == nullptr) out = stdout;
  // The rows go to out and not to the logger, yet they are printed only if a logger exists and has
  // a level enabled.
  if (dataSet != nullptr && logger != nullptr && !logger->allLevelsDisabled()) {
    std::fprintf(out, "CCT,\t\tr,\t\tg,\t\tb,\t\ts\n");
    for (int i = 0; i < dataSet->gains.count; ++i) {
      const double* row = dataSet->gains.rows + 5 * i;
      std::fprintf(out, "%7.1f,\t%f,\t%.1f,\t\t%f,\t%f\n", row[0], row[1], row[2], row[3], row[4]);
    }
    std::fprintf(out, "CCT\t\tRR\t\tRG\t\tRB\t\tGR\t\tGG\t\tGB\t\tBR\t\tBG\t\tBB\n");
    for (int i = 0; i < dataSet->matrices.count; ++i) {
      const double* row = dataSet->matrices.rows + 10 * i;
      std::fprintf(out, "%7.1f,\t%9f,\t%9f,\t%9f,\t%9f,\t%9f,\t%9f,\t%9f,\t%9f,\t%9f\n", row[0],
                   row[1], row[2], row[3], row[4], row[5], row[6], row[7], row[8], row[9]);
    }
  }
  if (logger != nullptr) {
    logger->debug("########### using this color calc dataset for white balance end");
  }
}
