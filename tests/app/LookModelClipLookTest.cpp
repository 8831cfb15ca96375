// The look a camera recorded in a clip, taken over by the look model: a
// QuickTime clip's look keys and a camera MXF clip's frame look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AppTestFiles.h"
#include "CameraClipFixtures.h"
#include "ClipLookFiles.h"
#include "LookModelSignals.h"
#include "app/look/LookModel.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownMessage.h"

namespace LookModelClipLookTests {

using AppTest::ClipLook;
using LMR::LookModel;
using Keys = std::vector<std::pair<std::string, std::string>>;

namespace {

constexpr const char* kCdlKey = "com.apple.proapps.color.asc-cdl";
constexpr const char* kVideoKey = "com.kova.camera.look.video_param";
constexpr const char* kVideoTargetKey = "com.kova.camera.look.video_param_with_target_colorspace";
constexpr const char* kMasterLutKey = "com.kova.camera.look.lut3d.master";
constexpr const char* kInformationKey = "com.kova.camera.look.information";
constexpr int kP3D65 = 3;

class LookModelClipLook : public ::testing::Test {
 protected:
  TestSupport::TemporaryFolder folder{"lumora-cliplook"};
  LookModel model;
  ClipLook look;

  std::string movie(const std::string& name, const Keys& keys) {
    const std::string path = folder.file(name);
    AppTest::writeLookMovie(path, keys);
    return path;
  }
  std::string atom(const std::string& key) {
    ClipLook written = look;
    if (key == kMasterLutKey) written.target = kP3D65;
    return "0:" + AppTest::lookAtomHex(key, written);
  }
  void expectCdl(const ClipLook& expected) {
    double slope[3], offset[3], power[3], saturation = 0;
    model.getSlope(slope);
    model.getOffset(offset);
    model.getPower(power);
    model.getSaturation(saturation);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(slope[i], expected.slope[i], 1e-6) << i;
      EXPECT_NEAR(offset[i], expected.offset[i], 1e-6) << i;
      EXPECT_NEAR(power[i], expected.power[i], 1e-6) << i;
    }
    EXPECT_NEAR(saturation, expected.saturation, 1e-6);
  }
  void expectVideoLook(const ClipLook& expected) {
    double knee = 0, blackGamma = 0, gamma = 0, video = 0, red = 0, magenta = 0;
    model.getKnee(knee);
    model.getBlackGamma(blackGamma);
    model.getGamma(gamma);
    model.getVideoSaturation(video);
    model.getRedSaturation(red);
    model.getMagentaSaturation(magenta);
    EXPECT_NEAR(knee, expected.knee, 1e-6);
    EXPECT_NEAR(blackGamma, expected.blackGamma, 1e-6);
    EXPECT_NEAR(gamma, expected.gamma, 1e-6);
    EXPECT_NEAR(video, expected.videoSaturation, 1e-6);
    EXPECT_NEAR(red, expected.saturations[0], 1e-6);
    EXPECT_NEAR(magenta, expected.saturations[5], 1e-6);
  }
};

// The CDL and the video look as the camera wrote them; the look counts as
// saved and is named after the clip's look name.
TEST_F(LookModelClipLook, QuicktimeClipGivesItsCdlAndVideoLook) {
  const std::string path = movie("A001.mov", {{"com.kova.camera.look.name", "1:Day Look"},
                                              {kCdlKey, atom(kCdlKey)},
                                              {kVideoKey, atom(kVideoKey)}});
  model.setSlope({1.5, 1.5, 1.5});
  ASSERT_TRUE(model.isModified());
  LookModelSignals signals(model);
  model.loadQuicktimeLook(path);
  expectCdl(look);
  expectVideoLook(look);
  EXPECT_FALSE(model.isModified());
  EXPECT_FALSE(model.isUserLutEnabled());
  EXPECT_EQ(model.getTargetColorSpaceName(), "Rec. 709");
  EXPECT_EQ(signals.only({"lookNameChanged", "userLutLoaded", "userLutModeChanged"}),
            (std::vector<std::string>{"lookNameChanged(Day Look)", "userLutLoaded(0)", "userLutModeChanged(0)"}));
}

// The first video-parameter or LUT key decides what the look is; a clip
// marked only as holding a look file is named after that marker.
TEST_F(LookModelClipLook, FirstLookFormWinsAndTheMarkerNamesTheLook) {
  struct Case {
    const char* name;
    Keys keys;
    bool userLut;
    std::string lookName;
  };
  const std::vector<Case> cases = {
      {"video parameters before the LUT",
       {{"com.kova.camera.look.name", "1:Both"}, {kVideoKey, atom(kVideoKey)}, {kMasterLutKey, atom(kMasterLutKey)}},
       false,
       "Both"},
      {"the LUT alone", {{"com.kova.camera.look.name", "1:Lut"}, {kMasterLutKey, atom(kMasterLutKey)}}, true, "Lut"},
      {"only the marker", {{"com.kova.camera.LookFileActive", "1:Marker"}, {kVideoKey, atom(kVideoKey)}}, false,
       "Marker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LookModel fresh;
    LookModelSignals signals(fresh);
    fresh.loadQuicktimeLook(movie("case.mov", c.keys));
    EXPECT_EQ(fresh.isUserLutEnabled(), c.userLut);
    EXPECT_EQ(fresh.getCameraImageCore()->hasUser3DLut(), c.userLut);
    EXPECT_EQ(fresh.getTargetColorSpaceName(), c.userLut ? "P3-D65" : "Rec. 709");
    EXPECT_EQ(signals.only({"lookNameChanged"}), std::vector<std::string>{"lookNameChanged(" + c.lookName + ")"});
    EXPECT_FALSE(fresh.isModified());
  }
}

TEST_F(LookModelClipLook, ClipWithoutLookOnlyWarns) {
  const std::string path = movie("plain.mov", {{kCdlKey, atom(kCdlKey)}});
  model.setSlope({1.5, 1.5, 1.5});
  LookModelSignals signals(model);
  model.loadQuicktimeLook(path);
  EXPECT_EQ(signals.only({"overlayMessageRequested", "lookNameChanged"}),
            std::vector<std::string>{"overlayMessageRequested(This file does not contain a look.)"});
  double slope[3];
  model.getSlope(slope);
  EXPECT_EQ(slope[0], 1.5);
  EXPECT_TRUE(model.isModified());
}

// Look keys that are cut, claim more bytes than they hold, are of an
// unknown version or hold values that are no numbers are refused by the
// core with the message the user sees.
TEST_F(LookModelClipLook, DamagedLookKeysAreRefused) {
  const std::string cdl = AppTest::lookAtomHex(kCdlKey, look);
  const std::string video = AppTest::lookAtomHex(kVideoTargetKey, look);
  std::string nan = cdl;
  nan.replace(8, 8, "7fc00000");
  std::string version = cdl;
  version.replace(0, 4, "0009");
  std::string oversized = video;
  oversized.replace(6, 2, "ff");
  struct Case {
    const char* name;
    const char* key;
    std::string hex;
  };
  const std::vector<Case> cases = {
      {"cut", kCdlKey, cdl.substr(0, cdl.size() - 8)},
      {"size beyond its bytes", kVideoTargetKey, oversized},
      {"not a number", kCdlKey, nan},
      {"unknown version", kCdlKey, version},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LookModel fresh;
    const std::string path = movie("bad.mov", {{"com.kova.camera.look.name", "1:Bad"}, {c.key, "0:" + c.hex}});
    EXPECT_EQ(TestSupport::thrownMessage([&] { fresh.loadQuicktimeLook(path); }).rfind(
                  "Error reading Quicktime look parameters. The Camera Image Core error code is ", 0),
              0u);
    double slope[3], knee = 0;
    fresh.getSlope(slope);
    fresh.getKnee(knee);
    EXPECT_EQ(slope[0], 1.0);
    EXPECT_EQ(knee, 0.5);
  }
}

// Frame 0's look of a camera MXF clip: the CDL of its camera header and the
// user 3D LUT of its look block, also when the clip records LUT design data.
TEST_F(LookModelClipLook, MxfClipGivesHeaderCdlAndBlockLut) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"without design data", "false"},
      {"with design data", "true"},
  };
  for (const auto& [name, lookFile] : cases) {
    SCOPED_TRACE(name);
    const std::string path = folder.file("A001.mxf");
    AppTest::writeLookMxf(path,
                          std::string(R"({"frames": 3, "channels": 0, "video_parameters": false, "look_file": )") +
                              lookFile + R"(, "luts": [null, null, 5, null]})",
                          look);
    LookModel fresh;
    fresh.setSlope({1.5, 1.5, 1.5});
    fresh.loadLookFromMetadata(path);
    double slope[3];
    fresh.getSlope(slope);
    EXPECT_NEAR(slope[0], look.slope[0], 1e-6);
    double saturation = 0;
    fresh.getSaturation(saturation);
    EXPECT_NEAR(saturation, look.saturation, 1e-6);
    EXPECT_TRUE(fresh.getCameraImageCore()->hasUser3DLut());
    EXPECT_FALSE(fresh.isModified());
  }
}

// A camera MXF clip's look replaces the whole look before it: the video
// look of a movie taken first goes back to neutral (the clip records none),
// and the clip's LUT reaches the model at its own full scale, so that its
// lattice points come back as the camera wrote them.
TEST_F(LookModelClipLook, MxfLookReplacesTheVideoLookBeforeIt) {
  model.loadQuicktimeLook(movie("A001.mov", {{"com.kova.camera.look.name", "1:Day Look"},
                                             {kCdlKey, atom(kCdlKey)},
                                             {kVideoKey, atom(kVideoKey)}}));
  expectVideoLook(look);
  const std::string path = folder.file("A002.mxf");
  const std::string cube = folder.file("look.cube");
  AppTest::writeLookMxf(path,
                        R"({"frames": 1, "channels": 0, "video_parameters": false, "luts": [null, null, 17, null],)"
                        R"( "lut_look": true, "lut_cube": ")" + cube + R"("})",
                        look);
  model.loadLookFromMetadata(path);
  ClipLook neutral;
  neutral.knee = neutral.blackGamma = 0.5;
  neutral.gamma = neutral.videoSaturation = 1.0;
  for (double& saturation : neutral.saturations) saturation = 1.0;
  expectVideoLook(neutral);
  double slopeRed = 0, pedestalBlue = 0;
  ASSERT_EQ(model.getCameraImageCore()->getParameter(CameraImageCore::ParameterId::kVideoSlopeRed, slopeRed), 0);
  ASSERT_EQ(model.getCameraImageCore()->getParameter(CameraImageCore::ParameterId::kVideoPedestalBlue, pedestalBlue),
            0);
  EXPECT_EQ(slopeRed, 1.0);
  EXPECT_EQ(pedestalBlue, 0.0);
  expectCdl(look);

  // The model's 33-point LUT meets the clip's 17-point lattice at every
  // second point; the .cube file runs red fastest, the model blue fastest.
  std::istringstream lattice(TestSupport::readFile(cube));
  std::string word;
  int size = 0;
  ASSERT_TRUE(lattice >> word >> size);
  ASSERT_EQ(size, 17);
  const LookModel::Lut3d& lut = model.getLut3d();
  int largest = 0;
  for (int b = 0; b < size; ++b) {
    for (int g = 0; g < size; ++g) {
      for (int r = 0; r < size; ++r) {
        double expected[3];
        ASSERT_TRUE(lattice >> expected[0] >> expected[1] >> expected[2]);
        const RgbTriple<int>& got = lut.m_data[(2 * r * 33 + 2 * g) * 33 + 2 * b];
        const int shown[3] = {got.r, got.g, got.b};
        for (int c = 0; c < 3; ++c)
          largest = std::max(largest, std::abs(shown[c] - int(std::lround(expected[c] * 65535))));
      }
    }
  }
  EXPECT_LE(largest, 2) << "largest difference in 16-bit codes";
}

// A clip's recorded look is taken whole: the note, LUT file name and design
// data of the look file open before are none of the clip's, neither in the
// look nor in a file saved from it. The damaged camera MXF, whose look
// takes the defaults, gives none of them either.
TEST_F(LookModelClipLook, ClipLookKeepsNothingTheLookFileBeforeDescribed) {
  const std::string cube = folder.file("warm.cube");
  AppTest::writeWarmCube(cube);
  const std::string kvl = folder.file("a.kvl");
  const std::string design = "design-of-a";
  {
    LookModel writer;
    ASSERT_FALSE(writer.loadLutFile(cube).isError);
    writer.setLookInfo("note-of-a");
    CameraImageCore::NoCamImageCore& core = *writer.getCameraImageCore();
    ASSERT_EQ(core.setLutDesignDataKey("com.example.a", 13), 0);
    ASSERT_EQ(core.setLutDesignData(design.data(), static_cast<unsigned>(design.size())), 0);
    writer.saveLookFile(kvl);
  }
  const std::string a = TestSupport::readFile(kvl);
  ASSERT_NE(a.find(design), std::string::npos);
  ASSERT_NE(a.find("warm.cube"), std::string::npos);

  const std::string mxf = folder.file("A001.mxf");
  AppTest::writeLookMxf(mxf, R"({"frames": 1, "channels": 0, "luts": [null, null, 5, null]})", look);
  const Keys day = {{"com.kova.camera.look.name", "1:Day"}, {kCdlKey, atom(kCdlKey)}, {kVideoKey, atom(kVideoKey)}};
  ClipLook noted = look;
  noted.note = "note-of-the-clip";
  Keys notedDay = day;
  notedDay.push_back({kInformationKey, "0:" + AppTest::lookAtomHex(kInformationKey, noted)});
  struct Case {
    const char* name;
    std::string clip;
    std::string note;
  };
  const std::vector<Case> cases = {
      {"QuickTime video look", movie("video.mov", day), ""},
      {"QuickTime video look with its own note", movie("noted.mov", notedDay), "note-of-the-clip"},
      {"QuickTime LUT",
       movie("lut.mov", {{"com.kova.camera.look.name", "1:Lut"}, {kMasterLutKey, atom(kMasterLutKey)}}), ""},
      {"camera MXF", mxf, ""},
      {"damaged camera MXF", AppTest::cameraClips().cameraMxf, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LookModel fresh;
    fresh.loadLookFile(kvl);
    ASSERT_EQ(fresh.getLookInfo(), "note-of-a");
    LookModelSignals signals(fresh);
    fresh.loadClipLook(LookModel::clipInfoOf(c.clip));
    ASSERT_EQ(signals.count("overlayMessageRequested"), 0) << "the clip records a look";
    EXPECT_EQ(fresh.getLookInfo(), c.note);
    EXPECT_NE(fresh.getUserLutName(), "warm.cube");
    CameraImageCore::Kova2LookFile& file = fresh.getCameraImageCore()->lookFile();
    EXPECT_NE(std::string(file.lutFileName()), "warm.cube");
    const auto* held = static_cast<const char*>(file.lutDesignData());
    EXPECT_EQ(std::string(held, held ? file.lutDesignDataSize() : 0).find(design), std::string::npos);
    const std::string out = folder.file("out.kvl");
    fresh.saveLookFile(out);
    const std::string saved = TestSupport::readFile(out);
    for (const std::string& foreign : {std::string("note-of-a"), std::string("warm.cube"), design})
      EXPECT_EQ(saved.find(foreign), std::string::npos) << foreign;
  }

  // A LUT look whose LUT key is missing brings no LUT: the one of a.kvl is
  // not kept under the clip's look.
  LookModel fresh;
  fresh.loadLookFile(kvl);
  ASSERT_TRUE(fresh.isUserLutEnabled());
  fresh.loadClipLook(
      LookModel::clipInfoOf(movie("cdl.mov", {{"com.kova.camera.look.name", "1:Cdl"}, {kCdlKey, atom(kCdlKey)}})));
  EXPECT_FALSE(fresh.isUserLutEnabled());
  EXPECT_FALSE(fresh.getCameraImageCore()->hasUser3DLut());
}

// A file that is no camera MXF clip has no look: the current one stays.
TEST_F(LookModelClipLook, FileThatIsNoCameraClipKeepsTheLook) {
  const std::string path = folder.file("broken.mxf");
  TestSupport::writeFile(path, "not an MXF clip");
  model.setSlope({1.5, 1.5, 1.5});
  LookModelSignals signals(model);
  model.loadLookFromMetadata(path);
  EXPECT_EQ(signals.only({"overlayMessageRequested"}),
            std::vector<std::string>{"overlayMessageRequested(This file does not contain a look.)"});
  double slope[3];
  model.getSlope(slope);
  EXPECT_EQ(slope[0], 1.5);
  EXPECT_TRUE(model.isModified());
}

// A ProRes MXF made by another tool records no look: the current look stays
// whole, user LUT included, and saving it again writes the same bytes.
TEST_F(LookModelClipLook, ForeignMxfKeepsTheLookWithItsUserLut) {
  const std::string cube = folder.file("warm.cube");
  AppTest::writeWarmCube(cube);
  model.setSlope({1.2, 1.0, 1.0});
  ASSERT_FALSE(model.loadLutFile(cube).isError);
  const std::string kvl = folder.file("graded.kvl");
  model.saveLookFile(kvl);
  const std::string saved = TestSupport::readFile(kvl);
  LookModelSignals signals(model);
  model.loadLookFromMetadata(AppTest::cameraClips().foreignMxf);
  EXPECT_EQ(signals.only({"overlayMessageRequested", "lookNameChanged", "userLutLoaded", "userLutModeChanged"}),
            std::vector<std::string>{"overlayMessageRequested(This file does not contain a look.)"});
  EXPECT_TRUE(model.isUserLutEnabled());
  EXPECT_EQ(model.getUserLutName(), "warm.cube");
  EXPECT_TRUE(model.getCameraImageCore()->hasUser3DLut());
  EXPECT_FALSE(model.isModified());
  model.saveLookFile(kvl);
  EXPECT_EQ(TestSupport::readFile(kvl), saved);
}

// A camera clip's look decides the 3D LUT page: a look without a LUT leaves
// LUT mode for the video look. It goes by the clip's look name, no path, so
// that a save asks where to write it instead of overwriting the look file
// that was open before.
TEST_F(LookModelClipLook, MxfLookWithoutLutLeavesLutModeAndGoesByItsName) {
  const std::string cube = folder.file("warm.cube");
  AppTest::writeWarmCube(cube);
  ASSERT_FALSE(model.loadLutFile(cube).isError);
  const std::string path = folder.file("A003.mxf");
  AppTest::writeLookMxf(path, R"({"frames": 1, "channels": 0})", look);
  LookModelSignals signals(model);
  model.loadLookFromMetadata(path);
  EXPECT_FALSE(model.isUserLutEnabled());
  EXPECT_FALSE(model.getCameraImageCore()->hasUser3DLut());
  EXPECT_EQ(model.getUserLutName(), "");
  const std::vector<std::string> lutEvents = signals.only({"userLutLoaded", "userLutModeChanged"});
  EXPECT_EQ(lutEvents, (std::vector<std::string>{"userLutModeChanged(0)", "userLutLoaded(0)"}));
  const std::vector<std::string> names = signals.only({"lookNameChanged"});
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].find('/'), std::string::npos) << names[0];
  expectCdl(look);
}

}  // namespace

}  // namespace LookModelClipLookTests
