#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AppTestFiles.h"
#include "ViewerFixture.h"
#include "app/ImagePreviewThread.h"
#include "app/MainWindow.h"
#include "base/ErrorValue.h"
#include "guicomponents/ImagePreviewInterface.h"
#include "metadata/KovaRawHeader.h"
#include "sefra/Texture.h"
#include "support/ThreadNames.h"

namespace {

using Kind = LMR::ImagePreviewThread::Kind;

struct Answer {
  std::string path;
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
  void setPreview(const std::string& path, int frameIndex, int frameCount, const sefra::Texture& texture,
                  const std::vector<std::string>& extraTitles, const std::vector<std::string>& summary,
                  const KovaRawHeader&, std::map<std::string, std::string>) override {
    Answer answer{path, frameIndex, frameCount, texture, extraTitles, summary, ""};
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
    thread = std::make_unique<LMR::ImagePreviewThread>(window.get());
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
      {"/c/A.Dpx", "/c/A.Dpx", Kind::None},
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

// QuickTime, MXF and unknown items get neither a preview nor an error: the
// answer to a later DPX request is the only one.
TEST_F(ImagePreviewThreadTest, ItemsWithoutARendererGetNoAnswer) {
  AppTest::writeImageMagickDpx(file("still.DPX"), 8, 4, 10);
  for (const char* name : {"clip.mov", "clip.mxf", "A.Dpx", "readme"}) {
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

TEST_F(ImagePreviewThreadTest, WritesTheRequestAndSuffixToStandardOutput) {
  AppTest::writeImageMagickDpx(file("one.DPX"), 8, 4, 10);
  testing::internal::CaptureStdout();
  tile->requestPreview(file("one.DPX"));
  ASSERT_TRUE(tile->waitFor(1));
  const std::string output = testing::internal::GetCapturedStdout();
  // The DPX reader's log lines may follow.
  EXPECT_EQ(output.rfind("LMR - [ImagePreviewThread]ImagePreviewThread::setPreview - suffix dpx\n", 0), 0u) << output;
}
