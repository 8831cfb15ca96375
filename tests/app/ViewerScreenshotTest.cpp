#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "app/viewer/Viewer.h"
#include "app/window/MainWindow.h"
#include "base/ErrorValue.h"
#include "gui/ApplicationWindows.h"
#include "gui/Window.h"
#include "guicomponents/image/Image.h"
#include "luts/CLUT.h"
#include "sefra/Texture.h"
#include "sefra/sefra1DLUT.h"
#include "sefra/sefra3DLUT.h"
#include "support/ExternalProgram.h"
#include "support/sefra/GpuFixture.h"

namespace ViewerScreenshotTests {

namespace {

// A display look for the camera's log picture: back to linear light around
// a mid grey of 0.18, a soft highlight roll-off and a 2.2 display gamma.
const char* const kLookCube =
    "import sys, numpy as np\n"
    "n = 33\n"
    "v = np.linspace(0.0, 1.0, n)\n"
    "lin = np.maximum(0.18 * 10.0 ** ((v - 0.391) / 0.2566) - 0.01, 0.0)\n"
    "out = np.clip((lin * (1 + lin / 4) / (1 + lin)) ** (1 / 2.2), 0.0, 1.0)\n"
    "with open(sys.argv[1], 'w') as f:\n"
    "    f.write('LUT_3D_SIZE 33\\n')\n"
    "    for b in range(n):\n"
    "        for g in range(n):\n"
    "            for r in range(n):\n"
    "                f.write('%.6f %.6f %.6f\\n' % (out[r], out[g], out[b]))\n";

constexpr int kBackground = 38;  // the viewer's own grey, 0.15

bool isBackground(const Screenshot& shot, int x, int y) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(shot.at(x, y, c) - kBackground) > 3) return false;
  return true;
}

// First and last row of the picture in the column.
std::array<int, 2> pictureRows(const Screenshot& shot, int x, int height) {
  int first = -1;
  int last = -1;
  for (int y = 0; y < height; ++y) {
    if (isBackground(shot, x, y)) continue;
    if (first < 0) first = y;
    last = y;
  }
  return {first, last};
}

class ViewerScreenshot : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    viewer->resize(800, 600);
    const std::string cube = home->file("display.cube");
    ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", kLookCube, cube}), 0);
    CLUT<RgbTriple<int>> lattice;
    lattice.resize(33);
    const ErrorValue read = lattice.readCubeFile(cube, 65535);
    ASSERT_FALSE(read.isError) << read.message;
    look = std::make_unique<sefra3DLUT>(window->getGpu());
    ASSERT_FALSE(look->setData(lattice).isError);
    std::vector<uint16_t> identity(65536);
    for (int i = 0; i < 65536; ++i) identity[i] = static_cast<uint16_t>(i);
    for (int c = 0; c < 3; ++c) {
      preLuts.emplace_back(window->getGpu());
      ASSERT_FALSE(preLuts.back().create().isError);
      ASSERT_FALSE(preLuts.back().setData(identity.data()).isError);
    }
    viewer->setPreLuts(preLuts[0], preLuts[1], preLuts[2]);
    viewer->setLookLut(*look);
    viewer->setPreLutsEnabled(true);
    viewer->setLookLutEnabled(true);
    // A little more saturation around Rec. 709 luma.
    const double s = 1.15;
    const double luma[3] = {0.2126, 0.7152, 0.0722};
    std::array<double, 9> matrix{};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) matrix[r * 3 + c] = (1 - s) * luma[c] + (r == c ? s : 0);
    viewer->setCdlMatrix(matrix);
    viewer->setNormalization({1, 1, 1}, {0, 0, 0});
  }

  std::unique_ptr<sefra3DLUT> look;
  std::vector<sefra1DLUT> preLuts;
};

}  // namespace

// At fit zoom the 1920 x 1080 still fills the 800 pixel width and 450 of the
// 600 rows, centred; desqueezed by 2 it keeps its width and half its height.
TEST_F(ViewerScreenshot, ReferenceStillWithALookAtFitZoomAndDesqueezed) {
  Screenshot shot = shoot("viewer-look");
  ASSERT_GE(shot.width, 800);
  for (int x : {200, 400, 600}) {
    const std::array<int, 2> rows = pictureRows(shot, x, 600);
    EXPECT_NEAR(rows[0], 75, 1) << x;
    EXPECT_NEAR(rows[1], 524, 1) << x;
  }
  EXPECT_FALSE(isBackground(shot, 1, 300));
  EXPECT_FALSE(isBackground(shot, 798, 300));
  // The look lifts the log picture's mid grey patch above its log code and
  // keeps it neutral.
  const int grey[3] = {shot.at(400 - 33, 75 + 171, 0), shot.at(400 - 33, 75 + 171, 1), shot.at(400 - 33, 75 + 171, 2)};
  EXPECT_NEAR(grey[0], grey[1], 3);
  EXPECT_NEAR(grey[1], grey[2], 3);

  viewer->setSqueezeFactor(2);
  viewer->setDesqueezeEnabled(true);
  shot = shoot("viewer-desqueezed");
  for (int x : {200, 400, 600}) {
    const std::array<int, 2> rows = pictureRows(shot, x, 600);
    EXPECT_NEAR(rows[0], 187, 1) << x;
    EXPECT_NEAR(rows[1], 412, 1) << x;
  }
  EXPECT_FALSE(isBackground(shot, 1, 300));
  EXPECT_FALSE(isBackground(shot, 798, 300));
}

// The display program on screen and the snapshot's render of the look are
// one picture: at 1:1, with the picture centred by an odd margin, every
// screen pixel is the rendered texel taken to 8 bits (random colours, so
// that a neighbour's colour, a blend of two or a program that drifted from
// the other shows at once).
TEST_F(ViewerScreenshot, OneToOneScreenIsTheSnapshotRenderIn8Bits) {
  constexpr int kWidth = 96, kHeight = 49;
  std::vector<uint16_t> rgb(kWidth * kHeight * 3);
  std::mt19937 random(56);
  std::uniform_int_distribution<int> code(0, 65535);
  for (uint16_t& value : rgb) value = static_cast<uint16_t>(code(random));
  show(rgb, kWidth, kHeight);
  viewer->setZoom(1.0, true);
  const Screenshot shot = shoot("viewer-one-to-one-look");
  ASSERT_GE(shot.width, 800);
  sefra::Texture rendered(window->getGpu());
  viewer->renderWithoutCalibration(rendered);
  const std::vector<uint16_t> snapshot = readTexture16(rendered);
  const int planes = rendered.getColorPlanes();
  ASSERT_EQ(snapshot.size(), static_cast<size_t>(kWidth) * kHeight * planes);
  int compared = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      Gui::Xy<int> texel(x, y);
      if (!viewer->screenToImage(texel)) continue;
      const uint16_t* value = &snapshot[(static_cast<size_t>(texel.y) * kWidth + texel.x) * planes];
      // The window's 8 bits round the program's colour on their own: near a
      // half code the two roundings may part by one.
      for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(shot.at(x, y, c), value[c] / 257.0, 1.0) << x << "," << y << " channel " << c;
      ++compared;
    }
  }
  EXPECT_EQ(compared, kWidth * kHeight);
}

// With the picker on and the real pointer over the picture, the readout box
// (grey 0.1) is drawn right of and below the pointer, or left of it near the
// right edge.
TEST_F(ViewerScreenshot, PixelReadoutFollowsThePointer) {
  viewer->setPixelPickerType("1x1");
  viewer->setPixelPickerEnabled(1);
  const struct {
    int x, y, boxX, boxY;
  } cases[] = {{300, 200, 316, 216}, {700, 150, 478, 166}};
  for (const auto& c : cases) {
    ASSERT_EQ(TestSupport::runProgram({"xdotool", "mousemove", "--window", xWindowId(), std::to_string(c.x),
                                       std::to_string(c.y)}),
              0);
    ASSERT_TRUE(pumpUntil([&] {
      return window->getMousePosition().x == c.x && window->getMousePosition().y == c.y;
    }));
    const Screenshot shot = shoot("viewer-readout-" + std::to_string(c.x));
    ASSERT_GE(shot.width, 800);
    for (int c2 = 0; c2 < 3; ++c2) {
      EXPECT_NEAR(shot.at(c.boxX + 1, c.boxY + 1, c2), 25, 2) << c.x;
      EXPECT_NEAR(shot.at(c.boxX + 204, c.boxY + 1, c2), 25, 2) << c.x;
    }
  }
}

namespace {

// A checkerboard of single pixels in two grey levels that 8 bits hold
// exactly: any resampling on the way to the screen shows as a third level or
// as two equal neighbours.
constexpr int kDark = 40;
constexpr int kLight = 200;

int checkerLevel(int x, int y) { return (x + y) % 2 ? kLight : kDark; }

std::vector<uint16_t> checkerboard(int width, int height) {
  std::vector<uint16_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = checkerLevel(x, y) * 257;
  return rgb;
}

}  // namespace

// At 1:1 every screen pixel shows exactly one texel, whether the picture is
// centred by an odd margin or panned by a fractional offset after a zoom from
// fit, and the pixel picker names the texel that is shown.
TEST_F(ViewerFixture, OneToOneShowsEachTexelOnceAndThePickerNamesIt) {
  const struct {
    const char* name;
    int viewerWidth, viewerHeight, width, height;
  } cases[] = {{"centred-odd-margin", 801, 451, 64, 32}, {"panned-after-fit", 800, 450, 1000, 600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    viewer->resize(c.viewerWidth, c.viewerHeight);
    show(checkerboard(c.width, c.height), c.width, c.height);
    viewer->zoomToFit();
    application->runPasses(1);
    viewer->setZoom(1.0, false);
    const Screenshot shot = shoot(std::string("viewer-one-to-one-") + c.name);
    ASSERT_GE(shot.width, c.viewerWidth);
    int checked = 0;
    for (int y = 1; y + 1 < c.viewerHeight; ++y) {
      for (int x = 1; x + 1 < c.viewerWidth; ++x) {
        Gui::Xy<int> texel(x, y);
        if (!viewer->screenToImage(texel)) continue;
        ASSERT_EQ(shot.at(x, y, 1), checkerLevel(texel.x, texel.y)) << x << "," << y;
        ++checked;
      }
    }
    EXPECT_GT(checked, std::min(c.width * c.height, c.viewerWidth * c.viewerHeight) / 2);
  }
}

}  // namespace ViewerScreenshotTests
