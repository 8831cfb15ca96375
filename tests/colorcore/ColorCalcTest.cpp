/*
 * Checks the built-in white balance tables and the calculations that ColorCalc makes from them. A
 * data set holds a gains table and a matrix table, both ordered by colour temperature; ColorCalc
 * needs one through setDataSet before it can give gains, a matrix or primaries. The tests go from
 * the tables to the choice of a set for a camera, then to interpolation, the way back from gains
 * to CCT and tint, the failures and the text dump. Failures come back as ErrorValue and are not
 * thrown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "colorcore/whitebalance/cicCCTDataSet.h"
#include "colorcore/whitebalance/cicCCTDataSetCatalogue.h"
#include "colorcore/whitebalance/cicColorCalc.h"

TEST(CCTDataSets, CatalogueHasTheStatedStructure) {
  // One line describes an inclusive range of set numbers with the same structure.
  struct Layout {
    int first, last;
    int gainRows;
    double gainMin, gainMax;
    int matrixRows;
    double matrixMin, matrixMax;
    int tintMode;
  };
  const Layout layouts[] = {
      {1, 2, 17, 2000, 11000, 17, 2000, 11000, 1},  {3, 10, 12, 2000, 11000, 12, 2000, 11000, 1},
      {11, 20, 17, 2000, 11000, 17, 2000, 11000, 1}, {21, 21, 96, 2000, 11500, 11, 2000, 11500, 0},
      {22, 22, 4, 3200, 7000, 4, 3200, 7000, 2},     {23, 23, 17, 2000, 11000, 4, 3200, 7000, 2},
      {24, 24, 18, 2000, 11000, 4, 3200, 7000, 2},   {25, 30, 17, 2000, 11000, 17, 2000, 11000, 1},
  };
  for (const Layout& l : layouts) {
    for (int n = l.first; n <= l.last; ++n) {
      const CCTDataSet* set = cctDataSet(n);
      ASSERT_NE(set, nullptr) << n;
      EXPECT_EQ(set->gains.count, l.gainRows) << n;
      EXPECT_EQ(set->gains.minCct, l.gainMin) << n;
      EXPECT_EQ(set->gains.maxCct, l.gainMax) << n;
      EXPECT_EQ(set->matrices.count, l.matrixRows) << n;
      EXPECT_EQ(set->matrices.minCct, l.matrixMin) << n;
      EXPECT_EQ(set->matrices.maxCct, l.matrixMax) << n;
      EXPECT_EQ(set->tintMode, l.tintMode) << n;
      // These sets have zeros in place of red, blue and slope, so the gain rules below do not
      // apply to them.
      bool matricesOnly = n == 27 || n == 28 || n == 30;
      for (int i = 0; i < set->gains.count; ++i) {
        // A gains row is five doubles: CCT, r, g, b and slope.
        const double* row = set->gains.rows + 5 * i;
        if (i > 0) {
          // CCT must rise strictly; two equal neighbours would make the interpolation divide by
          // zero.
          EXPECT_LT(row[-5], row[0]) << n;
        }
        if (matricesOnly) {
          EXPECT_EQ(row[1] + row[3] + row[4], 0.0) << n;
        } else if (l.tintMode == 1) {
          EXPECT_EQ(row[2], 1.0) << n;
        } else {
          // Here green may differ from 1, but the smallest of the three gains is 1.
          EXPECT_NEAR(std::fmin(row[1], std::fmin(row[2], row[3])), 1.0, 1e-12) << n;
        }
        // Tint mode 0 goes with a zero slope, the other modes with a positive one.
        if (l.tintMode == 0) {
          EXPECT_EQ(row[4], 0.0) << n;
        } else if (!matricesOnly) {
          EXPECT_GT(row[4], 0.0) << n;
        }
      }
      for (int i = 0; i < set->matrices.count; ++i) {
        // A matrix row is ten doubles; the + 1 steps over the CCT.
        const double* m = set->matrices.rows + 10 * i + 1;
        // Rows that sum to 1 keep a neutral colour neutral.
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(m[3 * r] + m[3 * r + 1] + m[3 * r + 2], 1.0, 1e-5) << n;
      }
    }
  }
  EXPECT_EQ(cctDataSet(0), nullptr);
  EXPECT_EQ(cctDataSet(31), nullptr);
  // Shared gains tables.
  for (auto [a, b] : {std::pair{1, 2}, {3, 8}, {4, 9}, {5, 10}, {6, 7}, {11, 14}, {12, 17}, {13, 19}}) {
    // Compares pointers: the sets use the same table and not merely equal numbers.
    EXPECT_EQ(cctDataSet(a)->gains.rows, cctDataSet(b)->gains.rows) << a << "," << b;
  }
  EXPECT_NE(cctDataSet(3)->gains.rows, cctDataSet(4)->gains.rows);
  EXPECT_NE(cctDataSet(1)->matrices.rows, cctDataSet(2)->matrices.rows);
  EXPECT_EQ(cctDataSet(22)->gains.rows[6], 1.05);
}

TEST(CCTDataSets, RawHeaderSelection) {
  struct Case {
    int type, variant, set;
  };
  // A set of -1 stands for a null result. Types 1 and 77 end at set 18, whereas types 5 and 8 give
  // null for a variant they do not know.
  const Case cases[] = {{2, 1, 17}, {2, 0, 18}, {3, 9, 7},  {4, 0, 7},  {5, 2, 8},  {4, 4, 10},
                        {5, 1, -1}, {8, 0, 1},  {9, 2, 26}, {8, 3, 25}, {9, 5, 29}, {8, 4, -1},
                        {1, 0, 18}, {77, 3, 18}};
  for (const Case& c : cases) {
    EXPECT_EQ(cctDataSetForCamera(c.type, c.variant), c.set < 0 ? nullptr : cctDataSet(c.set))
        << c.type << "/" << c.variant;
  }
}

TEST(ColorCalc, GainsInterpolateInMiredWithoutExtrapolation) {
  ColorCalc calc;
  const CCTDataSet* set = cctDataSet(3);
  calc.setDataSet(set);
  const double* first = set->gains.rows;
  // Row 11 is the last of the twelve.
  const double* last = set->gains.rows + 5 * 11;
  // Below the table the first row holds, so 1500 K gives the gains of 2000 K.
  for (double cct : {2000.0, 1500.0}) {
    double r, g, b;
    ASSERT_FALSE(calc.calcGainFactors2(cct, 0, &r, &g, &b).isError);
    EXPECT_EQ(r, first[1]);
    EXPECT_EQ(b, first[3]);
  }
  double r, g, b;
  calc.calcGainFactors2(20000, 0, &r, &g, &b);
  EXPECT_EQ(r, last[1]);
  calc.calcGainFactors2(2100, 0, &r, &g, &b);
  // The weight is taken in 1/CCT. Halfway in kelvin between 2000 and 2200 it is 11/21 and not 0.5.
  double upperWeight = (1 / 2100.0 - 1 / 2000.0) / (1 / 2200.0 - 1 / 2000.0);
  EXPECT_NEAR(upperWeight, 0.5238095, 1e-7);
  EXPECT_NEAR(r, upperWeight * first[6] + (1 - upperWeight) * first[1], 1e-12);
  calc.reciprocalInterpolation = false;
  calc.calcGainFactors2(2100, 0, &r, &g, &b);
  EXPECT_NEAR(r, 0.5 * first[6] + 0.5 * first[1], 1e-12);

  calc.calcGainFactors2(0, 5, &r, &g, &b);
  // A CCT of 0 gives unit gains, and the tint of 5 has no effect.
  EXPECT_EQ(r + g + b, 3.0);
}

TEST(ColorCalc, CctAndTintComeBackFromTheirGains) {
  struct Case {
    int set;
    double cct, tint;
  };
  // The two cases of set 12 lie exactly on the ends of its table, where the search for a
  // bracketing pair has a neighbour on one side only.
  const Case cases[] = {{3, 5600, 0},   {3, 5600, 3},  {1, 2400, -5}, {17, 9000, 8},
                        {22, 4300, 2},  {22, 6000, -4}, {24, 3000, 1}, {26, 3500, 0},
                        {12, 2000, 0}, {12, 11000, 0}};
  for (const Case& c : cases) {
    ColorCalc calc;
    calc.setDataSet(cctDataSet(c.set));
    double gains[3];
    ASSERT_FALSE(calc.calcGainFactors1(gains, c.cct, c.tint).isError) << c.set;
    double cct = -1, tint = -1;
    // Starts with the wrong value, so the call must write it.
    bool outside = true;
    ErrorValue e = calc.calcCCT(&cct, &tint, &outside, gains[0], gains[1], gains[2]);
    ASSERT_FALSE(e.isError) << e.message;
    EXPECT_FALSE(outside);
    // The way back is approximate: 1 percent of the CCT is allowed, which is 56 K at 5600 K.
    EXPECT_NEAR(cct, c.cct, c.cct * 0.01) << c.set << " " << c.cct << " " << c.tint;
    EXPECT_NEAR(tint, c.tint, 0.05) << c.set << " " << c.cct << " " << c.tint;
  }
  // Far off the locus in temperature: no pair of lines brackets the gains.
  ColorCalc calc;
  calc.setDataSet(cctDataSet(22));
  double cct = -1, tint = -1;
  bool outside = false;
  EXPECT_FALSE(calc.calcCCT(&cct, &tint, &outside, 0.5, 1, 8).isError);
  EXPECT_TRUE(outside);
  EXPECT_EQ(cct, 0.0);
  // A matrix-only data set has no locus: out of range, never NaN.
  calc.setDataSet(cctDataSet(27));
  // Reset, or the true left by the case before would hide a missing write.
  outside = false;
  EXPECT_FALSE(calc.calcCCT(&cct, &tint, &outside, 1.5, 1, 1.5).isError);
  EXPECT_TRUE(outside);
  EXPECT_EQ(cct, 0.0);
  EXPECT_EQ(tint, 0.0);
}

TEST(ColorCalc, FailuresCarryTheirMessages) {
  ColorCalc none;
  // The sevens show whether a failing call touches its outputs.
  double r = 7, g = 7, b = 7, m[9], xy[8];
  double gains[3] = {7, 7, 7};
  EXPECT_EQ(none.calcGainFactors1(gains, 3200, 0).message, "calcGainFactors1: no data set");
  EXPECT_EQ(gains[0], 7.0);
  EXPECT_EQ(none.calcGainFactors2(3200, 0, &r, &g, &b).message, "calcGainFactors2: No data set");
  EXPECT_EQ(none.applyTintToGainFactors(&r, &g, &b, 1, 1).message,
            "applyTintToGainFactors: No data set");
  EXPECT_EQ(none.calcMatrix(m, 3200).message, "calcMatrix: No data set");
  // The primaries are computed from the matrix, so the message names calcMatrix.
  EXPECT_EQ(none.calcXyzMatrix(xy, 3200).message, "calcMatrix: No data set");

  ColorCalc calc;
  calc.setDataSet(cctDataSet(22));
  double cct = 5, tint = 5;
  bool outside = false;
  ErrorValue zero = calc.calcCCT(&cct, &tint, &outside, 0, 1, 1.5);
  EXPECT_TRUE(zero.isError);
  // Chromaticities need the reciprocals of the gains, so a zero gain cannot be converted. The
  // inner message is wrapped in the outer one.
  EXPECT_EQ(zero.message,
            "Could not derive CCT from gain factors (calcCCT: Chromaticity calculation impossible. "
            "One of the 3 factors is null (0.000000,1.000000,1.500000))");
  // Unlike the gain calculation above, this failure clears the outputs.
  EXPECT_EQ(cct, 0.0);
  EXPECT_EQ(tint, 0.0);
  EXPECT_FALSE(calc.calcGainFactors2(3200, 2, &r, &g, &b).isError);

  ColorCalc noTint;
  noTint.setDataSet(cctDataSet(21));
  ErrorValue greenNotOne = noTint.calcGainFactors2(2000, 2, &r, &g, &b);
  // rfind with position 0 matches only at the start of the text. At 2000 K the green gain of this
  // set is not 1, and that is refused before the missing tint support is noticed.
  EXPECT_EQ(greenNotOne.message.rfind("applyTintToGainFactors: Tint is not implemented for slope == ", 0), 0u);
  EXPECT_NE(greenNotOne.message.find(", as g != 1.0."), std::string::npos);
  noTint.calcGainFactors2(5600, 0, &r, &g, &b);
  // Green must be 1 here, or the next call would stop at the earlier check.
  ASSERT_EQ(g, 1.0);
  EXPECT_EQ(noTint.applyTintToGainFactors(&r, &g, &b, 2, 1).message,
            "applyTintToGainFactors: Color data does not support tint");

  ColorCalc one;
  one.setDataSet(cctDataSet(5));
  r = 2, g = 1.2, b = 1;
  EXPECT_TRUE(one.applyTintToGainFactors(&r, &g, &b, 1, 1).isError);
  // The refused green of 1.2 leaves red as it was.
  EXPECT_EQ(r, 2.0);
}

TEST(ColorCalc, PrimariesAndTheirWhitePoint) {
  ColorCalc calc;
  calc.setDataSet(cctDataSet(22));
  double xy[8];
  ASSERT_FALSE(calc.calcXyzMatrix(xy, 5600).isError);
  // The array holds x, y pairs for three primaries and then the white point, here D65.
  EXPECT_EQ(xy[6], 0.3127);
  EXPECT_EQ(xy[7], 0.329);
  // Set 22 at 5600 K: the wide-gamut primaries through the measured matrix.
  const double m[9] = {2.02414, -1.15368, 0.12954, -0.12929, 1.42129, -0.292, -0.04094, -0.4821, 1.52304};
  // The rows sum to about 0.9505, 1.0 and 1.0891, the XYZ of D65. As the rows of m sum to 1, white
  // stays at D65 after both matrices.
  const double k[9] = {0.638007619, 0.21470386, 0.09774445, 0.291953779, 0.82384104, -0.11579482,
                       0.002798279, -0.06703424, 1.15329371};
  // Only the first column of k times m is needed, which is the XYZ of the red primary.
  double X = k[0] * m[0] + k[1] * m[3] + k[2] * m[6];
  double Y = k[3] * m[0] + k[4] * m[3] + k[5] * m[6];
  double Z = k[6] * m[0] + k[7] * m[3] + k[8] * m[6];
  EXPECT_NEAR(xy[0], X / (X + Y + Z), 1e-12);
  EXPECT_NEAR(xy[1], Y / (X + Y + Z), 1e-12);
  calc.setDataSet(cctDataSet(1));
  ASSERT_FALSE(calc.calcXyzMatrix(xy, 3000).isError);
  EXPECT_EQ(xy[6], 0.3127);
}

TEST(ColorCalc, DumpListsBothTables) {
  ColorCalc calc;
  calc.setDataSet(cctDataSet(22));
  FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  calc.dumpDataSet(out);
  // A stream that was written must be repositioned before it is read.
  std::rewind(out);
  std::string text;
  char line[512];
  int lines = 0;
  while (std::fgets(line, sizeof line, out) != nullptr) {
    text += line;
    ++lines;
  }
  std::fclose(out);
  // One heading and four rows for the gains, then the same for the matrices.
  EXPECT_EQ(lines, 1 + 4 + 1 + 4);
  EXPECT_EQ(text.rfind("CCT,\t\tr,\t\tg,\t\tb,\t\ts\n 3200.0,\t1.000000,\t1.1,\t\t2.010000,\t1.296012\n", 0), 0u);
}
