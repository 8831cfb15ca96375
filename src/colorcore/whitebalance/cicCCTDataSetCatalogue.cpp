/*
 * Builds thirty white-balance data sets on first use and hands out pointers to them by number or
 * by camera type and variant. For a given CCT the model gives the light's XYZ and the sensor's
 * response to it, and from these the gains, the tint slope and the matrix. The row builders lay
 * these out as flat tables ended by a row of zeros. The catalogue keeps the built tables for as
 * long as the sets, because a set made from separate tables only points into them.
 */
#include "colorcore/whitebalance/cicCCTDataSetCatalogue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "colorcore/whitebalance/cicCCTDataSet.h"
#include "colorcore/maths/cicMatrix3.h"

using CameraImageCore::Matrix3;

namespace {

// The camera maker's measured tables are not ours to ship. The catalogue is
// synthesised from a model of a camera sensor (XYZ to sensor RGB matrix, one
// per variant) lit by a Planckian radiator: gains balance the radiator's white,
// the tint slope is the normal of the locus in the sensor's normalised
// reciprocal gains, and the matrices take balanced sensor RGB through a
// Bradford adaptation to D65 into the wide gamut. Only data set 22 is the
// maker's own, kept as given.

std::array<double, 3> planckianXyz(double t) {
  // x is a cubic in 1/t and y a cubic in that x; t only picks the coefficients for y, so a change
  // to the x fit moves y as well.
  double x = t <= 4000.0
                 ? -0.2661239e9 / (t * t * t) - 0.2343589e6 / (t * t) + 0.8776956e3 / t + 0.179910
                 : -3.0258469e9 / (t * t * t) + 2.1070379e6 / (t * t) + 0.2226347e3 / t + 0.240390;
  double y = t <= 2222.0   ? -1.1063814 * x * x * x - 1.34811020 * x * x + 2.18555832 * x - 0.20219683
             : t <= 4000.0 ? -0.9549476 * x * x * x - 1.37418593 * x * x + 2.09137015 * x - 0.16748867
                           : 3.0817580 * x * x * x - 5.87338670 * x * x + 3.75112997 * x - 0.37001483;
  // Scaled to Y = 1, so the light's brightness plays no part in what follows.
  return {x / y, 1.0, (1.0 - x - y) / y};
}

std::array<double, 3> mapped(const Matrix3& m, const std::array<double, 3>& v) {
  std::array<double, 3> out;
  m.apply(v[0], v[1], v[2], out[0], out[1], out[2]);
  return out;
}

Matrix3 inverted(const Matrix3& m) {
  Matrix3 inverse;
  bool ok = false;
  Matrix3::inverse(m, inverse, ok);
  return inverse;
}

Matrix3 product(const Matrix3& a, const Matrix3& b) {
  Matrix3 out;
  a.multiply(b, out);
  return out;
}

// XYZ to sensor RGB of sensor variant v: one base response, varied a little.
Matrix3 sensorMatrix(int variant) {
  // Both offsets stay within 0.03 of zero and depend on the variant alone, so gain rows and matrix
  // rows built separately for one variant describe the same sensor.
  double a = 0.03 * std::sin(variant + 1.0);
  double b = 0.03 * std::cos(2.0 * variant + 1.0);
  return Matrix3(0.80 + a, 0.10, -0.08, -0.35, 1.30 + b, 0.05, 0.02, 0.25 - a, 0.60 + b);
}

std::array<double, 3> sensorWhite(const Matrix3& sensor, double cct) {
  return mapped(sensor, planckianXyz(cct));
}

// The normalised reciprocal gains (r, b) of the radiator's white.
std::array<double, 2> sensorChromaticity(const Matrix3& sensor, double cct) {
  std::array<double, 3> rgb = sensorWhite(sensor, cct);
  double sum = rgb[0] + rgb[1] + rgb[2];
  // A balancing gain is 1 / response, so the responses themselves serve as the reciprocal gains.
  // Dividing by the sum removes their common scale and leaves green as 1 - r - b.
  return {rgb[0] / sum, rgb[2] / sum};
}

// The isotemperature line is taken perpendicular to the locus in the plane of
// the normalised reciprocal gains.
double tintSlope(const Matrix3& sensor, double cct) {
  std::array<double, 2> below = sensorChromaticity(sensor, cct - 1.0);
  std::array<double, 2> above = sensorChromaticity(sensor, cct + 1.0);
  // The difference over 2 K gives the direction of the locus (dr, db), and its perpendicular has
  // the slope -dr / db: dr = -0.002 and db = 0.001 give 2.
  return -(above[0] - below[0]) / (above[1] - below[1]);
}

std::array<double, 3> gainsFor(const Matrix3& sensor, double cct, int tintMode) {
  std::array<double, 3> w = sensorWhite(sensor, cct);
  std::array<double, 3> g = {1.0 / w[0], 1.0 / w[1], 1.0 / w[2]};
  // Tint mode 1 needs a green gain of 1, as only red and blue move there; the other modes bring
  // the smallest gain to 1. Responses (2, 1, 0.5) give (0.5, 1, 2) in mode 1 and (1, 2, 4)
  // otherwise.
  double norm = tintMode == 1 ? g[1] : std::min({g[0], g[1], g[2]});
  for (double& v : g) v /= norm;
  return g;
}

Matrix3 wideGamutMatrix(const Matrix3& sensor, double cct) {
  const Matrix3 bradford(0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296);
  const Matrix3 wideGamutToXyz(0.638007619, 0.21470386, 0.09774445, 0.291953779, 0.82384104,
                               -0.11579482, 0.002798279, -0.06703424, 1.15329371);
  std::array<double, 3> source = mapped(bradford, planckianXyz(cct));
  std::array<double, 3> target = mapped(bradford, {0.3127 / 0.329, 1.0, (1.0 - 0.3127 - 0.329) / 0.329});
  // The adaptation scales the Bradford responses so that the radiator's white lands on the D65
  // white, then returns to XYZ.
  Matrix3 scale(target[0] / source[0], 0, 0, 0, target[1] / source[1], 0, 0, 0, target[2] / source[2]);
  Matrix3 adapt = product(inverted(bradford), product(scale, bradford));
  std::array<double, 3> w = sensorWhite(sensor, cct);
  // The matrix receives balanced RGB, so the balance is undone first by multiplying with the
  // response to white. w differs from the reciprocal of the normalised gains by one common factor,
  // which the row scaling below cancels.
  Matrix3 unbalance(w[0], 0, 0, 0, w[1], 0, 0, 0, w[2]);
  Matrix3 m = product(inverted(wideGamutToXyz), product(adapt, product(inverted(sensor), unbalance)));
  for (int r = 0; r < 3; ++r) {
    // With every row summing to 1, balanced (1, 1, 1) maps to (1, 1, 1), so greys stay neutral.
    double sum = m[3 * r] + m[3 * r + 1] + m[3 * r + 2];
    for (int c = 0; c < 3; ++c) m[3 * r + c] /= sum;
  }
  return m;
}

const std::vector<double> kCcts12 = {2000, 2200, 2500, 2800, 3200, 3500,
                                     3900, 4500, 5600, 6500, 8000, 11000};
const std::vector<double> kCcts17 = {2000, 2100, 2200, 2400, 2600, 2900, 3200, 3500, 3900,
                                     4300, 4700, 5100, 5600, 6500, 7500, 9000, 11000};
const std::vector<double> kCcts18 = {2000, 2100, 2200, 2400, 2600, 2900, 3200, 3500, 3900,
                                     4300, 4700, 5100, 5600, 6500, 7000, 8000, 9000, 11000};
const std::vector<double> kCcts4 = {3200, 4300, 5600, 7000};

std::vector<double> stepped(double first, double last, double step) {
  std::vector<double> ccts;
  // The margin of 0.5 keeps the last value in the list should the sum drift: 2000 to 11500 gives
  // 96 values in steps of 100 and 11 in steps of 950.
  for (double t = first; t <= last + 0.5; t += step) ccts.push_back(t);
  return ccts;
}

std::vector<double> gainRows(int variant, const std::vector<double>& ccts, int tintMode,
                             bool withSlopes = true) {
  Matrix3 sensor = sensorMatrix(variant);
  std::vector<double> rows;
  for (double t : ccts) {
    std::array<double, 3> g = gainsFor(sensor, t, tintMode);
    rows.insert(rows.end(), {t, g[0], g[1], g[2], withSlopes ? tintSlope(sensor, t) : 0.0});
  }
  // CCTData finds the end of the table by this zero CCT; without it the count would run past the
  // buffer.
  rows.insert(rows.end(), 5, 0.0);
  return rows;
}

std::vector<double> matrixRows(int variant, const std::vector<double>& ccts) {
  Matrix3 sensor = sensorMatrix(variant);
  std::vector<double> rows;
  for (double t : ccts) {
    Matrix3 m = wideGamutMatrix(sensor, t);
    rows.push_back(t);
    rows.insert(rows.end(), m.m, m.m + 9);
  }
  rows.insert(rows.end(), 10, 0.0);
  return rows;
}

// Combined rows: CCT, matrix, gain red, gain blue, slope; matrix-only sets
// carry zero gains and slopes.
std::vector<double> combinedRows(int variant, bool withGains) {
  Matrix3 sensor = sensorMatrix(variant);
  std::vector<double> rows;
  for (double t : kCcts17) {
    Matrix3 m = wideGamutMatrix(sensor, t);
    // Combined rows have no green column and are split with green 1 and tint mode 1, so the gains
    // must be normalised for mode 1.
    std::array<double, 3> g = gainsFor(sensor, t, 1);
    rows.push_back(t);
    rows.insert(rows.end(), m.m, m.m + 9);
    if (withGains) {
      rows.insert(rows.end(), {g[0], g[2], tintSlope(sensor, t)});
    } else {
      // Zeros keep the row 13 values wide. Their reciprocals turn into NaN in
      // ColorCalc::locateOnLocus, which passes over such rows.
      rows.insert(rows.end(), 3, 0.0);
    }
  }
  rows.insert(rows.end(), 13, 0.0);
  return rows;
}

// Five values make a row although the lines wrap elsewhere: rows begin at 3200, 4300, 5600, 7000
// and the closing 0. Green is 1.11 at 3200, which tint mode 2 accepts and mode 1 does not.
const std::vector<double> kSet22Gains = {3200, 1,    1.11, 2.01, 1.29601227,  4300, 1.05, 1,    1.47,
                                         1.04143034, 5600, 1.15, 1,    1.21, 0.896929624, 7000,
                                         1.25, 1,    1.21, 0.812318307, 0, 0, 0, 0, 0};
const std::vector<double> kSet22Matrices = {
    3200, 2.0772,   -0.80352, -0.27368, -0.15296, 1.33023,  -0.17727, -0.14565, -0.67441, 1.82006,
    4300, 2.09393,  -1.02355, -0.07037, -0.15911, 1.38962,  -0.23051, -0.07442, -0.56323, 1.63766,
    5600, 2.02414,  -1.15368, 0.12954,  -0.12929, 1.42129,  -0.292,   -0.04094, -0.4821,  1.52304,
    7000, 2.09931,  -1.26079, 0.16148,  -0.15856, 1.46409,  -0.30553, -0.02907, -0.49858, 1.52764,
    0,    0,        0,        0,        0,        0,        0,        0,        0,        0};

class Catalogue {
 public:
  // A set's number is its position in sets_ plus 1, so the order of the additions is the
  // numbering: 1 and 2, the loops for 3 to 10 and 11 to 20, four single sets 21 to 24, and the
  // last loop for 25 to 30.
  Catalogue() {
    // Gains tables shared as the catalogue lays them out.
    const double* g12 = keep(gainRows(0, kCcts17, 1));
    add(g12, keep(matrixRows(0, kCcts17)), 1);
    add(g12, keep(matrixRows(1, kCcts17)), 1);
    const double* g3to10[4];
    for (int i = 0; i < 4; ++i) g3to10[i] = keep(gainRows(2 + i, kCcts12, 1));
    const int gainsOf3to10[8] = {0, 1, 2, 3, 3, 0, 1, 2};  // 3&8, 4&9, 5&10, 6&7
    for (int s = 0; s < 8; ++s) add(g3to10[gainsOf3to10[s]], keep(matrixRows(2 + s, kCcts12)), 1);
    const double* g11to20[4];
    for (int i = 0; i < 4; ++i) g11to20[i] = keep(gainRows(10 + i, kCcts17, 1));
    // Entry s names the gains table of set 11 + s: entries 0 and 3 both name table 0, so sets 11
    // and 14 share gains while their matrices differ.
    const int gainsOf11to20[10] = {0, 1, 2, 0, 1, 2, 1, 2, 2, 3};
    for (int s = 0; s < 10; ++s) {
      add(g11to20[gainsOf11to20[s]], keep(matrixRows(10 + s, kCcts17)), 1);
    }
    // This set has tint mode 0 and zero slopes. Its two tables may use different CCT steps because
    // ColorCalc brackets a CCT in each of them separately.
    add(keep(gainRows(20, stepped(2000, 11500, 100), 0, false)),
        keep(matrixRows(20, stepped(2000, 11500, 950))), 0);
    add(kSet22Gains.data(), kSet22Matrices.data(), 2);
    // Sets 23 and 24 pair modelled gains with the matrices of set 22.
    add(keep(gainRows(22, kCcts17, 2)), kSet22Matrices.data(), 2);
    add(keep(gainRows(23, kCcts18, 2)), kSet22Matrices.data(), 2);
    // Here s is both the set number and the sensor variant, whereas the earlier sets use a variant
    // one below their number or share another's gains.
    for (int s = 25; s <= 30; ++s) {
      bool matricesOnly = s == 27 || s == 28 || s == 30;
      sets_.push_back(std::make_unique<CCTDataSet>(keep(combinedRows(s, !matricesOnly))));
    }
  }

  const CCTDataSet* set(int number) const {
    // The -1 entries in cctDataSetForCamera rely on this check to come out as null.
    if (number < 1 || number > static_cast<int>(sets_.size())) return nullptr;
    return sets_[number - 1].get();
  }

 private:
  const double* keep(std::vector<double> rows) {
    tables_.push_back(std::move(rows));
    return tables_.back().data();
  }
  void add(const double* gains, const double* matrices, int tintMode) {
    sets_.push_back(std::make_unique<CCTDataSet>(gains, matrices, tintMode));
  }

  // Moving a row vector keeps its buffer, so handed-out pointers stay valid.
  std::vector<std::vector<double>> tables_;
  // Declared after tables_, so the sets are destroyed before the rows they point to.
  std::vector<std::unique_ptr<CCTDataSet>> sets_;
};

const Catalogue& catalogue() {
  // Built once, on the first call, even with several threads. The CCT lists and the rows of set 22
  // are namespace-scope objects and must be initialised by then.
  static const Catalogue instance;
  return instance;
}

}  // namespace

const CCTDataSet* cctDataSet(int number) { return catalogue().set(number); }

const CCTDataSet* cctDataSetForCamera(int cameraType, int variant) {
  switch (cameraType) {
    case 2: return cctDataSet(variant == 1 ? 17 : 18);
    case 3: return cctDataSet(7);
    case 4:
    case 5: {
      // The variant is the index and -1 marks a variant without a data set: variant 2 gives set 8,
      // variant 1 gives null.
      const int sets[] = {7, -1, 8, 9, 10};
      return variant >= 0 && variant <= 4 ? cctDataSet(sets[variant]) : nullptr;
    }
    case 8:
    case 9: {
      const int sets[] = {1, -1, 26, 25, -1, 29};
      return variant >= 0 && variant <= 5 ? cctDataSet(sets[variant]) : nullptr;
    }
    // An unlisted camera type gets set 18 whatever its variant, not null.
    default: return cctDataSet(18);
  }
}
