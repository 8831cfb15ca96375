/*
 * Renders a frame holding every 16-bit code through the viewer into a texture and compares the
 * samples read back with known results. A shared setup pushes the frame into a baker, from which
 * the viewer takes it while drawing. Each test first installs its LUTs and then calls render,
 * which builds the display shader. One test expects the codes back unchanged, the other compares
 * with pixels computed by a Python script.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "gui/Window.h"
#include "guicomponents/QBaker.h"
#include "guicomponents/Viewer.h"
#include "guicomponents/image/TextureImage.h"
#include "luts/CLUT.h"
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

class RenderWindow : public GuiTest::TestWindow {
 public:
  explicit RenderWindow(sefra::Gpu* gpu) : TestWindow(64, 64, gpu) {}
};

// Reports that playback is stopped and makes buildDisplayShader public, so that the setup can call
// it directly.
class RenderViewer : public Viewer {
 public:
  using Viewer::Viewer;
  bool isPlaying() override { return false; }
  using Viewer::buildDisplayShader;
};

// All 65536 codes in a 256 x 256 frame: red the code, green its complement,
// blue a scrambled order, so that every channel sees every code.
std::vector<uint16_t> everyCode() {
  std::vector<uint16_t> rgb(65536 * 3);
  for (uint32_t i = 0; i < 65536; ++i) {
    rgb[i * 3] = static_cast<uint16_t>(i);
    rgb[i * 3 + 1] = static_cast<uint16_t>(65535 - i);
    // The multiplier is odd, so multiplying modulo 65536 maps no two codes to the same value and
    // blue is a true permutation. Code 2 gives 81006 - 65536 = 15470.
    rgb[i * 3 + 2] = static_cast<uint16_t>((i * 40503u) & 0xFFFF);
  }
  return rgb;
}

// Packs each pixel into 8 bytes: two alpha bytes, left at zero, then red, green and blue with the
// high byte first. A red of 0x1234 puts 0x12 in byte 2 and 0x34 in byte 3.
std::vector<uint8_t> toB64a(const std::vector<uint16_t>& rgb) {
  std::vector<uint8_t> b64a(rgb.size() / 3 * 8);
  for (size_t p = 0; p < rgb.size() / 3; ++p) {
    for (int c = 0; c < 3; ++c) {
      b64a[p * 8 + 2 + c * 2] = static_cast<uint8_t>(rgb[p * 3 + c] >> 8);
      b64a[p * 8 + 3 + c * 2] = static_cast<uint8_t>(rgb[p * 3 + c]);
    }
  }
  return b64a;
}

// The viewer is given pointers to the window and the baker, so both are declared before it: they
// are built earlier and destroyed later.
struct RenderSetup {
  explicit RenderSetup(sefra::Gpu* gpu) : window(gpu), baker(1), pool("render", 2), viewer(&window, &baker) {
    std::shared_ptr<void> none;
    frame = std::make_shared<TextureImage>(gpu, none);
    frame->threadPool = &pool;
    const std::vector<uint8_t> b64a = toB64a(codes);
    frame->copyDataFrom(b64a.data(), 256, 256, 256 * 8);
    // The setup keeps its own reference, since render recognises the frame by comparing pointers.
    baker.push(frame);
  }

  // Draws until the viewer has taken the frame, then renders it.
  std::vector<uint16_t> render() {
    while (viewer.getImage() != frame) viewer.drawEvent();
    // Built only now, after the caller has set its LUTs and the viewer holds the frame.
    viewer.buildDisplayShader();
    sefra::Texture out = viewer.renderTo();
    return readTexture16(out);
  }

  std::vector<uint16_t> codes = everyCode();
  RenderWindow window;
  QBaker baker;
  ThreadPool pool;
  RenderViewer viewer;
  std::shared_ptr<TextureImage> frame;
};

}  // namespace

// Identity pre-LUTs give every code back unchanged: the lookup picks the
// entry of each 16-bit code exactly.
TEST_F(GpuFixture, RenderToWithIdentityPreLutsKeepsEveryCode) {
  RenderSetup setup(gpu.get());
  std::vector<uint16_t> identity(65536);
  for (uint32_t i = 0; i < 65536; ++i) identity[i] = static_cast<uint16_t>(i);
  sefra1DLUT luts[3] = {sefra1DLUT(gpu.get()), sefra1DLUT(gpu.get()), sefra1DLUT(gpu.get())};
  for (sefra1DLUT& lut : luts) {
    ASSERT_FALSE(lut.create().isError);
    ASSERT_FALSE(lut.setData(identity.data()).isError);
  }
  setup.viewer.setPreLuts(luts[0], luts[1], luts[2]);
  setup.viewer.setPreLutsEnabled(true);
  const std::vector<uint16_t> rendered = setup.render();
  ASSERT_EQ(rendered.size(), setup.codes.size());
  size_t differing = 0;
  // Counts the mismatches instead of expecting each sample, so a broken lookup gives one failure
  // and not up to 196608.
  for (size_t i = 0; i < rendered.size(); ++i) differing += rendered[i] != setup.codes[i];
  EXPECT_EQ(differing, 0u);
}

// A 33-point look LUT written as .cube by Python, applied by the viewer and
// by PyOpenColorIO's tetrahedral FileTransform to the same pixels: they
// agree within one 16-bit code.
TEST_F(GpuFixture, RenderToLookLutAgreesWithOpenColorIO) {
  RenderSetup setup(gpu.get());
  TestSupport::TemporaryFolder folder;
  const std::string cube = folder.file("look.cube");
  const std::string input = folder.file("in.rgb16");
  const std::string output = folder.file("out.rgb16");
  {
    // The inner scope closes the stream, which flushes the pixels to disk before Python reads
    // them.
    std::ofstream out(input, std::ios::binary);
    out.write(reinterpret_cast<const char*>(setup.codes.data()), static_cast<std::streamsize>(setup.codes.size() * 2));
  }
  // With 'ij' indexing blue is the outermost axis and red the innermost, so ravel writes red
  // fastest, the order of a .cube file. The second entry has red 1/32 and green and blue 0: red
  // becomes 0.125 * 0.9, and the line reads 0.112500 0.000000 0.000293. Each output mixes channels
  // by a different formula, so swapped axes would show.
  const std::string script =
      "import sys, numpy as np, PyOpenColorIO as ocio\n"
      "cube, src, dst = sys.argv[1:4]\n"
      "n = 33\n"
      "g = np.linspace(0.0, 1.0, n)\n"
      "b, gg, r = np.meshgrid(g, g, g, indexing='ij')\n"
      "out_r = np.clip(r ** 0.6 * 0.9 + 0.1 * gg, 0, 1)\n"
      "out_g = np.clip(gg ** 1.4 * 0.95 + 0.05 * b, 0, 1)\n"
      "out_b = np.clip(0.5 * b + 0.3 * r * r + 0.2 * gg, 0, 1)\n"
      "with open(cube, 'w') as f:\n"
      "    f.write('LUT_3D_SIZE 33\\n')\n"
      "    for rr, g2, bb in zip(out_r.ravel(), out_g.ravel(), out_b.ravel()):\n"
      "        f.write('%.6f %.6f %.6f\\n' % (rr, g2, bb))\n"
      "pixels = np.fromfile(src, dtype=np.uint16).astype(np.float32) / 65535.0\n"
      "config = ocio.Config.CreateRaw()\n"
      "t = ocio.FileTransform(cube, interpolation=ocio.INTERP_TETRAHEDRAL)\n"
      "cpu = config.getProcessor(t).getDefaultCPUProcessor()\n"
      "cpu.applyRGB(pixels)\n"
      "np.round(np.clip(pixels, 0, 1) * 65535.0).astype(np.uint16).tofile(dst)\n";
  // After -c Python sees the three paths as sys.argv[1] to [3]. A failed script ends the test
  // here, before its files are read.
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", script, cube, input, output}), 0);
  CLUT<RgbTriple<int>> lattice;
  lattice.resize(33);
  const ErrorValue read = lattice.readCubeFile(cube, 65535);
  ASSERT_FALSE(read.isError) << read.message;
  sefra3DLUT look(gpu.get());
  ASSERT_FALSE(look.setData(lattice).isError);
  setup.viewer.setLookLut(look);
  setup.viewer.setLookLutEnabled(true);
  std::vector<uint16_t> rendered;
  try {
    rendered = setup.render();
  } catch (const ErrorValue& error) {
    FAIL() << error.message;
  }

  std::vector<uint16_t> expected(setup.codes.size());
  std::ifstream in(output, std::ios::binary);
  // A file shorter than the expected pixels sets the fail bit, which the check below catches.
  in.read(reinterpret_cast<char*>(expected.data()), static_cast<std::streamsize>(expected.size() * 2));
  ASSERT_TRUE(in.good());
  int worst = 0;
  // Both samples are promoted to int before subtracting, so a negative difference does not wrap.
  for (size_t i = 0; i < expected.size(); ++i) worst = std::max(worst, std::abs(rendered[i] - expected[i]));
  // Puts the worst difference into the test report even when the test passes.
  RecordProperty("worst_code_difference", worst);
  EXPECT_LE(worst, 1);
}
