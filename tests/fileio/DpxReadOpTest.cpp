/*
 * Exercises DPX reading support: loader option strings, image type names, lines written in
 * different orientations, built-in lookup tables, and YUV settings, weights and sample order. Most
 * inputs run through tables of cases, with a fresh object for each case so that no result depends
 * on the one before. Rejected strings are checked together with the values they leave behind. The
 * environment variable belongs to the whole process, so the test that sets it also removes it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "base/ErrorValue.h"
#include "fileio/DefaultDpxLuts.h"
#include "fileio/DpxImg.h"
#include "fileio/ImageTypeName.h"
#include "fileio/ImgReadOpDpx.h"
#include "fileio/OrientedLineTarget.h"
#include "fileio/YuvCoefficients.h"
#include "fileio/YuvConversionSettings.h"
#include "support/LogCapture.h"

using Kova::Trelo::ImgReadOpDpx;

TEST(DpxReadOp, LoaderOptions) {
  // An empty error means the string is accepted. Text outside DPX(...) is skipped. Order counts:
  // overlay:1,element:1 ends with element 1, but element:1,overlay:1 ends with element 0. A
  // rejected string leaves the defaults, even when its first entry is acceptable alone.
  struct Case {
    const char* options;
    int element, overlay, channels, mask;
    bool reswap;
    const char* error;
  } cases[] = {
      {"DPX(element:1)", 1, -1, 0, 0, false, ""},
      {"TIFF(x)DPX(rgb)", 0, -1, 1, 0, false, ""},
      {"JPEG(q:9)", 0, -1, 0, 0, false, ""},
      {"DPX(default)", 0, -1, 0, 0, false, ""},
      {"DPX()", 0, -1, 0, 0, false, ""},
      {"DPX(overlay:1,element:1)", 1, 1, 0, 0, false, ""},
      {"DPX(element:1,overlay:1)", 0, 1, 0, 0, false, ""},
      {"DPX(Mask2,,reswapImageData)", 0, -1, 1, 1, true, ""},
      {"DPX(AAA)", 0, -1, 2, 0, false, ""},
      {"DPX(element:1", 0, -1, 0, 0, false, "invalid DPX loader options DPX(element:1"},
      {"DPX(element:1,bogus)", 0, -1, 0, 0, false, "invalid DPX loader option 'element:1,bogus'"},
      {"DPX(Element:1)", 0, -1, 0, 0, false, "invalid DPX loader option 'Element:1'"},
  };
  for (const Case& c : cases) {
    ImgReadOpDpx reader("x.dpx");
    const ErrorValue result = reader.setLoaderOptions(std::string(c.options));
    EXPECT_EQ(result.message, c.error) << c.options;
    EXPECT_EQ(reader.element(), c.element) << c.options;
    EXPECT_EQ(reader.overlayElement(), c.overlay) << c.options;
    EXPECT_EQ(reader.channelMode(), c.channels) << c.options;
    EXPECT_EQ(reader.maskMode(), c.mask) << c.options;
    EXPECT_EQ(reader.reswapImageData(), c.reswap) << c.options;
  }
  ImgReadOpDpx reader("x.dpx");
  std::string filtered = "old";
  EXPECT_EQ(reader.filterLoaderOptions(filtered, "TIFF(x)DPX(rgb)"), 0);
  EXPECT_EQ(filtered, "rgb");
}

TEST(DpxReadOp, ImageRecordAndTypeNames) {
  const Kova::Trelo::DpxImg image;
  EXPECT_EQ(image.m_type, 4);
  EXPECT_EQ(image.dc(), 0);
  EXPECT_STREQ(image.m_version, "");
  EXPECT_STREQ(Kova::Trelo::imageTypeName(4), "DPX");
  EXPECT_STREQ(Kova::Trelo::imageTypeName(13), "YUV");
  EXPECT_STREQ(Kova::Trelo::imageTypeName(14), "YUV");
  EXPECT_STREQ(Kova::Trelo::imageTypeName(20), "OPENEXR");
  // Ids without a name give nullptr, both in gaps such as 9 and outside the range such as -1, so
  // callers must test the result.
  for (int id : {-1, 0, 9, 16, 17, 19, 21}) EXPECT_EQ(Kova::Trelo::imageTypeName(id), nullptr) << id;
}

TEST(DpxReadOp, OrientedLines) {
  int32_t values[6];
  const int32_t line[3] = {7, 8, 9};
  struct Case {
    int orientation;
    std::vector<int32_t> result;
  } cases[] = {{0, {7, 8, 9, 0, 0, 0}}, {1, {0, 0, 0, 7, 8, 9}}, {2, {9, 8, 7, 0, 0, 0}}, {3, {0, 0, 0, 9, 8, 7}},
               {4, {7, 0, 0, 8, 0, 0}}, {5, {0, 0, 7, 0, 0, 8}}, {6, {8, 0, 0, 7, 0, 0}}, {7, {0, 0, 8, 0, 0, 7}}};
  for (const Case& c : cases) {
    std::fill(values, values + 6, 0);
    Kova::Trelo::OrientedLineTarget target{values, c.orientation, 3, 2, true};
    target.writeLine(line, 0);
    EXPECT_EQ(std::vector<int32_t>(values, values + 6), c.result) << c.orientation;
  }
  TestSupport::LogCapture log;
  std::fill(values, values + 6, 0);
  Kova::Trelo::OrientedLineTarget unknown{values, 8, 3, 2, true};
  unknown.writeLine(line, 0);
  EXPECT_TRUE(log.contains("Unknown orientation 8."));
  Kova::Trelo::OrientedLineTarget invalid{values, 0, 3, 2, false};
  invalid.writeLine(line, 0);
  // Covers both writes above, since values was zeroed before the first: neither orientation 8 nor
  // a target built with false stores a sample.
  EXPECT_EQ(std::vector<int32_t>(values, values + 6), std::vector<int32_t>(6, 0));
}

TEST(DpxReadOp, BuiltInLuts) {
  const auto& luts = Kova::Trelo::DefaultDpxLuts::instance();
  // The first argument picks the mapping: 0 stretches to 16 bits (512 * 65535 / 1023 is about
  // 32799.5, giving 32800), 1 shifts (255 * 256 = 65280), and 2 keeps the code unchanged.
  EXPECT_EQ(luts.lut(0, 10)->getValue(0, 512), 32800u);
  EXPECT_EQ(luts.lut(0, 10)->getValue(2, 1023), 65535u);
  EXPECT_EQ(luts.lut(0, 16)->getValue(1, 12345), 12345u);
  EXPECT_EQ(luts.lut(1, 8)->getValue(0, 255), 65280u);
  EXPECT_EQ(luts.lut(2, 8)->getValue(0, 255), 255u);
  EXPECT_EQ(luts.lut(0, 1)->getDepth(), 2u);
  EXPECT_EQ(luts.lut(3, 8), nullptr);
  EXPECT_EQ(luts.lut(0, 17), nullptr);
}

// Readers on several threads may ask for a LUT nobody asked for before at
// the same moment: each gets the one table, whole.
TEST(DpxReadOp, BuiltInLutsAskedForFromManyThreadsAtOnce) {
  // A separate object, because an earlier lookup on the shared instance could already have built
  // the table.
  const Kova::Trelo::DefaultDpxLuts luts;
  constexpr int kThreads = 8;
  std::vector<const KL3ChanLut<unsigned int>*> seen(kThreads);
  std::vector<std::thread> threads;
  // Each thread writes its own slot of a vector sized beforehand, so no lock is needed; t is
  // copied because the loop keeps changing it.
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([&luts, &seen, t] { seen[t] = luts.lut(1, 12); });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]) << t;
  ASSERT_NE(seen[0], nullptr);
  EXPECT_EQ(seen[0]->getDepth(), 4096u);
  for (unsigned channel = 0; channel < 3; ++channel) EXPECT_EQ(seen[0]->getValue(channel, 4095), 65520u);
  EXPECT_EQ(luts.lut(1, 12), seen[0]);
}

TEST(YuvConversionSettings, ParsesTheVariable) {
  // Entries are split at commas, semicolons or spaces, and case is ignored. An empty string
  // selects algorithm 4 and range 2. The failing strings leave both at 0; old fails alone because
  // it needs videosafe named with it.
  struct Case {
    const char* value;
    int algorithm, range;
    const char* messages;
  } cases[] = {
      {"reference,videosafe", 3, 1, ""},
      {"Old;VideoSafe", 1, 1, ""},
      {"", 4, 2, ""},
      {"  tamro422i  fullrange ", 9, 2, ""},
      {"old", 0, 0, "old algorithm can only work with videosafe range "},
      {"reffast reference", 0, 0, "YUV conversion algorithm specified more than once"},
      {"xyz", 0, 0, "invalid value xyz invalid entries in xyz "},
  };
  for (const Case& c : cases) {
    Kova::Trelo::YuvConversionSettings settings;
    settings.parse(c.value);
    EXPECT_EQ(settings.algorithm, c.algorithm) << c.value;
    EXPECT_EQ(settings.range, c.range) << c.value;
    EXPECT_EQ(settings.messages, c.messages) << c.value;
    EXPECT_EQ(settings.isValid(), c.algorithm != 0) << c.value;
  }
  unsetenv("KL_YUV_CONVERSION");
  // An unset variable gives invalid settings, unlike an empty string passed to parse, which gives
  // the defaults.
  EXPECT_FALSE(Kova::Trelo::YuvConversionSettings(true).isValid());
  setenv("KL_YUV_CONVERSION", "vaskel videosafe", 1);
  EXPECT_EQ(Kova::Trelo::YuvConversionSettings(true).algorithm, 5);
  unsetenv("KL_YUV_CONVERSION");
}

TEST(YuvConversionSettings, CoefficientsAndSampleOrder) {
  Kova::Trelo::YuvCoefficients k;
  k.setRec709();
  EXPECT_NEAR(k.cbScale * 2 * (1 - k.kb), 1.0, 1e-12);
  EXPECT_NEAR(k.crScale * 2 * (1 - k.kr), 1.0, 1e-12);
  EXPECT_LT(k.maxRoundTripError(5), 1e-9);
  Kova::Trelo::YuvCoefficients computed;
  computed.setFromWeights(0.2125, 0.7154, 0.0721);
  Kova::Trelo::YuvCoefficients smpte;
  smpte.setSmpte240M();
  EXPECT_NEAR(computed.cbScale, smpte.cbScale, 1e-12);
  smpte.clear();
  EXPECT_EQ(smpte.kr + smpte.kg + smpte.kb, 0.0);
  EXPECT_NE(smpte.crScale, 0.0);
  EXPECT_EQ(k.maxRoundTripError(0), 0.0);

  const unsigned short in422[4] = {1, 2, 3, 4};
  unsigned short out444[6] = {};
  Kova::Trelo::yuv422To444(in422, out444, 2);
  // The 4:2:2 input is ordered Cb Y Cr Y and the output Y Cb Cr, so both pixels repeat the shared
  // chroma 1 and 3.
  EXPECT_EQ(std::vector<unsigned short>(out444, out444 + 6), (std::vector<unsigned short>{2, 1, 3, 4, 1, 3}));
  const unsigned short in444[6] = {10, 11, 12, 20, 21, 22};
  unsigned short out422[4] = {9, 9, 9, 9};
  Kova::Trelo::yuv444To422(in444, out422, 3);
  EXPECT_EQ(out422[0], 9);
  Kova::Trelo::yuv444To422(in444, out422, 2);
  // Chroma is not averaged: Cb 11 comes from the first pixel and Cr 22 from the second.
  EXPECT_EQ(std::vector<unsigned short>(out422, out422 + 4), (std::vector<unsigned short>{11, 10, 22, 20}));
}
