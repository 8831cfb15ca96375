#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/look/LookModel.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"

namespace ColourManagementTests {

namespace {

constexpr int kN = 33;
constexpr const char* kProfiles = "/usr/share/color/icc/";

cmsCIExyY xyY(const CameraImageCore::DoublePair& p) { return {p.x, p.y, 1.0}; }

// A matrix/TRC display profile made by Little CMS: the given white and
// primaries, one gamma per channel, in ICC version 2 or 4.
struct MadeProfile {
  cmsCIExyY white;
  cmsCIExyYTRIPLE primaries;
  double gammas[3];
  double version;
};

// edit may change the profile's tags before it is saved.
bool saveProfile(const MadeProfile& made, const std::string& path,
                 const std::function<void(cmsHPROFILE)>& edit = nullptr) {
  cmsToneCurve* curves[3];
  for (int c = 0; c < 3; ++c) curves[c] = cmsBuildGamma(nullptr, made.gammas[c]);
  cmsHPROFILE profile = cmsCreateRGBProfile(&made.white, &made.primaries, curves);
  for (cmsToneCurve* curve : curves) cmsFreeToneCurve(curve);
  if (profile == nullptr) return false;
  cmsSetProfileVersion(profile, made.version);
  if (edit) edit(profile);
  const bool saved = cmsSaveProfileToFile(profile, path.c_str());
  cmsCloseProfile(profile);
  return saved;
}

// What Little CMS's own calculator makes of the 33^3 grid from the source
// profile to the display profile (relative colorimetric, no precalculation),
// in 16-bit codes, red slowest.
std::vector<double> transiccGrid(const std::string& source, const std::string& display,
                                 const TestSupport::TemporaryFolder& folder) {
  std::ostringstream input;
  for (int r = 0; r < kN; ++r)
    for (int g = 0; g < kN; ++g)
      for (int b = 0; b < kN; ++b) input << r * 255.0 / 32 << ' ' << g * 255.0 / 32 << ' ' << b * 255.0 / 32 << '\n';
  const std::string in = folder.file("grid.txt");
  const std::string out = folder.file("transicc.txt");
  TestSupport::writeFile(in, input.str());
  const std::string command = "transicc -i'" + source + "' -o'" + display + "' -t1 -c0 -s -n < '" + in + "' > '" +
                              out + "' 2>/dev/null";
  if (TestSupport::runProgram({"sh", "-c", command}) != 0) return {};
  std::istringstream text(TestSupport::readFile(out));
  std::vector<double> values;
  double v;
  while (text >> v) values.push_back(v * 65535.0 / 255.0);
  return values;
}

class ColourManagementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model.colorManagementChanged.connect([this](bool on) { outcomes.push_back(on); });
  }

  // The look's target space as a Little CMS profile: its white, primaries
  // and power law on every channel.
  std::string targetProfile() {
    const CameraImageCore::DisplayColorSpace* target = model.getTargetColorSpaceEntry();
    const double gamma = target->gamma();
    MadeProfile made{xyY(target->white()),
                     {xyY(target->red()), xyY(target->green()), xyY(target->blue())},
                     {gamma, gamma, gamma},
                     4.3};
    const std::string path = folder.file("target.icc");
    return saveProfile(made, path) ? path : std::string();
  }

  struct Difference {
    double codes = 1e9;  // 16-bit code values
    double light = 1e9;  // linear light the display emits, white 1
  };

  // Our table against transicc's, as codes and as the light the display's
  // own tone curves make of them.
  Difference worstDifference(const std::string& display) {
    Difference worst;
    const std::vector<double> expected = transiccGrid(targetProfile(), display, folder);
    EXPECT_EQ(expected.size(), 3u * kN * kN * kN);
    const LMR::LookModel::Lut3d& lut = model.getCalibrationLut();
    EXPECT_EQ(lut.m_size, kN);
    cmsHPROFILE profile = cmsOpenProfileFromFile(display.c_str(), "r");
    if (profile == nullptr || expected.size() != 3u * kN * kN * kN || lut.m_size != kN) return worst;
    const cmsTagSignature tags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    const cmsToneCurve* curves[3];
    for (int c = 0; c < 3; ++c) curves[c] = static_cast<const cmsToneCurve*>(cmsReadTag(profile, tags[c]));
    worst = Difference{0, 0};
    for (size_t i = 0; i < expected.size() / 3; ++i) {
      const int ours[3] = {lut.m_data[i].r, lut.m_data[i].g, lut.m_data[i].b};
      for (int c = 0; c < 3; ++c) {
        const double theirs = expected[3 * i + c];
        worst.codes = std::max(worst.codes, std::fabs(ours[c] - theirs));
        const double light = cmsEvalToneCurveFloat(curves[c], static_cast<float>(ours[c] / 65535.0)) -
                             cmsEvalToneCurveFloat(curves[c], static_cast<float>(theirs / 65535.0));
        worst.light = std::max(worst.light, std::fabs(light));
      }
    }
    cmsCloseProfile(profile);
    return worst;
  }

  TestSupport::TemporaryFolder folder;
  LMR::LookModel model;
  std::vector<bool> outcomes;
};

std::function<void(cmsHPROFILE)> drop(cmsTagSignature tag) {
  return [tag](cmsHPROFILE profile) { cmsWriteTag(profile, tag, nullptr); };
}

const MadeProfile kWideD65{{0.3127, 0.3290, 1.0},
                           {{0.68, 0.32, 1.0}, {0.265, 0.69, 1.0}, {0.15, 0.06, 1.0}},
                           {2.2, 2.4, 1.8},
                           2.1};

// Profiles of Debian's free set and profiles made by Little CMS agree with
// Little CMS's own conversion from a profile of the target space, within a
// thousandth of white in the light the display emits (near black, where the
// tone curves are steepest, that is still a few hundred 16-bit codes). The
// version 4 profile's media white is D50: only its adaptation tag gives the
// display's own white; the channels' gammas differ.
TEST_F(ColourManagementTest, CalibrationLutsAgreeWithLittleCmsForFreeAndMadeProfiles) {
  MadeProfile v4 = kWideD65;
  v4.version = 4.3;
  MadeProfile sameGamma = kWideD65;
  sameGamma.gammas[0] = sameGamma.gammas[2] = 2.4;
  ASSERT_TRUE(saveProfile(kWideD65, folder.file("wide-v2.icc")));
  ASSERT_TRUE(saveProfile(v4, folder.file("wide-v4.icc")));
  ASSERT_TRUE(saveProfile(sameGamma, folder.file("wide-2.4.icc")));

  struct Case {
    std::string target;
    std::string profile;
  };
  const Case cases[] = {
      {"Rec. 709", std::string(kProfiles) + "sRGB.icc"},
      {"Rec. 709", std::string(kProfiles) + "compatibleWithAdobeRGB1998.icc"},
      {"Rec. 2020", std::string(kProfiles) + "compatibleWithAdobeRGB1998.icc"},
      {"Rec. 709", folder.file("wide-v2.icc")},
      {"Rec. 709", folder.file("wide-v4.icc")},
      {"P3-D65", folder.file("wide-2.4.icc")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " on " + c.profile);
    model.setTargetColorSpace(c.target);
    outcomes.clear();
    model.cmsCalculate(c.profile);
    ASSERT_EQ(outcomes, std::vector<bool>{true});
    const Difference worst = worstDifference(c.profile);
    std::printf("worst difference to transicc, %s on %s: %.1f codes, %.5f of white in light\n", c.target.c_str(),
                c.profile.c_str(), worst.codes, worst.light);
    EXPECT_LE(worst.light, 0.001);
    const LMR::LookModel::Lut3d& lut = model.getCalibrationLut();
    const RgbTriple<int>& white = lut.m_data[kN * kN * kN - 1];
    EXPECT_EQ(std::vector<int>({white.r, white.g, white.b}), std::vector<int>({65535, 65535, 65535}));
  }
}

// Every unusable profile says so once and keeps the table of the last good one.
TEST_F(ColourManagementTest, UnusableProfilesSwitchColourManagementOffAndKeepTheTable) {
  model.cmsCalculate(std::string(kProfiles) + "sRGB.icc");
  ASSERT_EQ(outcomes, std::vector<bool>{true});
  const LMR::LookModel::Lut3d good = model.getCalibrationLut();

  ASSERT_TRUE(saveProfile(kWideD65, folder.file("no-blue-curve.icc"), drop(cmsSigBlueTRCTag)));
  ASSERT_TRUE(saveProfile(kWideD65, folder.file("no-red-curve.icc"), drop(cmsSigRedTRCTag)));
  ASSERT_TRUE(saveProfile(kWideD65, folder.file("no-green-colorant.icc"), drop(cmsSigGreenColorantTag)));
  ASSERT_TRUE(saveProfile(kWideD65, folder.file("no-white.icc"), drop(cmsSigMediaWhitePointTag)));
  ASSERT_TRUE(saveProfile(kWideD65, folder.file("flat.icc"), [](cmsHPROFILE profile) {
    const cmsCIEXYZ red = *static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigRedColorantTag));
    cmsWriteTag(profile, cmsSigGreenColorantTag, &red);
  }));
  const std::string whole = TestSupport::readFile(std::string(kProfiles) + "sRGB.icc");
  TestSupport::writeFile(folder.file("cut.icc"), whole.substr(0, 300));
  TestSupport::writeFile(folder.file("text.icc"), "not a profile at all\n");

  const std::string cases[] = {"",
                               folder.file("missing.icc"),
                               std::string(kProfiles) + "Gray.icc",
                               std::string(kProfiles) + "LCMSLABI.ICM",
                               folder.file("no-blue-curve.icc"),
                               folder.file("no-red-curve.icc"),
                               folder.file("no-green-colorant.icc"),
                               folder.file("no-white.icc"),
                               folder.file("flat.icc"),
                               folder.file("cut.icc"),
                               folder.file("text.icc")};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    outcomes.clear();
    TestSupport::LogCapture log;
    model.cmsCalculate(path);
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    // An unusable profile is the caller's to report: the model only traces it.
    EXPECT_EQ(log.count("DBG: Start LookModel::cmsCalculate - targetColorSpaceName: Rec. 709\n"), 1) << log.text();
    EXPECT_FALSE(log.contains(" WAR: ") || log.contains(" ERR: ")) << log.text();
    const LMR::LookModel::Lut3d& now = model.getCalibrationLut();
    ASSERT_EQ(now.m_size, good.m_size);
    EXPECT_EQ(std::memcmp(now.m_data, good.m_data, sizeof(*good.m_data) * kN * kN * kN), 0);
  }
}

}  // namespace

}  // namespace ColourManagementTests
