#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/Viewer.h"
#include "guicomponents/image/TextureImage.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"

using namespace GuiComponents;

namespace {

class WindowViewer : public Viewer {
 public:
  using Viewer::Viewer;
  bool isPlaying() override { return false; }
};

// A screenshot of the window read from ImageMagick's PPM.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  std::array<int, 3> at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Screenshot screenshot(const std::string& windowId, const std::string& path) {
  Screenshot shot;
  if (TestSupport::runProgram({"import", "-window", windowId, "-depth", "8", "ppm:" + path}) != 0) return shot;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> shot.width >> shot.height >> maximum;
  in.get();
  shot.rgb.resize(static_cast<size_t>(shot.width) * shot.height * 3);
  in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
  return shot;
}

// Left half red, right half blue, 200 x 100.
std::vector<uint8_t> halvesFrame() {
  std::vector<uint8_t> b64a(200 * 100 * 8, 0);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      uint8_t* pixel = b64a.data() + (static_cast<size_t>(y) * 200 + x) * 8;
      uint8_t* channel = pixel + (x < 100 ? 2 : 6);
      channel[0] = channel[1] = 0xFF;
    }
  return b64a;
}

class ViewerWindowTest : public GuiTest::DesktopTest {
 protected:
  void SetUp() override {
    GuiTest::DesktopTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    baker = std::make_unique<QBaker>(1);
    pool = std::make_unique<ThreadPool>("frames", 2);
    viewer = std::make_unique<WindowViewer>(mWindow.get(), baker.get());
    viewer->resize(400, 300);
    std::shared_ptr<void> none;
    frame = std::make_shared<TextureImage>(mWindow->getGpu(), none);
    frame->threadPool = pool.get();
    const std::vector<uint8_t> b64a = halvesFrame();
    frame->copyDataFrom(b64a.data(), 200, 100, 200 * 8);
    baker->push(frame);
    ASSERT_TRUE(pumpUntil([&] { return viewer->getImage() == frame; }));
  }
  void TearDown() override {
    viewer.reset();
    frame.reset();
    baker.reset();
    pool.reset();
    GuiTest::DesktopTest::TearDown();
  }

  Screenshot shoot() {
    mApplication->runPasses(2);
    return screenshot(xWindowId(), folder.file("shot.ppm"));
  }

  TestSupport::TemporaryFolder folder;
  std::unique_ptr<QBaker> baker;
  std::unique_ptr<ThreadPool> pool;
  std::unique_ptr<WindowViewer> viewer;
  std::shared_ptr<TextureImage> frame;
};

bool isGrey(const std::array<int, 3>& c) { return c[0] == c[1] && c[1] == c[2] && c[0] > 30 && c[0] < 45; }
bool isRed(const std::array<int, 3>& c) { return c[0] > 240 && c[1] < 10 && c[2] < 10; }
bool isBlue(const std::array<int, 3>& c) { return c[2] > 240 && c[0] < 10 && c[1] < 10; }

}  // namespace

// At fit zoom (2) the 200 x 100 frame fills the width and sits centred
// vertically; at 1:1 it is centred both ways; its left half stays left.
TEST_F(ViewerWindowTest, FrameSitsCentred) {
  EXPECT_EQ(viewer->getZoom().x, 2.0);
  Screenshot shot = shoot();
  ASSERT_EQ(shot.width, 400);
  EXPECT_TRUE(isGrey(shot.at(200, 45))) << "above the picture";
  EXPECT_TRUE(isRed(shot.at(5, 55)));
  EXPECT_TRUE(isRed(shot.at(195, 245)));
  EXPECT_TRUE(isBlue(shot.at(205, 55)));
  EXPECT_TRUE(isBlue(shot.at(395, 245)));
  EXPECT_TRUE(isGrey(shot.at(200, 255))) << "below the picture";

  viewer->zoomOneToOne();
  shot = shoot();
  EXPECT_TRUE(isGrey(shot.at(95, 150)));
  EXPECT_TRUE(isRed(shot.at(101, 101)));
  EXPECT_TRUE(isBlue(shot.at(299, 199)));
  EXPECT_TRUE(isGrey(shot.at(305, 150)));
}

// Real pointer input: a drag pans by whole image pixels, a wheel notch moves
// by ten times five over the zoom.
TEST_F(ViewerWindowTest, DragAndWheelPan) {
  viewer->setZoom(4.0, true);
  viewer->setOffset(10, 5);
  xdotool({"mousemove", "--window", xWindowId(), "200", "150"});
  ASSERT_TRUE(pumpUntil([&] { return mWindow->getMousePosition().x == 200 && mWindow->getMousePosition().y == 150; }));
  xdotool({"mousedown", "1"});
  xdotool({"mousemove", "--window", xWindowId(), "180", "138"});
  xdotool({"mouseup", "1"});
  ASSERT_TRUE(pumpUntil([&] { return viewer->getOffset().x != 10; }));
  EXPECT_EQ(viewer->getOffset().x, 15.0);
  EXPECT_EQ(viewer->getOffset().y, 8.0);

  xdotool({"click", "5"});
  ASSERT_TRUE(pumpUntil([&] { return viewer->getOffset().y != 8.0; }));
  const double afterWheel = viewer->getOffset().y;
  EXPECT_DOUBLE_EQ(std::abs(afterWheel - 8.0), 10.0 / 4.0 * 5.0);
}

// In pick mode a click emits the image pixel under the pointer.
TEST_F(ViewerWindowTest, PickModeClickEmitsThePixel) {
  viewer->zoomOneToOne();
  viewer->setMouseMode(2);
  std::vector<std::pair<int, int>> picked;
  viewer->pixelPicked.connect([&](int x, int y, int) { picked.emplace_back(x, y); });
  xdotool({"mousemove", "--window", xWindowId(), "150", "120"});
  xdotool({"click", "1"});
  ASSERT_TRUE(pumpUntil([&] { return !picked.empty(); }));
  EXPECT_EQ(picked[0], (std::pair<int, int>{50, 20}));
}
