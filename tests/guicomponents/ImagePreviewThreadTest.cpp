#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DpxPreviewThread.h"
#include "support/TemporaryFolder.h"
#include "support/ThreadNames.h"
#include "support/gui/WidgetFixture.h"

using PreviewTest::Answer;
using PreviewTest::DpxPreviewThread;
using PreviewTest::RecordingTile;

namespace {

class ImagePreviewThreadTest : public GuiTest::WidgetTest {
 protected:
  void SetUp() override {
    GuiTest::WidgetTest::SetUp();
    if (IsSkipped()) return;
    folder = std::make_unique<TestSupport::TemporaryFolder>("lumora-preview-thread");
    thread = std::make_unique<DpxPreviewThread>(mWindow.get());
  }
  void TearDown() override {
    tiles.clear();
    thread.reset();
    folder.reset();
    GuiTest::WidgetTest::TearDown();
  }
  RecordingTile& tile() {
    tiles.push_back(std::make_unique<RecordingTile>(thread.get()));
    return *tiles.back();
  }
  // The red code of the answer's texture, read in the test's own context.
  static int frameShown(const Answer& answer) {
    Answer copy = answer;
    return PreviewTest::frameOfRed(copy.texture.getPixel(1, 1)[0]);
  }
  std::string dir() const { return folder->path(); }

  std::unique_ptr<TestSupport::TemporaryFolder> folder;
  std::unique_ptr<DpxPreviewThread> thread;
  std::vector<std::unique_ptr<RecordingTile>> tiles;
};

}  // namespace

// A sequence's preview shows its middle frame, (n - 1) / 2; a plain file is
// rendered as it is with the index -1 and one frame. The texture made on the
// worker's context reads back in the test's context.
TEST_F(ImagePreviewThreadTest, PreviewRequestsRenderTheMiddleFrameInOrder) {
  struct Case {
    const char* name;
    int frames;
    const char* shown;
    int expectedIndex;
    const char* expectedFile;
  };
  const Case cases[] = {
      {"ten", 10, "ten_[0001-0010].dpx", 4, "ten_0005.dpx"},
      {"nine", 9, "nine_[0001-0009].dpx", 4, "nine_0005.dpx"},
      {"two", 2, "two_[0001-0002].dpx", 0, "two_0001.dpx"},
      {"still", 0, "still.dpx", -1, "still.dpx"},
  };
  std::vector<RecordingTile*> asked;
  for (const Case& c : cases) {
    PreviewTest::writeFrames(dir(), c.name, c.frames);
    asked.push_back(&tile());
    asked.back()->requestPreview(dir() + "/" + c.shown);
  }
  thread->start();
  for (size_t i = 0; i < asked.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(asked[i]->waitForAnswers(1));
    const Answer answer = asked[i]->answers()[0];
    ASSERT_EQ(answer.error, "");
    EXPECT_EQ(answer.frameIndex, c.expectedIndex);
    EXPECT_EQ(answer.frameCount, c.frames == 0 ? 1 : c.frames);
    EXPECT_TRUE(answer.busyDuringAnswer);
    EXPECT_EQ(thread->calls()[i].framePath, dir() + "/" + c.expectedFile);
    EXPECT_EQ(frameShown(answer), c.frames == 0 ? 0 : c.expectedIndex);
  }
  const auto calls = thread->calls();
  ASSERT_EQ(calls.size(), asked.size());
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_NE(calls[i].framePath.find(cases[i].name), std::string::npos);
  // The worker clears a tile's busy flag after handing the answer over, so
  // the flags are read once it has finished.
  thread->stop();
  for (RecordingTile* tile : asked) EXPECT_FALSE(tile->isBusy());
}

// Frame requests overtake queued previews, and of several posted before the
// worker gets to them only the last is served, whichever tile posted it.
TEST_F(ImagePreviewThreadTest, OnlyTheLastFrameRequestIsServedAndItGoesFirst) {
  PreviewTest::writeFrames(dir(), "shot", 10);
  const std::string sequence = dir() + "/shot_[0001-0010].dpx";
  RecordingTile& first = tile();
  RecordingTile& second = tile();
  RecordingTile& scrubbed = tile();
  RecordingTile& other = tile();
  first.requestPreview(sequence);
  second.requestPreview(sequence);
  scrubbed.requestPreview(sequence);
  other.requestPreview(sequence);
  // The previews of the last two tiles are served first as frame requests
  // wait in front of them; the tiles of withdrawn frame requests stay as they were.
  other.requestFrame(2);
  scrubbed.requestFrame(7);
  scrubbed.requestFrame(8);
  scrubbed.requestFrame(8);
  EXPECT_EQ(thread->countMessages(GuiComponents::ImagePreviewThread::FrameRequest), 1u);
  EXPECT_EQ(thread->getQueueSize(), 5u);

  thread->start();
  ASSERT_TRUE(first.waitForAnswers(1));
  ASSERT_TRUE(second.waitForAnswers(1));
  ASSERT_TRUE(scrubbed.waitForAnswers(2));
  ASSERT_TRUE(other.waitForAnswers(1));
  const auto calls = thread->calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].frameIndex, 8);
  EXPECT_EQ(calls[0].framePath, dir() + "/shot_0009.dpx");
  for (size_t i = 1; i < calls.size(); ++i) EXPECT_EQ(calls[i].frameIndex, 4) << i;
  EXPECT_EQ(frameShown(scrubbed.answers()[0]), 8);
  EXPECT_EQ(other.answers().size(), 1u);
  EXPECT_EQ(other.resets(), 0);
}

// Withdrawing previews leaves the one in service and the frame requests; the
// withdrawn tiles are reset so that they ask again when next drawn.
TEST_F(ImagePreviewThreadTest, ClearingPreviewsKeepsTheOneInServiceAndFrameRequests) {
  PreviewTest::writeFrames(dir(), "a", 3);
  const std::string sequence = dir() + "/a_[0001-0003].dpx";
  RecordingTile& served = tile();
  RecordingTile& queued1 = tile();
  RecordingTile& queued2 = tile();
  RecordingTile& scrubbed = tile();
  served.requestPreview(sequence);
  queued1.requestPreview(sequence);
  queued2.requestPreview(sequence);
  thread->closeGate();
  thread->start();
  ASSERT_TRUE(thread->waitForCalls(1));
  scrubbed.requestPreview(sequence);
  thread->clearPreviewRequests();
  scrubbed.requestFrame(2);
  EXPECT_EQ(thread->getQueueSize(), 1u);
  EXPECT_EQ(queued1.resets() + queued2.resets() + scrubbed.resets(), 3);
  EXPECT_EQ(served.resets(), 0);
  EXPECT_FALSE(queued1.isRequested());
  EXPECT_EQ(queued1.outstanding.load(), 0);
  thread->openGate();

  ASSERT_TRUE(served.waitForAnswers(1));
  ASSERT_TRUE(scrubbed.waitForAnswers(1));
  EXPECT_EQ(served.answers()[0].frameIndex, 1);
  EXPECT_EQ(scrubbed.answers()[0].frameIndex, 2);
  EXPECT_EQ(thread->calls().size(), 2u);
  EXPECT_TRUE(queued1.answers().empty());
  EXPECT_TRUE(queued2.answers().empty());
}

// Every failure of one request reaches its tile as an error text, the busy
// mark is cleared and the worker serves the next request.
TEST_F(ImagePreviewThreadTest, FailuresAnswerTheTileAndTheWorkerGoesOn) {
  PreviewTest::writeFrames(dir(), "f", 4);
  const std::string sequence = dir() + "/f_[0001-0004].dpx";
  struct Case {
    int failure;
    int frame;
    const char* error;
  };
  const Case cases[] = {
      {1, -1, "Thumbnail generation failed.\n  - Preview image is invalid."},
      {2, -1, "Thumbnail generation failed.\n  - The frame could not be decoded."},
      {3, -1, "Thumbnail generation failed.\n  - 'not an error value' in thread 'ImagePreview'"},
      // A frame past the end of the sequence: no file name for it.
      {0, 9, "Thumbnail generation failed."},
      {0, -1, ""},
  };
  thread->start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    thread->failure = c.failure;
    RecordingTile& asked = tile();
    asked.requestPreview(sequence);
    ASSERT_TRUE(asked.waitForAnswers(1));
    if (c.frame >= 0) asked.requestFrame(c.frame);
    const size_t expected = c.frame >= 0 ? 2 : 1;
    ASSERT_TRUE(asked.waitForAnswers(expected));
    ASSERT_TRUE(pumpUntil([&asked] { return asked.outstanding.load() == 0; }));
    const Answer answer = asked.answers()[expected - 1];
    EXPECT_EQ(answer.error.substr(0, std::string(c.error).size()), c.error);
    if (c.frame >= 0) {
      EXPECT_GT(answer.error.size(), std::string(c.error).size());
    }
    EXPECT_TRUE(answer.busyDuringAnswer);
    EXPECT_FALSE(asked.isBusy());
  }
  EXPECT_TRUE(thread->isRunning());
  EXPECT_FALSE(thread->getError().isError);
}

// The worker is named for the system's thread lists; the name is the
// thread's from construction unless renamed before the start.
TEST_F(ImagePreviewThreadTest, WorkerIsNamedImagePreview) {
  thread->start();
  RecordingTile& asked = tile();
  asked.requestPreview(PreviewTest::writeFrames(dir(), "named", 0));
  ASSERT_TRUE(asked.waitForAnswers(1));
  const auto names = TestSupport::threadNamesOfProcess();
  EXPECT_NE(std::find(names.begin(), names.end(), "ImagePreview"), names.end());
}

// A tile destroyed with requests still queued withdraws them, and one in
// service waits for its answer: the worker never answers a tile that is gone
// (the sanitizer runs catch a late answer).
TEST_F(ImagePreviewThreadTest, DestroyedTilesWithdrawTheirRequests) {
  PreviewTest::writeFrames(dir(), "d", 3);
  const std::string sequence = dir() + "/d_[0001-0003].dpx";
  auto inService = std::make_unique<RecordingTile>(thread.get());
  inService->requestPreview(sequence);
  thread->closeGate();
  thread->start();
  ASSERT_TRUE(thread->waitForCalls(1));
  auto queued = std::make_unique<RecordingTile>(thread.get());
  queued->requestPreview(sequence);
  queued->requestFrame(2);
  RecordingTile& after = tile();
  after.requestPreview(sequence);
  EXPECT_EQ(queued->outstanding.load(), 2);
  queued.reset();
  EXPECT_EQ(thread->getQueueSize(), 1u);

  std::thread destroyer([&inService] { inService.reset(); });
  thread->openGate();
  destroyer.join();
  ASSERT_TRUE(after.waitForAnswers(1));
  const auto calls = thread->calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].frameIndex, 1);
}
