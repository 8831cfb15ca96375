#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestFiles.h"
#include "CameraClipFixtures.h"
#include "ClipLookFiles.h"
#include "PreviewClips.h"
#include "ViewerFixture.h"
#include "app/browser/ImagePreviewThread.h"
#include "app/look/LookModel.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "clips/reader/ClipInfo.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "guicomponents/ImagePreviewInterface.h"
#include "metadata/KovaRawHeader.h"
#include "sefra/Texture.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/LogCapture.h"
#include "support/TemporaryFolder.h"
#include "support/ThreadNames.h"
#include "support/clips/FileOpenCounter.h"

namespace ImagePreviewThreadTests {

namespace {

using Kind = LMR::ImagePreviewThread::Kind;

struct Answer {
  std::string path;
  std::map<std::string, std::string> metadata;
  int frameIndex = 0;
  int frameCount = 0;
  sefra::Texture texture{nullptr};
  std::vector<std::string> extraTitles;
  std::vector<std::string> summary;
  std::string error;
};

// A tile that keeps what the worker hands it.
class RecordingTile : public GuiComponents::ImagePreviewInterface {
 public:
  using ImagePreviewInterface::ImagePreviewInterface;
  ~RecordingTile() override { detachFromThread(); }

  void reset() override {}
  void previewReady(const std::string& path, int frameIndex, int frameCount, const sefra::Texture& texture,
                    const std::vector<std::string>& extraTitles, const std::vector<std::string>& summary,
                    const KovaRawHeader&, std::map<std::string, std::string> metadata) override {
    Answer answer{path, metadata, frameIndex, frameCount, texture, extraTitles, summary, ""};
    add(answer);
  }
  void setPreview(const std::string& path, int, int, const sefra::Texture&, const KovaRawHeader&) override {
    Answer answer;
    answer.path = path;
    answer.error = "answered through the header form";
    add(answer);
  }
  void setError(const ErrorValue& error) override {
    Answer answer;
    answer.error = error.message;
    add(answer);
  }
  bool isValid() override { return true; }

  bool waitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::seconds(30), [&] { return mAnswers.size() >= count; });
  }
  std::vector<Answer> answers() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mAnswers;
  }
  // The answer for the item path; an empty one when there is none.
  Answer answerFor(const std::string& path) {
    std::lock_guard<std::mutex> lock(mMutex);
    for (const Answer& answer : mAnswers) {
      if (answer.path == path) return answer;
    }
    return {};
  }

 private:
  void add(const Answer& answer) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAnswers.push_back(answer);
    mChanged.notify_all();
  }
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::vector<Answer> mAnswers;
};

class ImagePreviewThreadTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    thread = std::make_unique<LMR::ImagePreviewThread>(window.get(), window->getThreadPool());
    thread->start();
    tile = std::make_unique<RecordingTile>(thread.get());
  }
  void TearDown() override {
    tile.reset();
    thread.reset();
    ViewerFixture::TearDown();
  }
  std::string file(const std::string& name) const { return home->path() + "/" + name; }

  std::unique_ptr<LMR::ImagePreviewThread> thread;
  std::unique_ptr<RecordingTile> tile;
};

using Keys = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kLookNameKey = "com.kova.camera.look.name";
constexpr const char* kCdlKey = "com.apple.proapps.color.asc-cdl";
constexpr const char* kVideoKey = "com.kova.camera.look.video_param";
constexpr const char* kMasterLutKey = "com.kova.camera.look.lut3d.master";
constexpr int kP3D65 = 3;
constexpr int kLookWidth = LMR::ImagePreviewThread::kLookWidth;
constexpr int kLookHeight = LMR::ImagePreviewThread::kLookHeight;
constexpr int kPatches = AppTest::PreviewClips::kColumns * AppTest::PreviewClips::kRows;

// The patch frames are encoded once for the build.
const AppTest::PreviewClips& previewClips() {
  static const AppTest::PreviewClips clips;
  return clips;
}

// The look atom of the test look; the master LUT is made for P3-D65, the
// only targets it is recorded for.
std::string lookAtom(const std::string& key) {
  AppTest::ClipLook look;
  if (key == kMasterLutKey) look.target = kP3D65;
  return AppTest::lookAtomHex(key, look);
}

Keys cdlAndVideoLook(const std::string& name) {
  return {{kLookNameKey, "1:" + name}, {kCdlKey, "0:" + lookAtom(kCdlKey)}, {kVideoKey, "0:" + lookAtom(kVideoKey)}};
}

Keys cdlAndLutLook(const std::string& name) {
  return {{kLookNameKey, "1:" + name}, {kCdlKey, "0:" + lookAtom(kCdlKey)},
          {kMasterLutKey, "0:" + lookAtom(kMasterLutKey)}};
}

Keys with(Keys keys, const std::string& name, const std::string& value) {
  keys.emplace_back(name, value);
  return keys;
}

std::array<int, 3> rgbAt(sefra::Texture& texture, int x, int y) {
  const auto pixel = texture.getPixel(x, y);
  return {pixel[0], pixel[1], pixel[2]};
}

// The colours of the patch centres of a tile, patch after patch.
std::vector<std::array<int, 3>> patchCentres(sefra::Texture texture) {
  std::vector<std::array<int, 3>> colours;
  for (int p = 0; p < kPatches; ++p) {
    const auto [x, y] = AppTest::PreviewClips::patchCentre(p, texture.getWidth(), texture.getHeight());
    colours.push_back(rgbAt(texture, x, y));
  }
  return colours;
}

// ffmpeg's decode of the frame a tile shows (the middle one of two) at the
// patch centres.
std::vector<std::array<int, 3>> ffmpegPatchCentres(const std::string& clip) {
  const std::vector<uint16_t> frames = AppTest::ffmpegFrames(clip);
  const int w = AppTest::PreviewClips::kWidth;
  const int h = AppTest::PreviewClips::kHeight;
  const size_t second = size_t(w) * h * 3;
  EXPECT_EQ(frames.size(), 2 * second);
  std::vector<std::array<int, 3>> colours;
  for (int p = 0; p < kPatches; ++p) {
    const auto [x, y] = AppTest::PreviewClips::patchCentre(p, w, h);
    const size_t at = second + (size_t(y) * w + size_t(x)) * 3;
    colours.push_back({frames.at(at), frames.at(at + 1), frames.at(at + 2)});
  }
  return colours;
}

void expectColoursNear(const std::vector<std::array<int, 3>>& actual, const std::vector<std::array<int, 3>>& expected,
                       int tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t p = 0; p < actual.size(); ++p) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[p][c], expected[p][c], tolerance) << "patch " << p << " channel " << c;
  }
}

// A worker whose scaling for the look always fails, as a GPU out of memory
// would make it.
class ScaleFailingThread : public LMR::ImagePreviewThread {
 public:
  using LMR::ImagePreviewThread::ImagePreviewThread;

 protected:
  sefra::Texture scaleForLook(sefra::Texture&) override { return sefra::Texture(nullptr); }
};

// A worker that keeps the frame it scaled for the look, the picture the
// look is applied to. The tile's lock orders the worker's write before the
// test's read.
class ScaleKeepingThread : public LMR::ImagePreviewThread {
 public:
  using LMR::ImagePreviewThread::ImagePreviewThread;
  sefra::Texture scaled{nullptr};

 protected:
  sefra::Texture scaleForLook(sefra::Texture& frame) override {
    scaled = LMR::ImagePreviewThread::scaleForLook(frame);
    return scaled;
  }
};

// A worker that counts the MXF looks it loads.
class LookCountingThread : public LMR::ImagePreviewThread {
 public:
  using LMR::ImagePreviewThread::ImagePreviewThread;
  std::atomic<int> looks{0};

 protected:
  std::unique_ptr<LMR::LookModel> loadMxfLook(const Clips::ClipInfo& info) override {
    ++looks;
    return LMR::ImagePreviewThread::loadMxfLook(info);
  }
};

}  // namespace

TEST(ImagePreviewKind, ComesFromTheFrameExtensionThenTheItemSuffix) {
  struct Case {
    const char* item;
    const char* frame;
    Kind kind;
  };
  const Case cases[] = {
      {"/c/shot_[0001-0003].dpx", "/c/shot_0002.dpx", Kind::Dpx},
      {"/c/SHOT.DPX", "/c/SHOT.DPX", Kind::Dpx},
      {"/c/A.Dpx", "/c/A.Dpx", Kind::Dpx},
      {"/c/clip.mov", "/c/clip.mov", Kind::Quicktime},
      {"/c/clip.MOV", "/c/clip.MOV", Kind::Quicktime},
      {"/c/clip.Mxf", "/c/clip.Mxf", Kind::Mxf},
      {"/c/still.exr", "/c/still.exr", Kind::None},
      {"dpx", "dpx", Kind::None},
      {"/c.dpx/frame", "/c.dpx/frame", Kind::None},
  };
  for (const Case& c : cases) EXPECT_EQ(LMR::ImagePreviewThread::kindOf(c.item, c.frame), c.kind) << c.item;
  EXPECT_EQ(LMR::ImagePreviewThread::suffixOf("/c/Clip.MoV"), "mov");
  EXPECT_EQ(LMR::ImagePreviewThread::suffixOf("/c/clip"), "");
}

TEST_F(ImagePreviewThreadTest, WorkerIsNamedWithinTheLinuxLimit) {
  // Once it has answered, the worker has named itself.
  AppTest::writeImageMagickDpx(file("one.dpx"), 8, 4, 10);
  tile->requestPreview(file("one.dpx"));
  ASSERT_TRUE(tile->waitFor(1));
  const std::vector<std::string> names = TestSupport::threadNamesOfProcess();
  EXPECT_NE(std::find(names.begin(), names.end(), "LMR ImagePrevie"), names.end());
}

// The middle frame of a sequence that ImageMagick wrote, as ImageMagick
// decodes it, with the one-blank summary line and no extra labels.
TEST_F(ImagePreviewThreadTest, SequencePreviewIsTheMiddleFrameAsImageMagickReadsIt) {
  for (int i = 1; i <= 3; ++i) {
    AppTest::writeImageMagickDpx(file("take_000" + std::to_string(i) + ".dpx"), 6 + 2 * i, 4, 10);
  }
  const std::string item = file("take_[0001-0003].dpx");
  tile->requestPreview(item);
  ASSERT_TRUE(tile->waitFor(1));
  Answer answer = tile->answers()[0];
  ASSERT_EQ(answer.error, "");
  EXPECT_EQ(answer.path, item);
  EXPECT_EQ(answer.frameIndex, 1);
  EXPECT_EQ(answer.frameCount, 3);
  EXPECT_TRUE(answer.extraTitles.empty());
  EXPECT_EQ(answer.summary, std::vector<std::string>{" "});
  ASSERT_EQ(answer.texture.getWidth(), 10);
  ASSERT_EQ(answer.texture.getHeight(), 4);
  const std::vector<uint16_t> expected = AppTest::imageMagickDecode(file("take_0002.dpx"));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 10; ++x) {
      const auto pixel = answer.texture.getPixel(x, y);
      for (int c = 0; c < 3; ++c) {
        // 10-bit codes: ImageMagick scales them to 16 bits by replication.
        EXPECT_NEAR(pixel[c], expected[(static_cast<size_t>(y) * 10 + x) * 3 + c], 64) << x << "," << y << "," << c;
      }
    }
  }
}

// A DPX frame's tile holds the snapshot keys its reader read on open: the
// frame is not opened again for them. A sequence's item names no frame of
// its own and its tile has none.
TEST_F(ImagePreviewThreadTest, DpxTilesHoldTheFramesSnapshotKeys) {
  AppTest::DpxFixture fixture;
  fixture.chunks.push_back({"KOVA.KORINMETADATA", AppTest::snapshotRecord("LOOK")});
  const std::string still = file("still.dpx");
  AppTest::writeDpx(still, fixture);
  for (int i = 1; i <= 3; ++i) AppTest::writeDpx(file("take_000" + std::to_string(i) + ".dpx"), fixture);
  {
    ClipTests::FileOpenCounter counter(still);
    tile->requestPreview(still);
    ASSERT_TRUE(tile->waitFor(1));
    // The reader's read of the headers on open, then the frame's.
    EXPECT_EQ(counter.count(), 2);
  }
  const std::string sequence = file("take_[0001-0003].dpx");
  tile->requestPreview(sequence);
  ASSERT_TRUE(tile->waitFor(2));
  EXPECT_EQ(tile->answerFor(still).metadata, (std::map<std::string, std::string>{
                                                 {kLookNameKey, ""},
                                                 {"com.kova.camera.ExposureIndexAsa", ""},
                                                 {"com.kova.camera.WhiteBalanceKelvin", ""},
                                                 {"com.kova.camera.ColorGammaSxS", "LOOK"}}));
  EXPECT_EQ(tile->answerFor(sequence).error, "");
  EXPECT_TRUE(tile->answerFor(sequence).metadata.empty());
}

// Unknown items get neither a preview nor an error: the answer to a later
// DPX request is the only one.
TEST_F(ImagePreviewThreadTest, ItemsWithoutARendererGetNoAnswer) {
  AppTest::writeImageMagickDpx(file("still.DPX"), 8, 4, 10);
  for (const char* name : {"A.kvl", "readme"}) {
    std::ofstream(file(name)) << "not a clip";
    tile->requestPreview(file(name));
  }
  tile->requestPreview(file("still.DPX"));
  ASSERT_TRUE(tile->waitFor(1));
  const std::vector<Answer> answers = tile->answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].path, file("still.DPX"));
  EXPECT_EQ(answers[0].error, "");
}

TEST_F(ImagePreviewThreadTest, BrokenFramesReportLeadingWithThumbnailFailure) {
  AppTest::writeImageMagickDpx(file("whole.dpx"), 8, 4, 10);
  std::string bytes;
  {
    std::ifstream in(file("whole.dpx"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"cut.dpx", bytes.substr(0, 900)},
      {"magic.dpx", "XXXX" + bytes.substr(4)},
      {"empty.dpx", ""},
  };
  for (const Case& c : cases) {
    std::ofstream(file(c.name), std::ios::binary) << c.content;
    tile->requestPreview(file(c.name));
  }
  ASSERT_TRUE(tile->waitFor(3));
  for (const Answer& answer : tile->answers()) {
    EXPECT_EQ(answer.error.rfind("Thumbnail generation failed.\n  - ", 0), 0u) << answer.error;
  }
}

TEST_F(ImagePreviewThreadTest, TracesTheRequestAndSuffixAtTheDebugLevel) {
  AppTest::writeImageMagickDpx(file("one.DPX"), 8, 4, 10);
  TestSupport::LogCapture log;
  tile->requestPreview(file("one.DPX"));
  ASSERT_TRUE(tile->waitFor(1));
  EXPECT_EQ(log.count("DBG: LMR - [ImagePreviewThread]ImagePreviewThread::setPreview - suffix dpx\n"), 1)
      << log.text();
}

TEST(ImagePreviewSummary, NamesTheLookPartsInTheirOrder) {
  struct Case {
    bool userLut, cdl, video;
    const char* summary;
  };
  const Case cases[] = {
      {false, false, false, ""},
      {true, false, false, " (3D LUT) "},
      {false, true, true, " (CDL+ VLP) "},
      {true, true, false, " (3D LUT + CDL) "},
      {true, true, true, " (3D LUT + CDL+ VLP) "},
      {false, false, true, " (VLP) "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LMR::ImagePreviewThread::lookSummary(c.userLut, c.cdl, c.video), c.summary) << c.summary;
}

// A QuickTime tile is the middle frame at the look's size, with the clip's
// look name among its rows and the summary of the look's parts.
TEST_F(ImagePreviewThreadTest, QuicktimeTilesNameTheLookAndItsParts) {
  struct Case {
    const char* name;
    Keys keys;
    const char* lookName;
    const char* summary;
  };
  const std::vector<Case> cases = {
      {"day.mov", cdlAndVideoLook("Day Look"), "Day Look", " (CDL+ VLP) "},
      {"lut.mov", cdlAndLutLook("Lut Look"), "Lut Look", " (3D LUT + CDL) "},
      {"plain.mov", {}, "", ""},
  };
  for (const Case& c : cases) {
    previewClips().writeMovie(file(c.name), c.keys);
    tile->requestPreview(file(c.name));
  }
  ASSERT_TRUE(tile->waitFor(cases.size()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer answer = tile->answerFor(file(c.name));
    ASSERT_EQ(answer.path, file(c.name)) << tile->answers()[0].error;
    EXPECT_EQ(answer.summary, std::vector<std::string>{c.summary});
    EXPECT_TRUE(answer.extraTitles.empty());
    const auto name = answer.metadata.find(kLookNameKey);
    EXPECT_EQ(name == answer.metadata.end() ? "" : name->second, c.lookName);
    EXPECT_EQ(answer.texture.getWidth(), kLookWidth);
    EXPECT_EQ(answer.texture.getHeight(), kLookHeight);
  }
}

// A tile asked for again comes from the kept tiles without reading the
// clip; a clip written anew since is read again.
TEST_F(ImagePreviewThreadTest, TilesAreKeptPerClipUntilTheClipChanges) {
  const std::string clip = file("kept.mov");
  previewClips().writeMovie(clip, cdlAndVideoLook("Kept Look"));
  tile->requestPreview(clip);
  ASSERT_TRUE(tile->waitFor(1));
  const Answer first = tile->answerFor(clip);
  ASSERT_EQ(first.error, "");
  {
    ClipTests::FileOpenCounter counter(clip);
    tile->requestPreview(clip);
    ASSERT_TRUE(tile->waitFor(2));
    EXPECT_EQ(counter.count(), 0);
  }
  const Answer again = tile->answers()[1];
  EXPECT_EQ(again.summary, first.summary);
  EXPECT_EQ(again.metadata, first.metadata);
  EXPECT_EQ(again.texture.getWidth(), first.texture.getWidth());

  previewClips().writeMovie(clip, {});
  std::filesystem::last_write_time(clip, std::filesystem::last_write_time(clip) + std::chrono::seconds(2));
  ClipTests::FileOpenCounter counter(clip);
  tile->requestPreview(clip);
  ASSERT_TRUE(tile->waitFor(3));
  EXPECT_GT(counter.count(), 0);
  EXPECT_EQ(tile->answers()[2].summary, std::vector<std::string>{""});
}

// The test look with the clip's LUT and the look's normalisation, applied
// by OpenColorIO (ASC CDL, the LUT tetrahedral) and numpy to the colours.
std::vector<std::array<int, 3>> openColorIoLook(const std::string& clip, const std::vector<std::array<int, 3>>& colours) {
  LMR::LookModel model;
  model.loadQuicktimeLook(clip);
  double gain = 0, offset = 0;
  EXPECT_EQ(model.getCameraImageCore()->getParameter(CameraImageCore::ParameterId::kNormalisationGain, gain), 0);
  EXPECT_EQ(model.getCameraImageCore()->getParameter(CameraImageCore::ParameterId::kNormalisationOffset, offset), 0);
  const AppTest::ClipLook look;
  std::ostringstream json;
  json.precision(17);
  const auto triple = [&json](const double* v) { json << "[" << v[0] << ", " << v[1] << ", " << v[2] << "]"; };
  json << R"({"lut_atom": ")" << lookAtom(kMasterLutKey) << R"(", "slope": )";
  triple(look.slope);
  json << R"(, "offset": )";
  triple(look.offset);
  json << R"(, "power": )";
  triple(look.power);
  json << R"(, "saturation": )" << look.saturation << R"(, "gain": )" << gain << R"(, "gain_offset": )" << offset
       << R"(, "pixels": [)";
  for (size_t p = 0; p < colours.size(); ++p)
    json << (p ? ", " : "") << "[" << colours[p][0] << ", " << colours[p][1] << ", " << colours[p][2] << "]";
  json << "]}";
  TestSupport::TemporaryFolder work("lumora-preview-reference");
  TestSupport::writeFile(work.file("look.json"), json.str());
  std::string output;
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(),
                                     std::string(LUMORA_SOURCE_DIR) + "/tests/app/clip_look_reference.py",
                                     work.file("look.json")},
                                    &output),
            0);
  std::istringstream lines(output);
  std::vector<std::array<int, 3>> expected;
  double r, g, b;
  while (lines >> r >> g >> b) expected.push_back({int(std::lround(r)), int(std::lround(g)), int(std::lround(b))});
  return expected;
}

// The tile of a clip with a CDL and a 3D LUT is the frame through
// OpenColorIO's ASC CDL and the clip's LUT, then the look's normalisation,
// over the picture the worker scaled for the look: within 4 codes, the
// calculator's 13-bit matrix steps carried through the LUT where it is
// steepest (2 codes elsewhere). Our
// decoder does not give ProRes patches back quite flat (some 30 codes from
// pixel to pixel, where ffmpeg's are flat), and the look's slopes carry that
// into the comparison over ffmpeg's decode.
TEST_F(ImagePreviewThreadTest, LutLookTileIsOpenColorIOsLookOverTheDecodedFrame) {
  const std::string clip = file("lut.mov");
  previewClips().writeMovie(clip, cdlAndLutLook("Lut Look"));
  ScaleKeepingThread keeping(window.get(), window->getThreadPool());
  keeping.start();
  RecordingTile keepingTile(&keeping);
  keepingTile.requestPreview(clip);
  ASSERT_TRUE(keepingTile.waitFor(1));
  Answer answer = keepingTile.answers()[0];
  ASSERT_EQ(answer.error, "");
  ASSERT_EQ(answer.texture.getWidth(), kLookWidth);
  ASSERT_EQ(answer.texture.getHeight(), kLookHeight);
  ASSERT_EQ(keeping.scaled.getWidth(), kLookWidth);
  const std::vector<std::array<int, 3>> looked = patchCentres(answer.texture);
  // Both pictures' patches through one start of OpenColorIO.
  std::vector<std::array<int, 3>> pictures = patchCentres(keeping.scaled);
  const std::vector<std::array<int, 3>> decoded = ffmpegPatchCentres(clip);
  pictures.insert(pictures.end(), decoded.begin(), decoded.end());
  const std::vector<std::array<int, 3>> reference = openColorIoLook(clip, pictures);
  ASSERT_EQ(reference.size(), 2u * kPatches);
  expectColoursNear(looked, {reference.begin(), reference.begin() + kPatches}, 4);
  expectColoursNear(looked, {reference.begin() + kPatches, reference.end()}, 160);
}

// The look is shown only over log-encoded pictures, and only over pixels
// that were read back: otherwise the tile is the whole frame as decoded,
// still with the summary of the clip's look.
TEST_F(ImagePreviewThreadTest, FrameWithoutTheLookWhenNotLogOrWhenScalingFails) {
  const std::string video = file("video.mov");
  previewClips().writeMovie(video, with(cdlAndVideoLook("Rec Look"), "com.kova.camera.ColorGammaSxS", "1:REC709"));
  const std::string log = file("log.mov");
  previewClips().writeMovie(log, cdlAndVideoLook("Day Look"));
  ScaleFailingThread failing(window.get(), window->getThreadPool());
  failing.start();
  RecordingTile failingTile(&failing);
  const std::vector<std::pair<std::string, RecordingTile*>> cases = {{video, tile.get()}, {log, &failingTile}};
  for (const auto& [clip, recorder] : cases) {
    SCOPED_TRACE(clip);
    recorder->requestPreview(clip);
    ASSERT_TRUE(recorder->waitFor(1));
    Answer answer = recorder->answers()[0];
    ASSERT_EQ(answer.error, "");
    EXPECT_EQ(answer.summary, std::vector<std::string>{" (CDL+ VLP) "});
    ASSERT_EQ(answer.texture.getWidth(), AppTest::PreviewClips::kWidth);
    ASSERT_EQ(answer.texture.getHeight(), AppTest::PreviewClips::kHeight);
    // Two ProRes decoders on flat patches: ours lands some 25 codes off
    // ffmpeg's (zimg's) conversion to RGB.
    expectColoursNear(patchCentres(answer.texture), ffmpegPatchCentres(clip), 32);
  }
}

// Orientations 8 and 9 mirror their own tile top to bottom; a clip after
// them without such an orientation is shown upright.
TEST_F(ImagePreviewThreadTest, OrientationMirrorsOnlyItsOwnClip) {
  const std::vector<std::pair<std::string, const char*>> clips = {
      {"upright.mov", nullptr}, {"eight.mov", "1:8"}, {"after.mov", nullptr}, {"nine.mov", "1:9"}, {"one.mov", "1:1"}};
  for (const auto& [name, orientation] : clips) {
    Keys keys;
    if (orientation) keys.emplace_back("com.kova.camera.ImageOrientation", orientation);
    previewClips().writeMovie(file(name), keys);
    tile->requestPreview(file(name));
  }
  ASSERT_TRUE(tile->waitFor(clips.size()));
  Answer upright = tile->answerFor(file("upright.mov"));
  ASSERT_EQ(upright.texture.getHeight(), kLookHeight);
  for (const auto& [name, orientation] : clips) {
    SCOPED_TRACE(name);
    Answer answer = tile->answerFor(file(name));
    ASSERT_EQ(answer.texture.getHeight(), kLookHeight);
    const bool mirrored = orientation && (std::string(orientation) == "1:8" || std::string(orientation) == "1:9");
    for (int p = 0; p < kPatches; ++p) {
      const auto [x, y] = AppTest::PreviewClips::patchCentre(p, kLookWidth, kLookHeight);
      const std::array<int, 3> expected = rgbAt(upright.texture, x, mirrored ? kLookHeight - 1 - y : y);
      const std::array<int, 3> actual = rgbAt(answer.texture, x, y);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], 1) << "patch " << p;
    }
  }
}

// An MXF tile is frame 1 with the header's look name, exposure index and
// white balance and no summary; the look only over a log target.
TEST_F(ImagePreviewThreadTest, MxfTilesShowTheHeaderRowsAndLookOnlyOverLog) {
  struct Case {
    const char* name;
    uint32_t target;
    int width;
    int height;
  };
  const Case cases[] = {
      {"log.mxf", 2, kLookWidth, kLookHeight},
      {"video.mxf", 0, AppTest::PreviewClips::kWidth, AppTest::PreviewClips::kHeight},
  };
  const AppTest::ClipLook look;
  for (const Case& c : cases) {
    previewClips().writeMxf(file(c.name), "Warm Look", look, c.target);
    tile->requestPreview(file(c.name));
  }
  ASSERT_TRUE(tile->waitFor(2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer answer = tile->answerFor(file(c.name));
    ASSERT_EQ(answer.path, file(c.name)) << tile->answers()[0].error;
    EXPECT_TRUE(answer.summary.empty());
    EXPECT_TRUE(answer.extraTitles.empty());
    EXPECT_EQ(answer.metadata, (std::map<std::string, std::string>{{kLookNameKey, "Warm Look"},
                                                                  {"com.kova.camera.ExposureIndexAsa", "800"},
                                                                  {"com.kova.camera.WhiteBalanceKelvin", "5600"}}));
    ASSERT_EQ(answer.texture.getWidth(), c.width);
    ASSERT_EQ(answer.texture.getHeight(), c.height);
    const std::vector<std::array<int, 3>> colours = patchCentres(answer.texture);
    int largest = 0;
    for (int p = 0; p < kPatches; ++p) {
      const std::array<uint16_t, 3> written = AppTest::PreviewClips::patchColour(p);
      for (int ch = 0; ch < 3; ++ch) largest = std::max(largest, std::abs(colours[p][ch] - written[ch]));
    }
    // Without the look the patches come back as written, up to ProRes; the
    // look moves them far.
    if (c.target == 0) {
      EXPECT_LE(largest, 256);
    } else {
      EXPECT_GT(largest, 2000);
    }
  }
}

namespace {

// How far a tile's picture is from one of ffmpeg's decoded frames: the mean
// absolute difference over a grid of points, in 16-bit codes.
double distanceToFfmpegFrame(sefra::Texture texture, const std::vector<uint16_t>& frames, int frame) {
  const int w = AppTest::CameraClips::kWidth;
  const int h = AppTest::CameraClips::kHeight;
  double sum = 0.0;
  int samples = 0;
  for (int y = 5; y < h; y += 19) {
    for (int x = 5; x < w; x += 23) {
      const std::array<int, 3> shown = rgbAt(texture, x, y);
      const size_t at = ((size_t(frame) * h + size_t(y)) * w + size_t(x)) * 3;
      for (int c = 0; c < 3; ++c, ++samples) sum += std::abs(shown[c] - int(frames.at(at + size_t(c))));
    }
  }
  return sum / samples;
}

// An MXF tile shows its second frame and tells the tile the clip's length,
// so that scrubbing it asks for further frames, each frame's tile kept. A
// clip of one frame shows that frame.
TEST_F(ImagePreviewThreadTest, MxfTilesScrubThroughTheClip) {
  const std::string clip = AppTest::cameraClips().foreignMxf;
  const int frames = AppTest::CameraClips::kFrames;
  const std::vector<uint16_t>& decoded = AppTest::ffmpegFrames(clip);
  ASSERT_EQ(decoded.size(), size_t(frames) * AppTest::CameraClips::kWidth * AppTest::CameraClips::kHeight * 3);
  tile->requestPreview(clip);
  ASSERT_TRUE(tile->waitFor(1));
  const Answer first = tile->answers()[0];
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(first.frameIndex, 1);
  EXPECT_EQ(first.frameCount, frames);
  EXPECT_LT(distanceToFfmpegFrame(first.texture, decoded, 1), distanceToFfmpegFrame(first.texture, decoded, 30));
  tile->requestFrame(30);
  ASSERT_TRUE(tile->waitFor(2));
  const Answer scrubbed = tile->answers()[1];
  ASSERT_EQ(scrubbed.error, "");
  EXPECT_EQ(scrubbed.frameIndex, 30);
  EXPECT_EQ(scrubbed.frameCount, frames);
  const double toOwn = distanceToFfmpegFrame(scrubbed.texture, decoded, 30);
  EXPECT_LT(toOwn, 256.0);
  EXPECT_LT(toOwn, distanceToFfmpegFrame(scrubbed.texture, decoded, 1) / 4);
  // Back and forth: both frames' tiles are kept.
  tile->requestFrame(1);
  tile->waitFor(3);
  tile->requestFrame(30);
  ASSERT_TRUE(tile->waitFor(4));
  EXPECT_EQ(tile->answers()[3].texture.getId(), scrubbed.texture.getId());

  const std::string single = AppTest::cachedClipFolder({"--clips", "foreign", "--frames", "1"}) + "/foreign.mxf";
  tile->requestPreview(single);
  ASSERT_TRUE(tile->waitFor(5));
  const Answer one = tile->answers()[4];
  EXPECT_EQ(one.error, "");
  EXPECT_EQ(one.frameIndex, 0);
  EXPECT_EQ(one.frameCount, 1);
}

// Scrubbing an MXF tile only decodes and renders: the clip's look is loaded
// once for the clip kept open, again once its file changes. The preview
// clip's two frames are one picture: the frame shown with the kept look is
// the one shown with the look just loaded, far from the colours written.
TEST_F(ImagePreviewThreadTest, MxfScrubLoadsTheLookOncePerClip) {
  const std::string log = file("log.mxf");
  previewClips().writeMxf(log, "Warm Look", AppTest::ClipLook(), 2);
  LookCountingThread counting(window.get(), window->getThreadPool());
  counting.start();
  RecordingTile scrubbed(&counting);
  scrubbed.requestPreview(log);
  ASSERT_TRUE(scrubbed.waitFor(1));
  scrubbed.requestFrame(0);
  ASSERT_TRUE(scrubbed.waitFor(2));
  const std::vector<Answer> logTiles = scrubbed.answers();
  ASSERT_EQ(logTiles[1].error, "");
  EXPECT_EQ(logTiles[1].frameIndex, 0);
  const std::vector<std::array<int, 3>> loaded = patchCentres(logTiles[0].texture);
  expectColoursNear(patchCentres(logTiles[1].texture), loaded, 1);
  EXPECT_GT(std::abs(loaded[0][0] - int(AppTest::PreviewClips::patchColour(0)[0])), 2000);
  EXPECT_EQ(counting.looks, 1);

  const std::string camera = file("camera.mxf");
  std::filesystem::copy_file(AppTest::cameraClips().cameraMxf, camera);
  scrubbed.requestPreview(camera);
  size_t answers = 3;
  ASSERT_TRUE(scrubbed.waitFor(answers));
  for (int frame : {10, 20, 30}) {
    scrubbed.requestFrame(frame);
    ASSERT_TRUE(scrubbed.waitFor(++answers));
    EXPECT_EQ(scrubbed.answers().back().frameIndex, frame);
  }
  EXPECT_EQ(counting.looks, 2);
  std::filesystem::last_write_time(camera, std::filesystem::last_write_time(camera) + std::chrono::seconds(2));
  scrubbed.requestFrame(40);
  ASSERT_TRUE(scrubbed.waitFor(++answers));
  EXPECT_EQ(counting.looks, 3);
  for (const Answer& answer : scrubbed.answers()) EXPECT_EQ(answer.error, "");
}

}  // namespace

// Each damaged clip gets the failure text with its reason, and the worker
// goes on to the next request.
TEST_F(ImagePreviewThreadTest, DamagedClipsReportTheirReasonAndTheWorkerGoesOn) {
  previewClips().writeMovie(file("whole.mov"), {});
  const std::string whole = TestSupport::readFile(file("whole.mov"));
  previewClips().writeMxf(file("whole.mxf"), "Warm Look", AppTest::ClipLook(), 2);
  const std::string wholeMxf = TestSupport::readFile(file("whole.mxf"));
  std::string cutCdl = lookAtom(kCdlKey);
  cutCdl.resize(cutCdl.size() - 8);
  struct Case {
    const char* name;
    std::string content;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"text.mov", "not a clip", ""},
      {"cut.mov", whole.substr(0, whole.size() / 2), ""},
      {"badlook.mov", "", "Error reading Quicktime look parameters."},
      {"text.mxf", "not a clip", "Preview image(mxf) is invalid."},
      {"cut.mxf", wholeMxf.substr(0, wholeMxf.size() / 2), "Preview image(mxf) is invalid."},
  };
  for (const Case& c : cases) {
    if (c.content.empty()) {
      previewClips().writeMovie(file(c.name), {{kLookNameKey, "1:Bad"}, {kCdlKey, "0:" + cutCdl}});
    } else {
      TestSupport::writeFile(file(c.name), c.content);
    }
    tile->requestPreview(file(c.name));
  }
  tile->requestPreview(file("whole.mov"));
  ASSERT_TRUE(tile->waitFor(cases.size() + 1));
  const std::vector<Answer> answers = tile->answers();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string lead = "Thumbnail generation failed.\n  - ";
    ASSERT_EQ(answers[i].error.rfind(lead + cases[i].reason, 0), 0u) << answers[i].error;
    // A reason follows the lead.
    EXPECT_GT(answers[i].error.size(), lead.size() + std::string(cases[i].reason).size() + 4) << answers[i].error;
  }
  EXPECT_EQ(answers.back().path, file("whole.mov"));
  EXPECT_EQ(answers.back().error, "");
  EXPECT_EQ(answers.back().texture.getWidth(), kLookWidth);
}

}  // namespace ImagePreviewThreadTests
