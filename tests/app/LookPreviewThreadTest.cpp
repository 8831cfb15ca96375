#include <gtest/gtest.h>
#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "app/browser/LookPreviewPicture.h"
#include "app/browser/LookPreviewThread.h"
#include "app/look/LookModel.h"
#include "app/viewer/Viewer.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "guicomponents/ImagePreviewInterface.h"
#include "sefra/Texture.h"
#include "sefra/sefra1DLUT.h"
#include "sefra/sefra3DLUT.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/ThreadNames.h"
#include "support/sefra/GpuFixture.h"

namespace LookPreviewThreadTests {

namespace {

struct Answer {
  std::string path;
  int frameIndex = 0;
  int frameCount = 0;
  sefra::Texture texture{nullptr};
  std::vector<std::string> titles;
  std::vector<std::string> values;
  std::string error;
};

// A look library tile that keeps what the worker answered.
class LookTile : public GuiComponents::ImagePreviewInterface {
 public:
  using ImagePreviewInterface::ImagePreviewInterface;
  ~LookTile() override { detachFromThread(); }

  void reset() override {}
  void setPreviewWithInfo(const std::string& path, int frameIndex, int frameCount, const sefra::Texture& texture,
                          const std::vector<std::string>& titles, const std::vector<std::string>& values) override {
    Answer answer;
    answer.path = path;
    answer.frameIndex = frameIndex;
    answer.frameCount = frameCount;
    answer.texture = texture;
    answer.titles = titles;
    answer.values = values;
    record(answer);
  }
  void setPreview(const std::string&, int, int, const sefra::Texture&, const KovaRawHeader&) override {
    Answer answer;
    answer.error = "answered without look information";
    record(answer);
  }
  void setError(const ErrorValue& error) override {
    Answer answer;
    answer.error = error.message;
    record(answer);
  }
  bool isValid() override { return true; }

  // The next answer; an error text when none comes within a minute.
  Answer next() {
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mChanged.wait_for(lock, std::chrono::minutes(1), [this] { return !mAnswers.empty(); })) {
      Answer none;
      none.error = "no answer";
      return none;
    }
    Answer answer = mAnswers.front();
    mAnswers.erase(mAnswers.begin());
    return answer;
  }

 private:
  void record(const Answer& answer) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAnswers.push_back(answer);
    mChanged.notify_all();
  }

  std::mutex mMutex;
  std::condition_variable mChanged;
  std::vector<Answer> mAnswers;
};


// All 65536 codes in a 256 x 256 frame, every channel seeing every code.
std::vector<uint16_t> everyCode() {
  std::vector<uint16_t> rgb(65536 * 3);
  for (uint32_t i = 0; i < 65536; ++i) {
    rgb[i * 3] = static_cast<uint16_t>(i);
    rgb[i * 3 + 1] = static_cast<uint16_t>(65535 - i);
    rgb[i * 3 + 2] = static_cast<uint16_t>((i * 40503u) & 0xFFFF);
  }
  return rgb;
}

int worstDifference(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
  if (a.size() != b.size()) return 65536;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

class LookPreviewThreadTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    thread = std::make_unique<LMR::LookPreviewThread>(window.get());
    thread->start();
  }
  void TearDown() override {
    tiles.clear();
    thread.reset();
    ViewerFixture::TearDown();
  }

  Answer preview(const std::string& path) {
    tiles.push_back(std::make_unique<LookTile>(thread.get()));
    tiles.back()->requestPreview(path);
    return tiles.back()->next();
  }

  // A look saved by the look model after the edit.
  std::string saveLook(const std::string& name, const std::function<void(LMR::LookModel&)>& edit) {
    LMR::LookModel model;
    edit(model);
    const std::string path = home->file(name);
    model.saveLookFile(path);
    return path;
  }

  // A texture holding interleaved RGB codes.
  sefra::Texture rgbTexture(const std::vector<uint16_t>& rgb, int width, int height, int planes = 3) {
    sefra::Texture texture(window->getGpu());
    EXPECT_FALSE(texture.create(width, height, planes, GL_TEXTURE_RECTANGLE, GL_NEAREST, GL_NEAREST,
                                GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE)
                     .isError);
    EXPECT_FALSE(texture.upload(rgb.data()).isError);
    return texture;
  }

  // The viewer's GPU result of the look on the frame.
  std::vector<uint16_t> viewerResult(const std::string& lookPath, const std::vector<uint16_t>& rgb, int width,
                                     int height) {
    LMR::LookModel model;
    model.loadLookFile(lookPath);
    const LMR::CdlLutInfo luts = model.getCdlLuts();
    std::vector<sefra1DLUT> preLuts;
    std::vector<uint16_t> channel(luts.entryCount);
    for (int c = 0; c < 3; ++c) {
      preLuts.emplace_back(window->getGpu());
      EXPECT_FALSE(preLuts.back().create().isError);
      for (uint32_t i = 0; i < luts.entryCount; ++i) channel[i] = luts.data[3 * i + c];
      EXPECT_FALSE(preLuts.back().setData(channel.data()).isError);
    }
    sefra3DLUT lookLut(window->getGpu());
    EXPECT_FALSE(lookLut.setData(model.getLut3d()).isError);
    std::array<double, 9> matrix{};
    model.getCdlMatrix(matrix.data());
    std::array<double, 3> gain{};
    std::array<double, 3> offset{};
    model.getNormalization(gain.data(), offset.data());
    show(rgb, width, height);
    viewer->setPreLuts(preLuts[0], preLuts[1], preLuts[2]);
    viewer->setLookLut(lookLut);
    viewer->setPreLutsEnabled(true);
    viewer->setLookLutEnabled(true);
    viewer->setCdlMatrix(matrix);
    viewer->setNormalization(gain, offset);
    sefra::Texture out(window->getGpu());
    viewer->renderWithoutCalibration(out);
    return readTexture16(out);
  }

  std::unique_ptr<LMR::LookPreviewThread> thread;
  std::vector<std::unique_ptr<LookTile>> tiles;
};

}  // namespace

// The worker carries its name (cut to the system's 15 bytes); a preview on
// the built-in picture is a 384 x 216 RGB16 rectangle texture, and a default
// look leaves the log picture as the look stages of a neutral look make it.
TEST_F(LookPreviewThreadTest, DefaultPictureGivesARectangleRgb16PreviewOnTheNamedWorker) {
  const std::string path = saveLook("plain.kvl", [](LMR::LookModel&) {});
  const Answer answer = preview(path);
  ASSERT_EQ(answer.error, "");
  // The worker has named itself by the time it answers.
  const std::vector<std::string> names = TestSupport::threadNamesOfProcess();
  EXPECT_NE(std::find(names.begin(), names.end(), "LMR Look Librar"), names.end());
  EXPECT_EQ(answer.path, path);
  EXPECT_EQ(answer.frameIndex, -1);
  EXPECT_EQ(answer.frameCount, 1);
  sefra::Texture texture = answer.texture;
  EXPECT_EQ(texture.getWidth(), LMR::LookPreviewPicture::kWidth);
  EXPECT_EQ(texture.getHeight(), LMR::LookPreviewPicture::kHeight);
  EXPECT_EQ(texture.getColorPlanes(), 3);
  EXPECT_EQ(texture.getTarget(), static_cast<uint32_t>(GL_TEXTURE_RECTANGLE));
  GLint internalFormat = 0;
  glBindTexture(GL_TEXTURE_RECTANGLE, texture.getId());
  glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
  glBindTexture(GL_TEXTURE_RECTANGLE, 0);
  EXPECT_EQ(internalFormat, GL_RGB16);
  // A chart, not a flat field: the look turned the ramp into many codes.
  std::vector<uint16_t> pixels = readTexture16(texture);
  std::sort(pixels.begin(), pixels.end());
  EXPECT_GT(std::unique(pixels.begin(), pixels.end()) - pixels.begin(), 200);
}

// On a handed-over picture holding every code, the preview agrees with what
// the viewer's GPU program makes of the same look; later previews keep the
// picture's size.
TEST_F(LookPreviewThreadTest, PreviewAgreesWithTheViewerOnAHandedOverPicture) {
  const std::string path = saveLook("warm.kvl", [](LMR::LookModel& model) {
    model.setSlope({1.2, 1.0, 0.85});
    model.setOffset({0.02, 0.0, -0.03});
    model.setPower({0.9, 1.0, 1.1});
    model.setSaturation(1.3);
    model.setKnee(0.3);
    model.setGamma(1.1);
    model.setRedSaturation(1.4);
  });
  const std::vector<uint16_t> codes = everyCode();
  sefra::Texture source = rgbTexture(codes, 256, 256);
  thread->setSourceImage(source);

  const Answer answer = preview(path);
  ASSERT_EQ(answer.error, "");
  sefra::Texture texture = answer.texture;
  ASSERT_EQ(texture.getWidth(), 256);
  ASSERT_EQ(texture.getHeight(), 256);
  const std::vector<uint16_t> rendered = readTexture16(texture);
  const std::vector<uint16_t> expected = viewerResult(path, codes, 256, 256);
  const int worst = worstDifference(rendered, expected);
  RecordProperty("worst_code_difference", worst);
  EXPECT_LE(worst, 64);
  EXPECT_NE(rendered, codes);
}

// The four lines name the target colour space and whether the CDL, the video
// parameters and a user 3D LUT differ from a plain look.
TEST_F(LookPreviewThreadTest, InformationLinesDescribeTheLook) {
  struct Case {
    const char* file;
    std::function<void(LMR::LookModel&)> edit;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"plain.kvl", [](LMR::LookModel&) {}, {"Rec. 709", "default", "default", "none"}},
      {"slope.kvl", [](LMR::LookModel& m) { m.setSlope({1.0, 1.1, 1.0}); }, {"Rec. 709", "custom", "default", "none"}},
      {"sat.kvl", [](LMR::LookModel& m) { m.setSaturation(0.5); }, {"Rec. 709", "custom", "default", "none"}},
      {"knee.kvl", [](LMR::LookModel& m) { m.setKnee(0.2); }, {"Rec. 709", "default", "custom", "none"}},
      {"pq.kvl",
       [](LMR::LookModel& m) {
         m.setTargetColorSpace("Rec. 2100/PQ");
         m.setPower({1, 1, 0.8});
         m.setMagentaSaturation(1.5);
       },
       {"Rec. 2100/PQ", "custom", "custom", "none"}},
  };
  const std::vector<std::string> titles = {"Target Color Space", "CDL Param.", "Video Param.", "3D LUT "};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Answer answer = preview(saveLook(c.file, c.edit));
    ASSERT_EQ(answer.error, "");
    EXPECT_EQ(answer.titles, titles);
    EXPECT_EQ(answer.values, c.values);
  }
}

// A look carrying a user 3D LUT (written by the independent look-file tool)
// names the LUT.
TEST_F(LookPreviewThreadTest, UserLutLookNamesItsLut) {
  const std::string path = home->file("swap.kvl");
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                     LUMORA_SOURCE_DIR "/tests/colorcore/data/kvl_tool.py", "craft", path, "mesh=33",
                                     "name=swap.cube", "feature=1"}),
            0);
  const Answer answer = preview(path);
  ASSERT_EQ(answer.error, "");
  ASSERT_EQ(answer.values.size(), 4u);
  EXPECT_EQ(answer.values[3], "swap.cube");
}

// Files that are not looks reach the tile as errors without a texture; the
// worker goes on, and a repeated request gives the same picture.
TEST_F(LookPreviewThreadTest, BadLookFilesGiveTheirMessageAndTheWorkerGoesOn) {
  const std::string good = saveLook("good.kvl", [](LMR::LookModel& m) { m.setSlope({1.3, 1.0, 0.7}); });
  const std::string truncated = home->file("truncated.kvl");
  TestSupport::writeFile(truncated, TestSupport::readFile(good).substr(0, 700));
  const std::string missing = home->file("missing.kvl");
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {missing, "Look Thumbnail generation failed.\n  - Could not open the file " + missing},
      {truncated, "Look Thumbnail generation failed.\n  - "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Answer answer = preview(c.path);
    EXPECT_EQ(answer.error.substr(0, c.error.size()), c.error);
    EXPECT_FALSE(answer.texture.isCreated());
  }
  Answer first = preview(good);
  Answer second = preview(good);
  ASSERT_EQ(first.error, "");
  ASSERT_EQ(second.error, "");
  EXPECT_EQ(first.values, second.values);
  EXPECT_EQ(readTexture16(first.texture), readTexture16(second.texture));
}

// A picture that cannot serve (one plane, or not readable as 16-bit codes)
// leaves the previous picture in use.
TEST_F(LookPreviewThreadTest, UnusableSourcePicturesLeaveThePreviousOne) {
  const std::string path = saveLook("plain.kvl", [](LMR::LookModel&) {});
  sefra::Texture accepted = rgbTexture(std::vector<uint16_t>(40 * 20 * 3, 30000), 40, 20);
  thread->setSourceImage(accepted);
  sefra::Texture onePlane = rgbTexture(std::vector<uint16_t>(8 * 4, 1000), 8, 4, 1);
  thread->setSourceImage(onePlane);
  sefra::Texture uncreated(window->getGpu());
  thread->setSourceImage(uncreated);
  Answer answer = preview(path);
  ASSERT_EQ(answer.error, "");
  EXPECT_EQ(answer.texture.getWidth(), 40);
  EXPECT_EQ(answer.texture.getHeight(), 20);
}

}  // namespace LookPreviewThreadTests
