/*
 * Holds the built-in display calibrations as compile-time tables and turns them into calibration
 * objects on first use. Four matrix records and one record with curves for several levels live
 * together in a single Records instance. The public functions look them up there, either by
 * viewfinder type or directly, and hand out pointers and references that callers must not delete.
 */
#include "colorcore/display/cicBuiltInDisplayCalibrations.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "colorcore/display/cicDisplayCalibrationV2.h"
#include "colorcore/display/cicDisplayCalibrationV3.h"
#include "colorcore/display/cicDisplayLevelCalibration.h"

namespace CameraImageCore {

namespace {

// One matrix calibration in plain form. The middle row of each matrix sums to 1 within rounding,
// so display RGB (1, 1, 1) has a Y of 1; a replaced matrix should be scaled the same way to stay
// comparable with the others.
struct MatrixTable {
  uint16_t type;
  double matrix[9];
  double gains[3];
  int gammaType;
  double gamma;
};

// Display RGB to XYZ (row-major), gains, gamma type (22 and 24 select the
// built-in power curves with linear segment; the gammas are then unused).
// The first record's red and green gains are 0.8049 and 0.7558 in single
// precision; the fourth matrix is Rec. 709's.
constexpr MatrixTable kMatrixRecords[BuiltInDisplayCalibrations::kMatrixRecords] = {
    {2,
     {0.460033, 0.291026, 0.199397, 0.244165, 0.65955102, 0.096284, 0.018538, 0.067151, 1.00336897},
     {0.8048999905586243, 0.7558000087738037, 1.0},
     22,
     2.2},
    {3,
     {0.27860363, 0.51874566, 0.15310664, 0.17285607, 0.74635777, 0.08078616, 0.03947801, 0.27574952,
      0.77383023},
     {0.8357311, 1.0, 0.5914518},
     22,
     2.2},
    {4,
     {0.52188326, 0.22934527, 0.1992274, 0.26067221, 0.67194669, 0.0673811, 0.03725094, 0.07527686,
      0.9765299},
     {1.0, 1.0, 1.0},
     24,
     2.4},
    {6,
     {0.4123908, 0.3575843, 0.18048079, 0.21263901, 0.7151687, 0.07219232, 0.01933082, 0.1191948,
      0.95053215},
     {1.0, 1.0, 1.0},
     24,
     2.4},
};

// One channel curve as knots. Positions reach 4095 and need 16 bits, while values end at 255 and
// fit in 8. In the tables the positions rise strictly and the values never fall, from (0, 0) to
// (4095, 255). The spacing is uneven: red at level 100 has ten of its 21 knots within 0..18.
struct CurveTable {
  uint16_t x[DisplayLevelCalibration::kKnots];
  uint8_t y[DisplayLevelCalibration::kKnots];
};

// One brightness step of the level record, with its own matrix and its curves in the order red,
// green, blue. As in the matrix records, the middle matrix row sums to 1 within rounding. The
// entries are listed by rising level, 100 to 500, and levelEntries keeps that order.
struct LevelTable {
  int level;
  double matrix[9];
  CurveTable curves[3];
};

// Per level: the level, the matrix (display RGB to XYZ, row-major) and, for
// red, green and blue, 21 knot positions (0..4095) and values (0..255).
constexpr LevelTable kLevels[DisplayCalibrationV3::kLevels] = {
    {100,
     {0.47632878, 0.29008987, 0.16460253, 0.24484144, 0.67549072, 0.07966784, 0.01478654, 0.08759075, 0.86770048},
     {
      {{0, 7, 8, 10, 11, 13, 14, 16, 17, 18, 72, 93, 94, 215, 435, 729, 730, 1291, 2120, 3436, 4095},
       {0, 7, 7, 9, 9, 11, 11, 13, 13, 14, 41, 48, 49, 74, 101, 127, 128, 165, 200, 239, 255}},
      {{0, 2, 3, 4, 5, 9, 10, 12, 13, 14, 15, 64, 94, 95, 270, 709, 750, 751, 1466, 2708, 4095},
       {0, 3, 4, 6, 6, 10, 10, 12, 12, 13, 14, 38, 48, 49, 81, 124, 127, 128, 172, 218, 255}},
      {{0, 8, 10, 12, 13, 22, 31, 51, 70, 71, 72, 122, 171, 383, 647, 648, 883, 1118, 1882, 3026, 4095},
       {0, 8, 11, 13, 14, 23, 30, 40, 48, 48, 49, 63, 73, 101, 127, 128, 146, 160, 194, 229, 255}},
     }},
    {180,
     {0.48087835, 0.28721598, 0.17519396, 0.24607163, 0.67076038, 0.083168, 0.01538993, 0.0909028, 0.92922445},
     {
      {{0, 2, 4, 5, 10, 11, 14, 15, 16, 37, 57, 85, 86, 215, 427, 717, 718, 1270, 2092, 3657, 4095},
       {0, 2, 5, 5, 10, 10, 13, 13, 14, 27, 38, 48, 49, 76, 102, 127, 128, 163, 197, 244, 255}},
      {{0, 2, 10, 11, 13, 14, 15, 34, 53, 89, 90, 158, 225, 466, 744, 745, 1046, 1347, 2305, 4072, 4095},
       {0, 3, 11, 11, 13, 13, 14, 25, 35, 48, 49, 65, 76, 104, 127, 128, 148, 165, 203, 254, 255}},
      {{0, 9, 11, 12, 13, 20, 27, 45, 63, 69, 70, 122, 174, 374, 642, 643, 879, 1114, 1909, 3311, 4095},
       {0, 9, 12, 13, 14, 22, 28, 38, 46, 48, 49, 64, 74, 101, 127, 128, 146, 159, 193, 235, 255}},
     }},
    {300,
     {0.49517575, 0.28151268, 0.18105552, 0.25051367, 0.66703444, 0.08245189, 0.01478901, 0.09638813, 0.971074},
     {
      {{0, 1, 3, 9, 10, 13, 14, 15, 32, 48, 86, 87, 153, 219, 444, 808, 809, 1174, 1539, 2768, 4095},
       {0, 1, 4, 10, 10, 13, 13, 14, 25, 34, 48, 49, 64, 75, 100, 127, 128, 150, 167, 216, 255}},
      {{0, 1, 3, 8, 9, 12, 13, 14, 15, 40, 65, 80, 94, 95, 229, 459, 849, 850, 1635, 2865, 4095},
       {0, 1, 4, 9, 9, 12, 12, 13, 14, 28, 39, 44, 48, 49, 74, 99, 127, 128, 169, 218, 255}},
      {{0, 2, 3, 14, 15, 22, 29, 47, 64, 77, 78, 138, 198, 418, 733, 734, 1033, 1332, 2623, 4066, 4095},
       {0, 2, 2, 13, 14, 21, 27, 37, 44, 48, 49, 64, 75, 101, 127, 128, 146, 161, 212, 254, 255}},
     }},
    {500,
     {0.50351798, 0.28050596, 0.17800816, 0.25364032, 0.66640245, 0.07995723, 0.01567309, 0.10045539, 0.9576975},
     {
      {{0, 2, 11, 12, 13, 14, 24, 33, 51, 70, 88, 89, 154, 219, 476, 887, 888, 1269, 1649, 2731, 4095},
       {0, 3, 12, 12, 13, 14, 20, 26, 35, 43, 48, 49, 63, 73, 99, 127, 128, 152, 172, 213, 255}},
      {{0, 2, 8, 9, 12, 13, 14, 15, 39, 62, 97, 98, 172, 245, 521, 933, 934, 1327, 1719, 2776, 4095},
       {0, 3, 9, 9, 12, 12, 13, 14, 27, 37, 48, 49, 64, 74, 100, 127, 128, 152, 172, 213, 255}},
      {{0, 3, 6, 7, 15, 16, 24, 32, 49, 65, 84, 85, 145, 205, 447, 833, 834, 1242, 1649, 2679, 4095},
       {0, 2, 5, 5, 13, 14, 21, 27, 36, 42, 48, 49, 63, 73, 99, 127, 128, 153, 173, 213, 255}},
     }},
};

constexpr uint16_t kMatrixVersion = 2;
// The same number that forEvfType maps to the level record, so the two have to change together.
constexpr int kLevelType = 7;

// Owns the calibration objects built from the tables. The matrix records sit behind unique_ptr
// because they are constructed one at a time in the loop, after levels has been initialised.
struct Records {
  // The array from levelEntries is a temporary destroyed at the end of this initialiser, so the
  // pointer to it is good only while the DisplayCalibrationV3 constructor runs.
  Records() : levels(kLevelType, levelEntries().data()) {
    for (int i = 0; i < BuiltInDisplayCalibrations::kMatrixRecords; ++i) {
      const MatrixTable& t = kMatrixRecords[i];
      // The table stores one gamma per display, whereas the constructor is given one per channel,
      // so the value is repeated.
      const double gammas[3] = {t.gamma, t.gamma, t.gamma};
      matrices[i] = std::make_unique<DisplayCalibrationV2>(kMatrixVersion, t.type, t.matrix, t.gains,
                                                           t.gammaType, gammas);
    }
  }

  // Unpacks the compact tables into the entry type that the level record is constructed from. It
  // is static because it runs in the initialiser list, before any member of Records exists.
  static std::array<DisplayLevelCalibration, DisplayCalibrationV3::kLevels> levelEntries() {
    std::array<DisplayLevelCalibration, DisplayCalibrationV3::kLevels> entries;
    for (int i = 0; i < DisplayCalibrationV3::kLevels; ++i) {
      entries[i].level = kLevels[i].level;
      std::copy(kLevels[i].matrix, kLevels[i].matrix + 9, entries[i].matrix);
      for (int c = 0; c < 3; ++c) {
        // Positions and values are copied separately since they differ in element type; both take
        // kKnots elements, the size CurveTable is declared with.
        std::copy(kLevels[i].curves[c].x, kLevels[i].curves[c].x + DisplayLevelCalibration::kKnots,
                  entries[i].curves[c].x);
        std::copy(kLevels[i].curves[c].y, kLevels[i].curves[c].y + DisplayLevelCalibration::kKnots,
                  entries[i].curves[c].y);
      }
    }
    return entries;
  }

  std::unique_ptr<DisplayCalibrationV2> matrices[BuiltInDisplayCalibrations::kMatrixRecords];
  DisplayCalibrationV3 levels;
};

// The local static is built once, on the first call, even when several threads arrive together,
// and nothing is built if no calibration is requested.
const Records& records() {
  static const Records instance;
  return instance;
}

}  // namespace

// Types 2 and 3 pick the records at index 0 and 1, whose type fields hold the same numbers. The
// records of type 4 and 6 are not offered here, so those numbers give nullptr like other unlisted
// ones; callers must check for it.
const DisplayCalibration* BuiltInDisplayCalibrations::forEvfType(int evfType) {
  switch (evfType) {
    case 2: return records().matrices[0].get();
    case 3: return records().matrices[1].get();
    case 7: return &records().levels;
    default: return nullptr;
  }
}

// The index is the position in the table, not the record's type: 3 gives the record of type 6. It
// must lie in 0..3, as it is not checked.
const DisplayCalibrationV2& BuiltInDisplayCalibrations::matrixRecord(int index) {
  return *records().matrices[index];
}

// Returns the same object that forEvfType(7) points to, but under its concrete type and without a
// null case.
const DisplayCalibrationV3& BuiltInDisplayCalibrations::levelRecord() { return records().levels; }

}  // namespace CameraImageCore
