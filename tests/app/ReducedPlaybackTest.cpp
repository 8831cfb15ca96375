// A frame much larger than the viewer plays reduced: the screen shows what
// the full-size frame shows, and the frame a playback stops on is full size
// again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "AppTestFiles.h"
#include "MainWindowFixture.h"
#include "ViewerFixture.h"
#include "app/playback/PlaybackThread.h"
#include "app/viewer/Viewer.h"
#include "app/viewer/ViewerMessages.h"
#include "app/window/MainWindow.h"
#include "gui/ApplicationWindows.h"
#include "guicomponents/image/Image.h"
#include "sefra/Texture.h"
#include "support/ExternalProgram.h"
#include "support/GeneratedFolder.h"
#include "support/TemporaryFolder.h"

namespace ReducedPlaybackTests {

namespace {

constexpr int kWidth = 2890;
constexpr int kHeight = 1626;

// ffmpeg's colour bars in ProRes 422 HQ: large flat fields, the same in
// every frame. Made once per build.
std::string barsClip() {
  const std::vector<std::string> encode = {
      "ffmpeg",     "-v",
      "error",      "-y",
      "-f",         "lavfi",
      "-i",         "smptehdbars=size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) + ":rate=24",
      "-frames:v",  "6",
      "-c:v",       "prores_aw",
      "-profile:v", "3",
      "-pix_fmt",   "yuv422p10le",
      "bars.mxf"};
  std::string key;
  for (const std::string& argument : encode) key += argument + '\0';
  const std::string folder = TestSupport::generatedFolder(AppTest::fixtureCache(), key, [&](const std::string& into) {
    std::vector<std::string> inFolder = encode;
    inFolder.back() = into + "/bars.mxf";
    return TestSupport::runProgram(inFolder) == 0;
  });
  return folder + "/bars.mxf";
}

class ReducedPlaybackTest : public MainWindowFixture {
 protected:
  bool runUntil(const std::function<bool()>& condition) {
    for (int pass = 0; pass < 4000; ++pass) {
      if (condition()) return true;
      application->runPasses(1);
    }
    return condition();
  }

  Screenshot shoot(const std::string& name) {
    std::string id;
    runUntil([&] {
      id = findXWindow(mTitle);
      return !id.empty();
    });
    if (id.empty()) return Screenshot();
    return importXWindow(id, home->file(name + ".png"));
  }

  const std::string mTitle = "Lumora reduced playback " + std::to_string(getpid());
};

// Every channel of the 7 x 7 pixels around (x, y) the same.
bool flatAround(const Screenshot& shot, int x, int y) {
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      for (int c = 0; c < 3; ++c)
        if (shot.at(x + dx, y + dy, c) != shot.at(x, y, c)) return false;
  return true;
}

}  // namespace

// The bars fill the viewer at well under half their size: played, each
// frame goes up reduced, and where the bars are flat the screen shows the
// codes of the still frame within one; stopped, the frame is full size, and
// so is every frame played with the pixel picker on.
TEST_F(ReducedPlaybackTest, AFrameMuchLargerThanTheViewerPlaysReducedAndStopsFullSize) {
  std::string clip;
  try {
    clip = barsClip();
  } catch (const std::runtime_error& error) {
    FAIL() << "ffmpeg could not write the clip: " << error.what();
  }
  window->initGui();
  window->setTitle(mTitle);
  window->show();
  LMR::Viewer& viewer = *window->getViewer();
  const std::shared_ptr<GuiComponents::Image> before = viewer.getImage();
  const auto textureWidth = [&] { return viewer.getImage()->getTexture().getWidth(); };
  window->openCommandLineFile({clip});
  ASSERT_TRUE(runUntil([&] { return viewer.getImage() != before && viewer.getImage()->getWidth() == kWidth; }));
  ASSERT_LE(viewer.getZoom().x, 0.5);
  ASSERT_EQ(textureWidth(), kWidth) << "a still frame at full size";
  // The opening's notices fade over a few seconds: on a loaded machine the
  // shots below would catch them at different stages.
  window->getViewerMessages()->hide();
  application->runPasses(2);
  const Screenshot still = shoot("reduced-playback-still");

  LMR::PlaybackThread& playback = *window->getPlaybackThread();
  playback.configureLoopMode(1);
  playback.play();
  ASSERT_TRUE(runUntil([&] { return viewer.isPlaying() && textureWidth() < kWidth; }));
  const int factor = static_cast<int>(1 / viewer.getZoom().x);
  EXPECT_EQ(textureWidth(), (kWidth + factor - 1) / factor);
  EXPECT_EQ(viewer.getImage()->getTexture().getHeight(), (kHeight + factor - 1) / factor);
  EXPECT_EQ(viewer.getImage()->getWidth(), kWidth);
  EXPECT_EQ(viewer.getImage()->getHeight(), kHeight);
  const Screenshot played = shoot("reduced-playback-played");
  EXPECT_LT(textureWidth(), kWidth) << "the screenshot shows a reduced frame";

  playback.stop();
  ASSERT_TRUE(runUntil([&] { return !viewer.isPlaying() && textureWidth() == kWidth; }))
      << "the frame the playback stopped on is not full size";
  const Screenshot stopped = shoot("reduced-playback-stopped");

  // The pixel picker reads the frame's own pixels: played frames go up
  // whole while it is on.
  viewer.setPixelPickerEnabled(1);
  const std::shared_ptr<GuiComponents::Image> onStop = viewer.getImage();
  playback.play();
  ASSERT_TRUE(runUntil([&] { return viewer.isPlaying() && viewer.getImage() != onStop; }));
  EXPECT_EQ(textureWidth(), kWidth) << "a frame played under the pixel picker";
  playback.stop();
  viewer.setPixelPickerEnabled(0);

  ASSERT_GT(still.width, 0);
  ASSERT_EQ(played.width, still.width);
  ASSERT_EQ(stopped.width, still.width);
  const int left = viewer.getX(true);
  const int top = viewer.getY(true);
  int compared = 0;
  int worst = 0;
  int differentFromStill = 0;
  for (int y = top + 3; y < top + viewer.getHeight() - 3; ++y) {
    for (int x = left + 3; x < left + viewer.getWidth() - 3; ++x) {
      for (int c = 0; c < 3; ++c) differentFromStill += stopped.at(x, y, c) != still.at(x, y, c) ? 1 : 0;
      if (!flatAround(still, x, y) || !flatAround(played, x, y)) continue;
      ++compared;
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(played.at(x, y, c) - still.at(x, y, c)));
    }
  }
  EXPECT_GT(compared, viewer.getWidth() * viewer.getHeight() / 2) << "too little of the picture is flat";
  EXPECT_LE(worst, 1);
  EXPECT_EQ(differentFromStill, 0) << "the stopped frame differs from the still";
}

}  // namespace ReducedPlaybackTests
