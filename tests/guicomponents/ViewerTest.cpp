#include <gtest/gtest.h>

#include <GL/glew.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "gui/MouseEvent.h"
#include "gui/RedrawRequest.h"
#include "gui/Window.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/Viewer.h"
#include "guicomponents/image/Image.h"
#include "guicomponents/image/TextureImage.h"
#include "luts/CLUT.h"
#include "sefra/Shader.h"
#include "sefra/Texture.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/sefra1DLUT.h"
#include "sefra/sefra3DLUT.h"
#include "support/ExternalProgram.h"
#include "support/TemporaryFolder.h"
#include "support/gui/TestWindow.h"
#include "support/sefra/GpuFixture.h"

using namespace GuiComponents;

namespace {

// A window without platform whose objects draw on the test's GPU object.
class ViewerWindow : public GuiTest::TestWindow {
 public:
  ViewerWindow(sefra::Gpu* gpu, int width, int height) : TestWindow(width, height, gpu) {}
};

class TestViewer : public Viewer {
 public:
  using Viewer::Viewer;
  bool isPlaying() override { return playing; }
  using Viewer::takeFrames;
  bool playing = false;
};

// A frame without picture that counts the frames the baker has begun to
// make ready: once the last has begun, those before it wait for the viewer.
class CountedFrame : public Image {
 public:
  struct Count {
    std::mutex mutex;
    std::condition_variable changed;
    int begun = 0;
    void waitFor(int frames) {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return begun >= frames; });
    }
  };
  CountedFrame(Count& count, int64_t number) : Image(nullptr), mCount(count) { setFrameNumber(number); }
  int getWidth() const override { return 1; }
  int getHeight() const override { return 1; }
  std::string getClassName() const override { return "CountedFrame"; }
  void synchronize() override {
    std::lock_guard<std::mutex> lock(mCount.mutex);
    ++mCount.begun;
    mCount.changed.notify_all();
  }

 private:
  Count& mCount;
};

// A viewer of width x height in its window, and a frame of the given size
// pushed through the baker and taken by one draw.
struct ViewerSetup {
  ViewerSetup(sefra::Gpu* gpu, int width, int height)
      : window(gpu, width, height), baker(1), pool("frames", 2), viewer(&window, &baker) {
    viewer.setSize(width, height);
  }

  std::shared_ptr<TextureImage> frame(int width, int height, const std::vector<uint8_t>& b64a = {}) {
    std::shared_ptr<void> none;
    auto image = std::make_shared<TextureImage>(window.getGpu(), none);
    image->threadPool = &pool;
    std::vector<uint8_t> pixels(b64a);
    if (pixels.empty()) pixels.assign(static_cast<size_t>(width) * height * 8, 0x40);
    image->copyDataFrom(pixels.data(), width, height, static_cast<size_t>(width) * 8);
    return image;
  }

  // Shows the frame the way a draw takes it from the baker.
  void show(const std::shared_ptr<Image>& image) {
    baker.push(image);
    double rate = 0;
    while (viewer.getImage() != image) viewer.takeFrames(rate);
  }

  ViewerWindow window;
  QBaker baker;
  ThreadPool pool;
  TestViewer viewer;
};

}  // namespace

TEST_F(GpuFixture, ViewerWithoutFrame) {
  ViewerSetup setup(gpu.get(), 400, 300);
  EXPECT_EQ(setup.viewer.getFitZoom(), 1.0);
  Gui::Xy<int> point(10, 10);
  EXPECT_FALSE(setup.viewer.screenToImage(point));
  try {
    setup.viewer.renderTo();
    FAIL() << "no frame";
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "No image loaded for rendering!");
  }
}

TEST_F(GpuFixture, ViewerZoomSteps) {
  ViewerSetup setup(gpu.get(), 400, 300);
  setup.show(setup.frame(200, 100));
  TestViewer& viewer = setup.viewer;
  struct Case {
    double from;
    bool in;
    double to;
  };
  const Case cases[] = {{0.95, true, 1.0}, {1.0, true, 2.0}, {0.5, true, 0.6}, {1.0, false, 0.9},
                        {1.5, false, 1.0}, {2.0, false, 1.0}, {0.05, false, 0.05}};
  for (const Case& c : cases) {
    viewer.setZoom(c.from, true);
    c.in ? viewer.zoomIn() : viewer.zoomOut();
    EXPECT_NEAR(viewer.getZoom().x, c.to, 1e-9) << c.from << (c.in ? " in" : " out");
  }
  viewer.setZoom(1.0, true);
  for (int i = 0; i < 10; ++i) viewer.zoomIn();
  EXPECT_EQ(viewer.getZoom().x, 9.0);
  viewer.zoomToFit();
  EXPECT_EQ(viewer.getZoom().x, 2.0);
  viewer.setSize(100, 300);
  EXPECT_EQ(viewer.getZoom().x, 0.5) << "fitted again after a resize";
  viewer.zoomIn();
  viewer.setSize(400, 300);
  EXPECT_NEAR(viewer.getZoom().x, 0.6, 1e-9) << "a chosen zoom stays after a resize";
}

TEST_F(GpuFixture, ViewerZoomLimitsBelowTheFit) {
  ViewerSetup setup(gpu.get(), 30, 30);
  setup.show(setup.frame(1000, 1000));
  EXPECT_NEAR(setup.viewer.getFitZoom(), 0.03, 1e-12);
  setup.viewer.setZoom(0.04, false);
  EXPECT_EQ(setup.viewer.getZoom().x, 0.04);
  setup.viewer.setZoom(0.02, false);
  EXPECT_EQ(setup.viewer.getZoom().x, 0.05);
}

// Picture coordinates both ways, the wheel, a drag, and picking in mode 2.
TEST_F(GpuFixture, ViewerMouseAndMapping) {
  ViewerSetup setup(gpu.get(), 400, 300);
  setup.show(setup.frame(200, 100));
  TestViewer& viewer = setup.viewer;
  viewer.setZoom(1.0, true);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{199, 99}, std::pair{57, 31}}) {
    Gui::Xy<double> screen(x, y);
    ASSERT_TRUE(viewer.imageToScreen(screen));
    Gui::Xy<int> back(static_cast<int>(screen.x), static_cast<int>(screen.y));
    ASSERT_TRUE(viewer.screenToImage(back));
    EXPECT_EQ(back.x, x);
    EXPECT_EQ(back.y, y);
  }
  Gui::Xy<int> margin(50, 50);
  EXPECT_FALSE(viewer.screenToImage(margin)) << "the centred margin is outside the picture";

  std::vector<std::array<int, 3>> picked;
  viewer.pixelPicked.connect([&](int x, int y, int button) { picked.push_back({x, y, button}); });
  viewer.setMouseMode(2);
  Gui::MouseEvent press(150, 150, 0, 0);
  viewer.mousePressEvent(press);
  Gui::MouseEvent outside(10, 10, 0, 0);
  viewer.mousePressEvent(outside);
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0], (std::array<int, 3>{50, 50, 0}));

  viewer.setZoom(0.5, true);
  viewer.setOffset(0, 0);
  Gui::MouseEvent wheel(100, 100, 0, Gui::Xy<double>(0, 1), 0);
  viewer.mouseWheelEvent(wheel);
  EXPECT_EQ(viewer.getOffset().y, -10.0);

  setup.window.modifiers = 1;
  viewer.setZoom(4.0, true);
  viewer.setOffset(20, 10);
  Gui::MouseEvent start(100, 100, 0, 0);
  viewer.mousePressEvent(start);
  Gui::MouseEvent move(90, 107, 0, 0);
  viewer.mouseMoveEvent(move);
  EXPECT_EQ(viewer.getOffset().x, 22.0) << "a shift drag pans in pick mode";
  EXPECT_EQ(viewer.getOffset().y, 9.0);
  Gui::MouseEvent release(90, 107, 0, 0);
  viewer.mouseReleaseEvent(release);
  EXPECT_EQ(picked.size(), 1u);
}

// Frames are taken one per draw, oldest first, paused and playing without a
// rate alike: a draw that comes late shows the frames that came meanwhile
// in turn, each asking for the draw of the next, instead of passing over
// them. A jump or a negative frame number adds at most the buffer's
// capacity of intervals and leaves the draw at once.
TEST_F(GpuFixture, ViewerFrameIntake) {
  ViewerSetup setup(gpu.get(), 64, 64);
  TestViewer& viewer = setup.viewer;
  std::vector<std::shared_ptr<TextureImage>> frames;
  for (int n = 1; n <= 3; ++n) {
    frames.push_back(setup.frame(4, 4));
    frames.back()->setFrameNumber(n);
  }
  for (auto& frame : frames) setup.baker.push(frame);
  while (!setup.baker.fetch(0)) {
  }
  // The first frame was taken above; the others follow one per paused draw.
  double rate = 0;
  for (int expected = 2; expected <= 3; ++expected) {
    do viewer.takeFrames(rate);
    while (viewer.getImage()->getFrameNumber() != expected);
  }

  viewer.playing = true;
  CountedFrame::Count count;
  for (int n = 4; n <= 6; ++n) setup.baker.push(std::make_shared<CountedFrame>(count, n));
  count.waitFor(3);
  Gui::RedrawRequest::take();
  viewer.takeFrames(rate);
  EXPECT_EQ(viewer.getImage()->getFrameNumber(), 4);
  EXPECT_TRUE(Gui::RedrawRequest::take()) << "frame 5 waits";
  std::vector<int64_t> shown{4};
  for (int draws = 0; draws < 1000000 && shown.back() != 6; ++draws) {
    viewer.takeFrames(rate);
    if (viewer.getImage()->getFrameNumber() != shown.back()) shown.push_back(viewer.getImage()->getFrameNumber());
  }
  EXPECT_EQ(shown, (std::vector<int64_t>{4, 5, 6}));
  // With none waiting the frame queue asks for the draw of the next.
  Gui::RedrawRequest::take();
  viewer.takeFrames(rate);
  EXPECT_FALSE(Gui::RedrawRequest::pending());
  const int64_t numbers[] = {7, 8, 1000000000000LL, -5};
  for (int64_t n : numbers) {
    auto frame = setup.frame(4, 4);
    frame->setFrameNumber(n);
    setup.show(frame);
  }
  EXPECT_EQ(viewer.getImage()->getFrameNumber(), -5);
}

// A held still stays the picture whatever frames come, and lets each frame
// but the newest go, as their producer's pool needs them back; released, the
// newest is the picture at once.
TEST_F(GpuFixture, ViewerHeldStillKeepsOnlyTheNewestFrameBehindIt) {
  ViewerSetup setup(gpu.get(), 64, 64);
  TestViewer& viewer = setup.viewer;
  EXPECT_FALSE(viewer.releaseStill()) << "nothing held";
  setup.show(setup.frame(4, 4));
  const std::shared_ptr<TextureImage> still = setup.frame(8, 8);
  viewer.holdStill(still);
  EXPECT_EQ(viewer.getImage(), still);
  std::vector<std::weak_ptr<TextureImage>> frames;
  for (int n = 1; n <= 3; ++n) {
    std::shared_ptr<TextureImage> frame = setup.frame(4, 4);
    frame->setFrameNumber(n);
    frames.push_back(frame);
    setup.baker.push(frame);
  }
  double rate = 0;
  const auto start = std::chrono::steady_clock::now();
  while ((!frames[0].expired() || !frames[1].expired()) &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    viewer.takeFrames(rate);
    EXPECT_EQ(viewer.getImage(), still);
  }
  EXPECT_TRUE(frames[0].expired());
  EXPECT_TRUE(frames[1].expired());
  ASSERT_FALSE(frames[2].expired());
  EXPECT_TRUE(viewer.releaseStill());
  EXPECT_EQ(viewer.getImage(), frames[2].lock());
  EXPECT_FALSE(viewer.holdsStill());
}

// A frame's stamp is reported once, in the draw that takes the frame, and
// what the report changes (a player's readouts) asks for no frame of its
// own: the window draws it with that picture.
TEST_F(GpuFixture, ViewerReportsAFrameStampOnceInTheDrawThatTakesIt) {
  ViewerSetup setup(gpu.get(), 64, 64);
  TestViewer& viewer = setup.viewer;
  viewer.playing = true;
  auto frame = setup.frame(4, 4);
  frame->setStamp({7, 1, 3});
  std::vector<int64_t> shownWith;
  viewer.frameShown.connect([&](const FrameStamp& shown) {
    EXPECT_EQ(viewer.getImage()->getFrameNumber(), shown.frame);
    EXPECT_EQ(shown.render, 3u);
    shownWith.push_back(shown.frame);
    Gui::RedrawRequest::request();
  });
  Gui::RedrawRequest::take();
  setup.baker.push(frame);
  // The baker asks for a draw once the frame is ready to take.
  const auto start = std::chrono::steady_clock::now();
  while (!Gui::RedrawRequest::pending() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    std::this_thread::yield();
  ASSERT_TRUE(Gui::RedrawRequest::take());
  Gui::RedrawRequest::takeStillChange();
  viewer.drawEvent();
  EXPECT_EQ(viewer.getImage(), frame);
  EXPECT_EQ(shownWith, std::vector<int64_t>{7});
  EXPECT_FALSE(Gui::RedrawRequest::pending());
  EXPECT_FALSE(Gui::RedrawRequest::takeStillChange());
  viewer.drawEvent();
  EXPECT_EQ(shownWith.size(), 1u);
}

// A viewer whose picture is ahead of the playback clock asks for its next
// draw when the next frame is due, not at once, nor when that frame comes in
// early: drawing the same picture again would show nothing new and take the
// time of the frames to come.
TEST_F(GpuFixture, ViewerAheadOfTheClockAsksForTheDrawWhenTheNextFrameIsDue) {
  ViewerSetup setup(gpu.get(), 64, 64);
  TestViewer& viewer = setup.viewer;
  viewer.setPlaybackRate(10);
  auto first = setup.frame(4, 4);
  first->setFrameNumber(1);
  // Shown paused: taken while playing, the frame would leave the viewer's
  // own timer armed for it, and its late request would read as this one.
  setup.show(first);
  viewer.playing = true;
  Gui::RedrawRequest::take();
  double rate = 0;
  const auto start = std::chrono::steady_clock::now();
  viewer.takeFrames(rate);
  EXPECT_FALSE(Gui::RedrawRequest::pending());
  auto early = setup.frame(4, 4);
  early->setFrameNumber(2);
  setup.baker.push(early);
  // The next frame is due half a frame's time (50 ms) after the one shown,
  // as the viewer rounds; the early one is ready long before on a quick
  // machine, and asks for nothing when it is.
  const auto due = std::chrono::milliseconds(50);
  const int lastStage = setup.baker.getQueueCount() - 2;
  while (!setup.baker.hasFrame(lastStage) && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(setup.baker.hasFrame(lastStage));
  if (std::chrono::steady_clock::now() - start < due) {
    EXPECT_FALSE(Gui::RedrawRequest::pending());
  }
  while (!Gui::RedrawRequest::pending() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(Gui::RedrawRequest::take());
  EXPECT_GE(std::chrono::steady_clock::now() - start, due);
  EXPECT_EQ(viewer.getImage(), first);
  viewer.takeFrames(rate);
  EXPECT_EQ(viewer.getImage(), early);
}

// The display program for every combination of stages, channel views,
// zebra and channel counts compiles and links on Mesa.
TEST_F(GpuFixture, EveryDisplayProgramCompiles) {
  ViewerSetup setup(gpu.get(), 64, 64);
  TestViewer& viewer = setup.viewer;
  sefra1DLUT preLuts[3] = {sefra1DLUT(gpu.get()), sefra1DLUT(gpu.get()), sefra1DLUT(gpu.get())};
  for (sefra1DLUT& lut : preLuts) ASSERT_FALSE(lut.create().isError);
  CLUT<RgbTriple<int>> lattice;
  lattice.resize(3);
  sefra3DLUT look(gpu.get());
  ASSERT_FALSE(look.setData(lattice).isError);
  sefra3DLUT calibration(gpu.get());
  ASSERT_FALSE(calibration.setData(lattice).isError);
  viewer.setPreLuts(preLuts[0], preLuts[1], preLuts[2]);
  viewer.setLookLut(look);
  viewer.setCalibrationLut(calibration);
  int built = 0;
  for (int stages = 0; stages < 8; ++stages) {
    viewer.setPreLutsEnabled(stages & 1);
    viewer.setLookLutEnabled(stages & 2);
    viewer.setCalibrationLutEnabled(stages & 4);
    for (int mode = 0; mode <= 4; ++mode) {
      viewer.setChannelMode(mode);
      for (bool zebra : {false, true}) {
        viewer.setZebraEnabled(zebra);
        for (int channels : {1, 3}) {
          const std::string text = viewer.makeFragmentText(channels);
          sefra::Shader shader(gpu.get());
          const ErrorValue result = shader.apply("", Viewer::kVertexText, text);
          ASSERT_FALSE(result.isError) << result.message << "\n" << text;
          ++built;
        }
      }
    }
  }
  EXPECT_EQ(built, 160);
  viewer.setPreLutsEnabled(false);
  viewer.setLookLutEnabled(false);
  viewer.setCalibrationLutEnabled(false);
  viewer.setChannelMode(4);
  viewer.setZebraEnabled(false);
  EXPECT_EQ(viewer.makeFragmentText(3),
            "#version 120\n#extension GL_ARB_texture_rectangle : enable\n"
            "uniform sampler2DRect uImage;\nuniform float uZebraAnimate;\nuniform float uZebraUpperLimit;\n"
            "uniform float uZebraLowerLimit;\n"
            "void main(){vec4 inColor = vec4(texture2DRect(uImage, gl_TexCoord[0].st).rgb, 1.0);\n"
            "gl_FragColor = inColor;}");
}

TEST(ViewerReadout, OpensTowardsTheSideWithRoom) {
  struct Case {
    int lx, ly, x, y;
  };
  // A 400 x 300 control and a panel 250 high.
  const Case cases[] = {{10, 10, 26, 26}, {300, 10, 78, 26}, {10, 100, 26, -166}, {390, 290, 168, 24}};
  for (const Case& c : cases) {
    const Gui::Xy<int> corner = Viewer::placeReadout(c.lx, c.ly, 250, 400, 300);
    EXPECT_EQ(corner.x, c.x) << c.lx << "," << c.ly;
    EXPECT_EQ(corner.y, c.y) << c.lx << "," << c.ly;
  }
}

// A display program that does not compile: its text goes to standard error,
// the draw shows the message instead of throwing, and nothing is retried
// until the shader is invalidated again.
TEST_F(GpuFixture, ShaderFailureIsReportedInTheDraw) {
  class BrokenViewer : public TestViewer {
   public:
    using TestViewer::TestViewer;
    std::string getPostPreLutCode(const std::string& variable) override { return variable + " = nonsense;"; }
  };
  ViewerWindow window(gpu.get(), 64, 64);
  QBaker baker(1);
  BrokenViewer viewer(&window, &baker);
  sefra1DLUT luts[3] = {sefra1DLUT(gpu.get()), sefra1DLUT(gpu.get()), sefra1DLUT(gpu.get())};
  for (sefra1DLUT& lut : luts) ASSERT_FALSE(lut.create().isError);
  viewer.setPreLuts(luts[0], luts[1], luts[2]);
  viewer.setPreLutsEnabled(true);
  testing::internal::CaptureStderr();
  viewer.drawEvent();
  const std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_NE(reported.find("==== SHADER:\n"), std::string::npos);
  EXPECT_NE(reported.find("inColor = nonsense;"), std::string::npos);
  testing::internal::CaptureStderr();
  viewer.drawEvent();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no second attempt without a new reason";
}
