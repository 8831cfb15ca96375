/*
 * Checks three tone curves against fixed numbers: a logarithmic camera encoding that depends on
 * the exposure index, the ST 2084 curve, and a piecewise linear companding of 16-bit codes to 12
 * bits. For the log curve, encode and decode form the plain pair, while eval and inverse add the
 * clamp at zero and the roll-off towards 1. The tests compare the two pairs to show where they
 * agree and where they must part.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ReferenceData.h"
#include "colorcore/curves/cicNacre.h"
#include "colorcore/curves/cicPQ2L.h"
#include "colorcore/curves/cicQMapper.h"

using namespace CameraImageCore;

namespace {

// Half a unit in the sixth significant digit of the published value.
double sixDigits(double value) {
  // The power of ten of the leading digit. For 0.256598 the floor of the logarithm is -1, so the
  // magnitude is 0.1 and the tolerance 0.5e-6; for 0.0649006 it is 0.5e-7. A value of zero would
  // give a tolerance of zero.
  double magnitude = std::pow(10.0, std::floor(std::log10(std::fabs(value))));
  return 0.5e-5 * magnitude;
}

TEST(NacreParameters, BuiltInSetsAreSinglePrecisionConstants) {
  const NacreParameters& a = nacreParametersA();
  const NacreParameters& b = nacreParametersB();
  EXPECT_EQ(a.nominalSpeed, 400.0);
  // The division has to happen in single precision before widening. 16/4095 in double is
  // 0.0039072039..., whereas the float quotient widens to 0.0039072041..., and EXPECT_EQ tells
  // them apart.
  EXPECT_EQ(a.blackSignal, static_cast<double>(16.0f / 4095.0f));
  EXPECT_EQ(a.graySignal, static_cast<double>(0.01f));
  EXPECT_EQ(a.encodingGain, static_cast<double>(262.5f / 1023.0f));
  EXPECT_EQ(a.encodingOffset, static_cast<double>(400.0f / 1023.0f));
  EXPECT_EQ(a.encodingBlack, static_cast<double>(95.0f / 1023.0f));
  EXPECT_EQ(a.cutPoint, static_cast<double>(1.0f / 9.0f));
  // One float step below 0.013f, so writing the constant as plain 0.013f would fail here.
  EXPECT_EQ(b.graySignal, static_cast<double>(std::nextafter(0.013f, 0.0f)));
  EXPECT_EQ(b.cutPoint, a.cutPoint);

  // Work on a copy, because the built-in sets are handed out as const references.
  NacreParameters p = a;
  p.clear();
  EXPECT_EQ(p.encodingGain, 0.0);
  p.copy(b);
  EXPECT_EQ(p.graySignal, b.graySignal);
}

// The reference values of the encoding for set A.
TEST(Nacre, ReproducesTheReferenceValues) {
  struct Case {
    double exposureIndex, encodingGain, encodingOffset, blackOffset, maxValue;
  } cases[] = {
      {400, 0.256598, 0.383999, 0.0649006, 0.896832},
      {800, 0.247190, 0.385537, 0.0522723, 0.953936},
      {1600, 0.237781, 0.387093, 0.0386253, 1.005419},
  };
  for (const Case& c : cases) {
    Nacre n(nacreParametersA(), c.exposureIndex);
    EXPECT_NEAR(n.encodingGain(), c.encodingGain, sixDigits(c.encodingGain)) << c.exposureIndex;
    EXPECT_NEAR(n.encodingOffset(), c.encodingOffset, sixDigits(c.encodingOffset));
    EXPECT_NEAR(n.blackOffset(), c.blackOffset, sixDigits(c.blackOffset));
    EXPECT_NEAR(n.maxValue(), c.maxValue, sixDigits(c.maxValue));
    // The slope and offset of the linear part are the same for the three indices; the other four
    // values move with the index.
    EXPECT_NEAR(n.linSlope(), 3.908650, sixDigits(3.908650));
    EXPECT_NEAR(n.linOffset(), -1.388537, sixDigits(1.388537));
  }
  // The maximum keeps growing with the index: 1.005419 at 1600 is already above 1, which is what
  // brings in the roll-off tested below.
  Nacre n(nacreParametersA(), 3200);
  EXPECT_NEAR(n.maxValue(), 1.051271, sixDigits(1.051271));
}

TEST(Nacre, GreyIsExactAndBlackLandsJustBelowItsTarget) {
  const NacreParameters& p = nacreParametersA();
  struct Case {
    double exposureIndex, blackBelowTarget;
  } cases[] = {{50, 0.00011}, {400, 0.00007}, {3200, 0.00003}};
  for (const Case& c : cases) {
    Nacre n(p, c.exposureIndex);
    // The expected grey is 400/1023 in single precision, the set's encodingOffset. It must come
    // out the same at each index, while the gap below the black target shrinks as the index rises.
    EXPECT_NEAR(n.eval(p.blackSignal + n.graySignal()), 0.39100685715675354, 1e-15);
    double black = n.eval(p.blackSignal);
    EXPECT_LT(black, p.encodingBlack);
    EXPECT_NEAR(p.encodingBlack - black, c.blackBelowTarget, 1e-5) << c.exposureIndex;
  }
}

TEST(Nacre, RollOffOnlyWhenLinearOneWouldExceedOne) {
  const double black = nacreParametersA().blackSignal;
  Nacre n800(nacreParametersA(), 800);
  // At 800 the encoded maximum is 0.953936, below 1, so there is no roll-off and eval has to equal
  // encode bit for bit, not just closely.
  for (double x = black; x <= 1.0; x += 1.0 / 64) EXPECT_EQ(n800.eval(x), n800.encode(x)) << x;

  Nacre n1600(nacreParametersA(), 1600);
  // At 1600 plain encoding would give 1.005419 for an input of 1; the roll-off bends that to 1,
  // and inverse has to lead back from there.
  EXPECT_NEAR(n1600.eval(1.0), 1.0, 1e-15);
  EXPECT_NEAR(n1600.inverse(1.0), 1.0, 1e-12);
  // Continuous where the roll-off starts, below 1 inside it.
  double start = n1600.decode(0.8);
  // An input a billionth above the start is already inside the roll-off, so a jump at the joint
  // would show as a result away from 0.8.
  EXPECT_NEAR(n1600.eval(start * (1 + 1e-9)), 0.8, 1e-8);
  for (double x : {0.5, 0.7, 0.9, 0.99}) {
    ASSERT_GT(x, start);
    EXPECT_LT(n1600.eval(x), n1600.encode(x)) << x;
    EXPECT_LT(n1600.eval(x), 1.0) << x;
  }
  // Between black and the roll-off, inverse undoes eval.
  for (double x : {black, 0.004, 0.02, 0.1}) {
    ASSERT_LT(x, start);
    EXPECT_NEAR(n1600.inverse(n1600.eval(x)), x, 1e-12);
  }
  // encode and decode know no roll-off and no clamp, so they undo each other for -0.5 and for
  // 0.95, which is above the 0.8 where eval starts to bend.
  for (double y : {-0.5, 0.1, 0.45, 0.95}) EXPECT_NEAR(n1600.encode(n1600.decode(y)), y, 1e-12);
}

TEST(Nacre, FarBelowBlackClampsToZeroWhileEncodeGoesNegative) {
  Nacre n(nacreParametersA(), 400);
  EXPECT_LT(n.encode(-1.0), 0.0);
  EXPECT_EQ(n.eval(-1.0), 0.0);
  EXPECT_EQ(n.inverse(-0.2), 0.0);
  // encodeFromBlack takes a signal measured from black, so grey goes in without blackSignal added,
  // unlike the eval call in the grey test.
  EXPECT_NEAR(n.encodeFromBlack(n.graySignal()), n.parameters().encodingOffset, 1e-15);
}

TEST(Nacre, ExposureIndexChanges) {
  Nacre n(nacreParametersA(), 0);
  EXPECT_EQ(n.exposureGain(), 1.0);
  // A refused index leaves the gain as it was. False also means "nothing changed", as the second
  // call with 800 shows, so it cannot be read as an error alone.
  EXPECT_FALSE(n.setExposureIndex(0.5));
  EXPECT_FALSE(n.setExposureIndex(std::nan("")));
  EXPECT_FALSE(n.setExposureIndex(INFINITY));
  EXPECT_EQ(n.exposureGain(), 1.0);
  EXPECT_TRUE(n.setExposureIndex(800));
  EXPECT_FALSE(n.setExposureIndex(800));
  EXPECT_EQ(n.exposureGain(), 2.0);
  // An index below 1 at construction falls back to the nominal speed.
  EXPECT_EQ(Nacre(nacreParametersA(), 0.25).exposureGain(), 1.0);

  double twiceGrey = n.encodedTwiceGray();
  EXPECT_NEAR(twiceGrey, n.encodingGain() * std::log10(2 + n.blackOffset()) + n.encodingOffset(),
              1e-12);

  double maxValue = n.setGraySignal(0.02);
  EXPECT_EQ(maxValue, n.maxValue());
  // setGraySignal takes the value at nominal speed, and graySignal returns it divided by the
  // exposure gain: 0.02 / 2 = 0.01.
  EXPECT_EQ(n.graySignal(), 0.01);
  EXPECT_LT(maxValue, Nacre(nacreParametersA(), 800).maxValue());
}

TEST(Nacre, DumpNamesEveryValue) {
  Nacre n(nacreParametersA(), 400);
  std::string text = n.toString(";");
  // rfind with position 0 can match only at the start, so this checks the prefix.
  EXPECT_EQ(text.rfind("Param.nominalSpeed:400;Param.blackSignal:0.00390720413997769", 0), 0u)
      << text;
  for (const char* label : {"Param.encodingGain:", "Param.encodingOffset:", "Param.encodingBlack:",
                            "Param.cutPoint:", ";ExposureGain:1;", "GraySignal:", "EncodingGain:",
                            "EncodingOffset:", "BlackOffset:", "LinSlope:", "LinOffset:",
                            ";MaxValue:"}) {
    EXPECT_NE(text.find(label), std::string::npos) << label;
  }
  EXPECT_EQ(text.find("graySignal"), std::string::npos);
  ASSERT_FALSE(text.empty());
  // The terminating zero is counted in the string's size, so code that appends to the dump has to
  // expect it. The assertion before keeps back() off an empty string.
  EXPECT_EQ(text.back(), '\0');
}

// Against ST 2084 computed by data/make_reference.py; both use the libm pow,
// so they agree to a few ulps.
TEST(PQ2L, MatchesTheStandardBothWays) {
  PQ2L pq;
  auto rows = readReferenceRows("pq.txt");
  // Without this floor an empty table would let the loop pass without a single comparison.
  ASSERT_GE(rows.size(), 10u);
  for (const auto& row : rows) {
    double x = std::stod(row[0]);
    double eotf = std::stod(row[1]);
    double inverse = std::stod(row[2]);
    EXPECT_NEAR(pq.eval(x), eotf, 1e-14 + 1e-13 * eotf) << x;
    EXPECT_NEAR(pq.inverse(x), inverse, 1e-14) << x;
    if (x > 0) {
      // Negative inputs mirror positive ones, and the match is exact.
      EXPECT_EQ(pq.eval(-x), -pq.eval(x));
      EXPECT_EQ(pq.inverse(-x), -pq.inverse(x));
    }
  }
  EXPECT_EQ(pq.eval(0.0), 0.0);
  EXPECT_NEAR(pq.eval(1.0), 1.0, 1e-15);
  EXPECT_NEAR(pq.inverse(pq.eval(0.5)), 0.5, 1e-14);
}

TEST(QMapper, SegmentEndsAndRoundTrip) {
  QMapper q;
  EXPECT_EQ(q.eval(1024.0 / 65535), 1024.0 / 4095);
  EXPECT_EQ(q.eval(2048.0 / 65535), 1536.0 / 4095);
  EXPECT_EQ(q.eval(32768.0 / 65535), 3584.0 / 4095);
  // Not 2048: above it four 16-bit codes share one 12-bit code, and inverse answers with 2049,
  // inside the group 2048 to 2051 that eval sends to 1536.
  EXPECT_EQ(q.inverse(1536.0 / 4095), 2049.0 / 65535);
  EXPECT_EQ(q.inverse(0.0), 0.0);
  EXPECT_EQ(q.eval(1.0), 1.0);
  // Values outside 0 to 1 pass through unchanged in both directions.
  EXPECT_EQ(q.eval(-0.25), -0.25);
  EXPECT_EQ(q.inverse(4096.0 / 4095), 4096.0 / 4095);
  EXPECT_NEAR(q.eval(3000.0 / 65535), (1536 + 952 / 4.0) / 4095, 1e-15);

  // Every 12-bit code maps back into the 16-bit codes it stands for.
  for (int code = 0; code < 4096; ++code) {
    double back = q.inverse(code / 4095.0);
    // The small addend keeps a product such as 1535.9999999999 from being floored to the code
    // below.
    int again = static_cast<int>(std::floor(q.eval(back) * 4095 + 1e-9));
    ASSERT_EQ(again, code) << "12-bit code " << code;
  }
  // The companding is monotonic over all 16-bit codes.
  double previous = -1;
  for (int code = 0; code < 65535; ++code) {
    double v = q.eval(code / 65535.0);
    ASSERT_GT(v, previous) << code;
    previous = v;
  }
}

}  // namespace
