/*
 * Exercises decodeRawHeader by handing it raw header bytes and checking what ends up in a fresh
 * KovaMetadataContainer. The parameterised test decodes two stored headers and compares them with
 * expected members kept under the same name. The remaining tests take minimalHeader(), overwrite a
 * few words at fixed byte offsets, decode, and check members together with isError, code and
 * message. The selector, the third argument of decodeRawHeader, decides the primaries, so each
 * expected result holds for the selector passed with it.
 */
#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>
#include <cmath>
#include <cstring>
#include <functional>

#include "ContainerExpectations.h"
#include "colorcore/whitebalance/cicCCTDataSetCatalogue.h"
#include "colorcore/whitebalance/cicColorCalc.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/xmp/KmcRawHeaderDecoder.h"
#include "metadata/xmp/KovaMetadataContainer.h"

using KovaRawMeta::KovaFileHeaderV3;
namespace Kmc {

namespace {

// The name serves twice: as the key for both the header and its expected members, and as the
// suffix of the generated test name. It therefore has to be unique and limited to characters
// GoogleTest accepts in names.
struct FixtureCase {
  const char* name;
  int32_t colorSpace;
};

class DecodedFixture : public testing::TestWithParam<FixtureCase> {};

// Clears the whole field before copying, so nothing from the earlier content is left behind a
// shorter text. "ZEISS CP.3" in a 32-byte field gives 10 characters and 22 zero bytes. The copy
// takes no terminator and does not compare lengths, so the caller must pass a text of at most
// width bytes.
void putText(KovaFileHeaderV3& h, int offset, int width, const char* text) {
  std::memset(h.bytes + offset, 0, size_t(width));
  std::memcpy(h.bytes + offset, text, std::strlen(text));
}

}  // namespace

TEST_P(DecodedFixture, MembersAreWhatPythonComputed) {
  const KovaFileHeaderV3 header = ContainerHeaders::get().header(GetParam().name);
  KovaMetadataContainer c;
  const Kmc::ErrorValue result = decodeRawHeader(c, header, GetParam().colorSpace);
  EXPECT_FALSE(result.isError) << result.message;
  // The code alone does not prove success: non-fatal problems also come back with code 0 and
  // differ by isError and the message, so all three are checked.
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.message, "");
  expectMembers(c, ContainerHeaders::get().expected(GetParam().name));
}

// "full" is decoded with selector 5 and "derived" with selector 0. The expected members depend on
// that pairing, so a selector cannot be changed here without new expected data.
INSTANTIATE_TEST_SUITE_P(Headers, DecodedFixture, testing::Values(FixtureCase{"full", 5}, FixtureCase{"derived", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Selectors 5 and 8 lead to the same primaries, and of the four accepted selectors listed here 3
// is the one that also sets the ACES container flag.
TEST(DecodeRawHeader, ColorSpaceSelectorsChooseThePrimariesAndTheAdoptedNeutral) {
  const struct {
    int32_t selector;
    Chromaticities primaries;
    bool aces;
  } cases[] = {{0, Chromaticities::makeRec709Preset(), false},
               {3, Chromaticities::makeAcesAp0(), true},
               {5, Chromaticities::makeKWG(), false},
               {8, Chromaticities::makeKWG(), false}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.selector);
    KovaMetadataContainer c;
    EXPECT_FALSE(decodeRawHeader(c, minimalHeader(), test.selector).isError);
    // A failed ASSERT leaves the whole test, not just this round of the loop, so the selectors
    // after it would not be tried.
    ASSERT_TRUE(c.chromaticities.set);
    EXPECT_TRUE(c.chromaticities.value == test.primaries);
    ASSERT_TRUE(c.AdoptedNeutral.set);
    // Exact float equality is intended: the adopted neutral has to be the very white point of the
    // chosen primaries, not a recomputed value.
    EXPECT_EQ(c.AdoptedNeutral.value.x, test.primaries.white.x);
    EXPECT_EQ(c.AdoptedNeutral.value.y, test.primaries.white.y);
    EXPECT_EQ(c.acesImageContainerFlag.set, test.aces);
  }
  // One unknown selector lies between accepted ones and one is negative. The message prints the
  // number with its sign, so -7 must appear as `-7'.
  for (int32_t selector : {1, -7}) {
    KovaMetadataContainer c;
    const Kmc::ErrorValue result = decodeRawHeader(c, minimalHeader(), selector);
    EXPECT_TRUE(result.isError);
    EXPECT_EQ(result.code, 100);
    EXPECT_EQ(result.message,
              "Unknown colorspace value in KOVARAW header; enumeration value is `" + std::to_string(selector) + "'");
    EXPECT_TRUE(c == KovaMetadataContainer()) << "nothing is set before the selector is checked";
  }
}

// Selector 9: the white-balance data set follows the camera type and the ND
// filter; with no set the calculator's error is the result and the primaries
// are zero but present.
TEST(DecodeRawHeader, WhiteBalancePrimariesUseTheCamerasDataSet) {
  // Across types 4 and 5, ND values 0, 2, 3 and 4 find a set while 1 and 5 find none; across types
  // 8 and 9, 0, 2, 3 and 5 find one while 1 and 4 do not. Type 3 still gets set 7 with ND 9, and
  // type 0xFFFFFFFF with ND 0 gets the same set 18 as type 2.
  const struct {
    uint32_t cameraType;
    uint16_t ndFilter;
    int dataSet;  // catalogue number, -1 for none
  } cases[] = {{2, 1, 17}, {2, 0, 18}, {3, 9, 7},  {4, 0, 7},  {5, 2, 8},  {4, 3, 9},  {5, 4, 10},  {4, 1, -1},
               {5, 5, -1}, {8, 0, 1},  {9, 2, 26}, {8, 3, 25}, {9, 5, 29}, {8, 4, -1}, {8, 1, -1}, {0xFFFFFFFF, 0, 18}};
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << "type " << test.cameraType << " ND " << test.ndFilter);
    KovaFileHeaderV3 h = minimalHeader();
    h.setU32(356, test.cameraType);
    h.setU16(904, test.ndFilter);
    // This must be the same 4300 that calcXyzMatrix receives below, otherwise the expected
    // primaries belong to another input.
    h.setU32(92, 4300);
    KovaMetadataContainer c;
    const Kmc::ErrorValue result = decodeRawHeader(c, h, 9);
    // Starts as eight zeros, which is already the expected result when no data set is found, so
    // the error branch below has nothing to fill in.
    double want[8] = {};
    if (test.dataSet > 0) {
      // The expected numbers come from the calculator itself. The test therefore proves that the
      // decoder picks the right set and stores its result, not that the calculator's arithmetic is
      // right.
      ColorCalc calc;
      calc.setDataSet(cctDataSet(test.dataSet));
      ASSERT_FALSE(calc.calcXyzMatrix(want, 4300).isError);
      EXPECT_FALSE(result.isError) << result.message;
    } else {
      EXPECT_TRUE(result.isError);
      EXPECT_EQ(result.message, "calcMatrix: No data set");
    }
    // Checked after both branches, because the primaries must be marked as set even when the
    // calculator reported an error.
    ASSERT_TRUE(c.chromaticities.set);
    const Chromaticities& got = c.chromaticities.value;
    // The order follows the calculator's output: x and y for red, green, blue and then white. That
    // puts the white point in want[6] and want[7].
    const float values[8] = {got.red.x, got.red.y, got.green.x, got.green.y,
                             got.blue.x, got.blue.y, got.white.x, got.white.y};
    // The calculator delivers doubles and the container holds floats, so the expected value is
    // narrowed first; after that the two must match exactly.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(values[i], float(want[i])) << i;
    ASSERT_TRUE(c.AdoptedNeutral.set);
    EXPECT_EQ(c.AdoptedNeutral.value.x, float(want[6]));
  }
}

namespace {

// One row of the table: header changes a minimal header, check looks at the decoded container, and
// code with message describes the expected ErrorValue.
struct EdgeCase {
  const char* what;
  std::function<void(KovaFileHeaderV3&)> header;
  std::function<void(const KovaMetadataContainer&)> check;
  // Three outcomes are told apart: -1 means isError is false, 0 means a problem is reported but
  // has no code of its own, and a positive number is the code of an error.
  int code = 0;  // -1: success expected
  const char* message = "";
};

}  // namespace

// Each row changes a few words of a minimal header and decodes with selector 0, so a difference in
// the result comes from those words.
TEST(DecodeRawHeader, EdgeCases) {
  // Stands in for the check in rows where the error code and message are all that matters.
  const auto none = [](const KovaMetadataContainer&) {};
  // Rate words count thousandths, but a value close to an NTSC rate becomes the exact fraction:
  // 23978 gives 24000/1001, while 23979 stays 23979/1000. Messages print the offending word as an
  // unsigned decimal, so 0x12345678 is expected as 305419896 and 0xFFFFFFFF as 4294967295.
  const EdgeCase cases[] = {
      {"iris 2000", [](auto& h) { h.setU32(900, 2000); },
       [](const auto& c) {
         // The word counts thousandths: 2000 / 1000 = 2.0. The aperture has no word of its own in
         // this row and is expected as the square root, about 1.414. An iris word of 0 leaves both
         // members unset, as the next row shows.
         EXPECT_EQ(c.LensLinearIris.value, 2.0f);
         EXPECT_FLOAT_EQ(c.aperture.value, std::sqrt(2.0f));
       },
       -1},
      {"iris 0", [](auto& h) { h.setU32(900, 0); },
       [](const auto& c) { EXPECT_FALSE(c.LensLinearIris.set || c.aperture.set); }, -1},
      {"rate 23978 still NTSC", [](auto& h) { h.setU32(416, 23978); },
       [](const auto& c) { EXPECT_TRUE(c.videoCaptureRate.value == Rational(24000, 1001)); }, -1},
      {"rate 23979 as it is", [](auto& h) { h.setU32(416, 23979); },
       [](const auto& c) { EXPECT_TRUE(c.videoCaptureRate.value == Rational(23979, 1000)); }, -1},
      {"rate 89910 is 90000/1001", [](auto& h) { h.setU32(420, 89910); },
       [](const auto& c) { EXPECT_TRUE(c.videoFrameRate.value == Rational(90000, 1001)); }, -1},
      {"rate 88910 is 88.91", [](auto& h) { h.setU32(420, 88910); },
       [](const auto& c) { EXPECT_TRUE(c.videoFrameRate.value == Rational(88910, 1000)); }, -1},
      {"focus distance 0", [](auto& h) { h.setU32(884, 1), h.setU32(888, 0); },
       [](const auto& c) { EXPECT_FALSE(c.UnitPref.set || c.SubjectDistance.set); }, -1},
      {"unset focus distance is infinite", [](auto& h) { h.setU32(884, 1); },
       [](const auto& c) {
         // This row writes the unit but not the distance at 888. What minimalHeader() holds there
         // must decode as infinity, whereas an explicit 0 leaves both unit and distance unset.
         EXPECT_EQ(c.UnitPref.value, "Metric");
         EXPECT_TRUE(std::isinf(c.SubjectDistance.value));
       },
       -1},
      {"imperial focus", [](auto& h) { h.setU32(884, 0), h.setU32(888, 100000); },
       [](const auto& c) {
         // With the imperial unit the word counts thousandths of an inch: 100000 is 100 inches,
         // and 100 * 0.0254 = 2.54 metres. The container holds metres whichever unit is preferred.
         EXPECT_EQ(c.UnitPref.value, "Imperial");
         EXPECT_FLOAT_EQ(c.SubjectDistance.value, 2.54f);
       },
       -1},
      {"width 0 is an empty box", [](auto& h) { h.setU32(20, 0), h.setU32(24, 1); },
       [](const auto& c) {
         // The window's corners are inclusive, so max is size minus one: width 0 gives -1 and
         // height 1 gives 0.
         EXPECT_EQ(c.dataWindow.value.max.x, -1.0f);
         EXPECT_EQ(c.dataWindow.value.max.y, 0.0f);
       },
       -1},
      {"time zone west", [](auto& h) { h.setU32(388, 0x08000330), h.setU32(392, 0); },
       [](const auto& c) {
         // The low hexadecimal digits are read as decimal hours and minutes: 0330 is 3 h 30 min,
         // or 12600 seconds. The 0x08000000 bit makes the offset negative.
         EXPECT_EQ(c.utcOffset.value, -12600.0f);
         EXPECT_EQ(c.Dst.value, 0.0f);
       },
       -1},
      {"GPS hemisphere 2 sets nothing", [](auto& h) { h.setU32(1084, 2), h.setU32(1088, 5), h.setU32(1092, 0), h.setU32(1096, 5); },
       [](const auto& c) {
         // A hemisphere word of 2 drops the latitude without raising an error. The longitude
         // beside it is still decoded: 5 units of 1e-7 degrees, negative because its hemisphere
         // word is 0.
         EXPECT_FALSE(c.latitude.set);
         EXPECT_FLOAT_EQ(c.longitude.value, -5e-7f);
       },
       -1},
      {"UUID starting with a zero byte", [](auto& h) { std::memset(h.bytes + 720, 0, 16); },
       [](const auto& c) { EXPECT_EQ(c.KovaUuid.value, "00000000-0000-0000-0000-000000000000"); }, -1},
      {"lens without maker", [](auto& h) { putText(h, 920, 32, "Cinema Lens 35"); },
       [](const auto& c) {
         // Without a recognised maker at the front, the whole text goes to the model. A maker's
         // name on its own is also kept as the model, as the one-word row shows.
         EXPECT_EQ(c.LensModel.value, "Cinema Lens 35");
         EXPECT_FALSE(c.LensMake.set);
       },
       -1},
      {"lens maker in capitals", [](auto& h) { putText(h, 920, 32, "ZEISS CP.3"); },
       [](const auto& c) { EXPECT_EQ(c.LensMake.value + "|" + c.LensModel.value, "ZEISS|CP.3"); }, -1},
      {"one-word lens", [](auto& h) { putText(h, 920, 32, "Zeiss"); },
       [](const auto& c) { EXPECT_EQ(c.LensModel.value, "Zeiss"); EXPECT_FALSE(c.LensMake.set); }, -1},
      {"outboard recorder", [](auto& h) { putText(h, 676, 32, "Codex Digital;1234;5.X.0"); },
       [](const auto& c) { EXPECT_EQ(c.recorderModel.value, "Outboard"); }, -1},
      {"other recorder", [](auto& h) { putText(h, 676, 32, "Another;1;2.3.4"); },
       [](const auto& c) { EXPECT_FALSE(c.recorderMake.set || c.recorderSerialNumber.set); }, -1},
      {"look None", [](auto& h) { putText(h, 204, 32, "None"), h.setU32(236, 77); },
       [](const auto& c) {
         // The name "None" settles the outcome before the mode word counts: 77 would not be a
         // known mode, yet decoding succeeds.
         EXPECT_EQ(c.LookLutMode.value + "|" + c.LookCdlMode.value + "|" + c.LookLiveGrading.value,
                   "No Look LUT|No Look|Unchanged");
         EXPECT_FALSE(c.LookFileName.set);
       },
       -1},
      {"live grading word without flags", [](auto& h) { putText(h, 204, 32, "L"), h.setU32(236, 0), h.setU32(248, 8); },
       [](const auto& c) {
         // A non-zero word without any of the named flags reads as plain "Changed", with no flag
         // names in front.
         EXPECT_EQ(c.LookLiveGrading.value, "Changed");
         EXPECT_EQ(c.LookCdlMode.value, "Vesta Look Video");
       },
       -1},
      {"Bayer 0x7C303136", [](auto& h) { h.setU32(316, 0x7C303136); },
       [](const auto& c) { EXPECT_EQ(c.BayerColorOrder.value, "GRBG"); }, -1},
      {"frame line of type 3",
       [](auto& h) {
         // The name and the six 16-bit values at 2228 to 2238 are filled in, so the type word 3 is
         // what keeps the line from being decoded.
         h.setU32(2192, 3);
         putText(h, 2196, 32, "X");
         for (int i = 0; i < 6; ++i) h.setU16(2228 + 2 * i, 10);
       },
       [](const auto& c) { EXPECT_FALSE(c.frameLineFile1.lines[0].name.set || c.frameLineFile1.lines[0].number.set); },
       -1},
      {"Olvaro by product takes the mirror shutter",
       [](auto& h) { h.setU16(780, 4), h.setU16(782, 8), h.setU32(708, 1); },
       [](const auto& c) { EXPECT_TRUE(c.MirrorShutterOn.value); }, -1},
      {"Olvaro model in other letter case, ND 1",
       [](auto& h) { putText(h, 760, 20, "Vesta Olvaro QJ"), h.setU32(880, 200), h.setU16(904, 1), h.setU16(906, 1400); },
       [](const auto& c) {
         // The camera model is matched without regard to letter case; otherwise this text would be
         // treated like the unknown camera below, which gets no filter type.
         EXPECT_EQ(c.NdFilterType.value, "ND 1.4 Rev A");
         EXPECT_FLOAT_EQ(c.NdFilterDensity.value, 1.4f);
       },
       -1},
      {"unknown camera keeps only the density",
       [](auto& h) { putText(h, 760, 20, "Other"), h.setU32(880, 200), h.setU16(904, 9), h.setU16(906, 600); },
       [](const auto& c) {
         // ND value 9 raises no error here, because the filter tables belong to known cameras. The
         // density does not depend on them: 600 / 1000 = 0.6.
         EXPECT_FALSE(c.NdFilterType.set);
         EXPECT_FLOAT_EQ(c.NdFilterDensity.value, 0.6f);
       },
       -1},
      {"noise reduction without version", [](auto& h) { h.setU32(2520, 1); },
       [](const auto& c) { EXPECT_FALSE(c.NoiseReductionMode.set); }, 0,
       "Can't determine which version of KOVA Noise Reduction (KNR) algorithm is in use because version number is "
       "uninitialized"},
      {"the later non-fatal problem wins", [](auto& h) { h.setU32(200, 2), h.setU32(1124, 7); },
       [](const auto& c) {
         // Both words are invalid, but the result carries one message, and the problem found later
         // replaces the earlier one. Each bad member stays unset while lineOrder is still filled
         // in.
         EXPECT_FALSE(c.ImageOrient.set || c.MasterSlave.set);
         EXPECT_TRUE(c.lineOrder.set);
       },
       0, "Unknown Master/Slave setup configuration in KOVARAW header; enumeration value is `7'"},
      {"unknown eye", [](auto& h) { h.setU32(1128, 4); }, none, 0,
       "Unknown channel setup configuration in KOVARAW header; enumeration value is `4'"},
      {"unknown noise reduction application", [](auto& h) { h.setU32(2528, 2); }, none, 0,
       "Unknown value in noise reduction application field in KOVARAW header; field value is `2'"},
      {"unset target colour space", [](auto& h) { h.setU32(188, 0xFFFFFFFF); },
       [](const auto& c) { EXPECT_FALSE(c.ColorGamma.set || c.ImageOrient.set); }, 500,
       "Unknown target colorspace value in KOVARAW header; enumeration value is `4294967295'"},
      {"look LUT mode 3", [](auto& h) { putText(h, 204, 32, "Look"), h.setU32(236, 3); },
       [](const auto& c) {
         // A coded error ends decoding but does not roll back: the file name set before the mode
         // check stays, and HardwareVersion is not reached.
         EXPECT_EQ(c.LookFileName.value, "Look");
         EXPECT_FALSE(c.LookLutMode.set || c.HardwareVersion.set);
       },
       700, "Unknown Look LUT type in KOVARAW header; enumeration value is `3'"},
      {"CDL mode 5", [](auto& h) { putText(h, 204, 32, "Look"), h.setU32(236, 1), h.setU32(304, 5); }, none, 800,
       "Unknown CDL application mode in KOVARAW header; enumeration value is `5'"},
      {"Bayer word unknown", [](auto& h) { h.setU32(316, 0x12345678); }, none, 1400,
       "Unknown Bayer color order in KOVARAW header; enumeration value is `305419896'"},
      {"Olvaro ND 2", [](auto& h) { putText(h, 760, 20, "VESTA Olvaro"), h.setU32(880, 200), h.setU16(904, 2), h.setU16(906, 600); },
       none, 900, "Unknown VESTA Olvaro ND filter type in KOVARAW header; enumeration value is `2'"},
      {"Tiko ND 1", [](auto& h) { putText(h, 760, 20, "VESTA Tiko"), h.setU32(880, 200), h.setU16(904, 1), h.setU16(906, 600); },
       [](const auto& c) { EXPECT_FALSE(c.NdFilterDensity.set || c.PevLagType.set); }, 1000,
       "Unknown VESTA Tiko filter type in KOVARAW header; enumeration value is `1'"},
      {"Tiko JZ ND 4", [](auto& h) { putText(h, 760, 20, "VESTA TIKO JZ"), h.setU32(880, 200), h.setU16(904, 4), h.setU16(906, 600); },
       none, 1000, "Unknown VESTA Tiko JZ filter type in KOVARAW header; enumeration value is `4'"},
  };
  for (const EdgeCase& test : cases) {
    SCOPED_TRACE(test.what);
    // Header and container are rebuilt for each row, so rows do not influence one another and can
    // be reordered.
    KovaFileHeaderV3 h = minimalHeader();
    test.header(h);
    KovaMetadataContainer c;
    const Kmc::ErrorValue result = decodeRawHeader(c, h, 0);
    EXPECT_EQ(result.isError, test.code >= 0);
    // Maps the -1 for success to the code 0 that a successful result carries.
    EXPECT_EQ(result.code, std::max(test.code, 0));
    EXPECT_EQ(result.message, test.message);
    // Runs for failing rows as well, since they also state which members may be set after an
    // error.
    test.check(c);
  }
}

}  // namespace Kmc
