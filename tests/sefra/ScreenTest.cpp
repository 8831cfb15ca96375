/*
 * Sends a random 16-bit frame along the whole path from a worker thread's upload to the pixels on
 * the screen. The worker makes its own context current, copies the frame into the mapped texture
 * under the GPU mutex and finishes its GL work; after the join the test's thread draws the texture
 * once per flip mode. An external program captures the screen each time, and the capture is
 * compared with the host pixels through texelShownAt. The test needs a screen of at least the
 * frame's size and is skipped otherwise.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "GlTest.h"
#include "base/ErrorValue.h"
#include "platform/gui/GlContext.h"
#include "platform/gui/WindowControl.h"
#include "sefra/Texture.h"
#include "sefra/sefraMemoryManager.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// The screen pixel (x, y) shows this texel of the host rows for a flip mode:
// without flipping, the top of the screen shows the texture's last row.
size_t texelShownAt(int x, int y, int flipMode) {
  // Modes 1 and 3 mirror the columns, modes 2 and 3 the rows. Screen pixel (0, 0) shows column 0
  // of row 1079 in mode 0, column 1919 of that row in mode 1, and column 0 of row 0 in mode 2.
  const int column = (flipMode == 1 || flipMode == 3) ? kScreenWidth - 1 - x : x;
  const int row = (flipMode == 2 || flipMode == 3) ? y : kScreenHeight - 1 - y;
  return static_cast<size_t>(row) * kScreenWidth + column;
}

}  // namespace

// A worker thread uploads a frame through the mapped path under the GPU
// mutex; the GUI thread draws it in each flip mode and ImageMagick reads the
// screen back.
TEST_F(GlTest, FrameUploadedByAWorkerAppearsOnScreenInEveryFlipMode) {
  int screenWidth = 0;
  int screenHeight = 0;
  Platform::primaryScreenSize(screenWidth, screenHeight);
  if (screenWidth < kScreenWidth || screenHeight < kScreenHeight) GTEST_SKIP() << "the screen is smaller than the frame";
  TestSupport::TemporaryFolder folder;
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c",
                                     "import sys, numpy as np\n"
                                     "rng = np.random.default_rng(1080)\n"
                                     "frame = rng.integers(0, 65536, size=(1080, 1920, 4), dtype=np.uint16)\n"
                                     "open(sys.argv[1], 'wb').write(frame.tobytes())\n",
                                     folder.file("frame.raw")}),
            0);
  const std::string bytes = TestSupport::readFile(folder.file("frame.raw"));
  // Four channels of two bytes make 8 bytes a pixel, 16588800 in all; the copy below relies on
  // this size.
  ASSERT_EQ(bytes.size(), static_cast<size_t>(kScreenWidth) * kScreenHeight * 8);
  std::vector<uint16_t> pixels(bytes.size() / 2);
  std::memcpy(pixels.data(), bytes.data(), bytes.size());

  // With the window at the screen's origin and as large as the frame, the captured area matches
  // the frame pixel for pixel.
  Platform::setWindowPosition(mWindow, 0, 0);
  Platform::setWindowSize(mWindow, kScreenWidth, kScreenHeight);
  Platform::showWindow(mWindow, false);
  // The drawable takes the new size at a buffer swap.
  Platform::swapGlWindow(mWindow);

  sefra::Texture frame(mGpu.get());
  ASSERT_FALSE(frame.create(kScreenWidth, kScreenHeight, 4, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE,
                            GL_CLAMP_TO_EDGE)
                   .isError);
  int owner = 0;
  // The address of owner serves as the key under which this thread requests the context and the
  // worker then uses it.
  ASSERT_FALSE(mContexts->requestContext(sefra::contextKey(&owner)).isError);
  std::string workerError;
  std::thread worker([&] {
    ErrorValue result = mContexts->useContext(sefra::contextKey(&owner));
    if (!result.isError) {
      boost::mutex::scoped_lock lock(mGpu->getMutex());
      void* mapped = nullptr;
      result = mGpu->getMemoryManager()->map(frame, &mapped, 1);
      if (!result.isError) {
        std::memcpy(mapped, pixels.data(), bytes.size());
        result = mGpu->getMemoryManager()->unmap(frame, 1);
      }
      // The upload has to be complete before the other context draws the texture, and the mutex is
      // still held here.
      glFinish();
    }
    // A fatal assertion in the worker would only leave the lambda, so the message is carried out
    // and checked after the join.
    workerError = result.message;
  });
  worker.join();
  ASSERT_EQ(workerError, "");

  glViewport(0, 0, kScreenWidth, kScreenHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel, with y growing downwards from the top of the window.
  glOrtho(0, kScreenWidth, kScreenHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4f(1, 1, 1, 1);
  for (int flipMode = 0; flipMode < 4; ++flipMode) {
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_FALSE(frame.render(0, flipMode, 0, 0).isError);
    Platform::swapGlWindow(mWindow);
    glFinish();
    const std::string shot = folder.file("shot" + std::to_string(flipMode) + ".rgb");
    ASSERT_EQ(TestSupport::runProgram({"import", "-window", "root", "-crop",
                                       std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "+0+0", "-depth",
                                       "8", "rgb:" + shot}),
              0);
    const std::string screen = TestSupport::readFile(shot);
    ASSERT_EQ(screen.size(), static_cast<size_t>(kScreenWidth) * kScreenHeight * 3);
    int worst = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const size_t texel = texelShownAt(x, y, flipMode) * 4;
        const size_t at = (static_cast<size_t>(y) * kScreenWidth + x) * 3;
        for (int c = 0; c < 3; ++c) {
          // Scales 16 bits to 8 with rounding: 65535 gives 255 and 32768 gives 128. The captured
          // byte is made unsigned first, since char may be signed.
          const int expected = static_cast<int>(pixels[texel + c] / 65535.0 * 255.0 + 0.5);
          worst = std::max(worst, std::abs(static_cast<unsigned char>(screen[at + c]) - expected));
        }
      }
    }
    // One step of difference is allowed for rounding on the way to the screen.
    EXPECT_LE(worst, 1) << "flip mode " << flipMode;
  }
  Platform::hideWindow(mWindow);
}
