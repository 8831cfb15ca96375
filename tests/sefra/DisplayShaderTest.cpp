/*
 * Checks the composed display shader by the pixels it draws and by whether an outside compiler
 * takes its text. The first test has numpy write an image, tables, a matrix and a lattice, lets
 * ociobakelut bake the lattice into a LUT file, and computes reference pixels from those files
 * before the GPU draws from the same ones. Both sides thus start from identical bytes and are
 * compared code by code for four interpolation modes. The second test draws nothing and only needs
 * objects complete enough to generate the text.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GlTest.h"
#include "base/ErrorValue.h"
#include "luts/CLUT.h"
#include "sefra/GlError.h"
#include "sefra/Shader.h"
#include "sefra/sefra1DLUT.h"
#include "sefra/sefra3DLUT.h"
#include "sefra/sefraMatrix.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/sefra/DisplayShader.h"

namespace {

// Both sizes have to match the array shape (128, 256, 4) in the Python script, where rows come
// first. Changing them here alone ends the test at the size check on the pixels.
constexpr int kWidth = 256;
constexpr int kHeight = 128;

// Writes the image, the three pre-LUT tables, the matrix and a 3D LUT in
// the .cube format that ociobakelut turns into a Lustre file.
const char* const kPrepare = R"(
import sys, numpy as np
folder = sys.argv[1]
rng = np.random.default_rng(123)
image = rng.integers(0, 65536, size=(128, 256, 4), dtype=np.uint16)
image[0, :8, :3] = [[0, 0, 0], [65535, 65535, 65535], [65535, 0, 0], [0, 65535, 0], [0, 0, 65535],
                    [32768, 32768, 32768], [1, 2, 3], [65534, 65533, 65532]]
x = np.arange(65536) / 65535.0
tables = np.stack([x ** 0.9, 0.02 + 0.96 * x, np.sqrt(x)])
matrix = np.array([1.1, -0.05, -0.05, -0.1, 1.2, -0.1, 0.02, -0.12, 1.1], dtype=np.float32)
open(folder + '/image.raw', 'wb').write(image.tobytes())
open(folder + '/tables.raw', 'wb').write(np.rint(tables * 65535).astype(np.uint16).tobytes())
open(folder + '/matrix.raw', 'wb').write(matrix.tobytes())
n = 17
lines = ['LUT_3D_SIZE %d' % n]
for b in range(n):
    for g in range(n):
        for r in range(n):
            v = np.array([r, g, b]) / (n - 1)
            out = np.clip([v[0] ** 0.8 * 0.9 + 0.05 * v[1], v[1] ** 1.3, 0.3 * v[0] + 0.6 * v[2] ** 0.7], 0, 1)
            lines.append('%.6f %.6f %.6f' % tuple(out))
open(folder + '/look.cube', 'w').write('\n'.join(lines) + '\n')
)";

// The same look on the CPU: tables, clamped matrix and OpenColorIO's
// processor on the Lustre file, tetrahedral and linear.
const char* const kReference = R"(
import sys, numpy as np, PyOpenColorIO as ocio
folder = sys.argv[1]
image = np.frombuffer(open(folder + '/image.raw', 'rb').read(), dtype=np.uint16).reshape(-1, 4)
tables = np.frombuffer(open(folder + '/tables.raw', 'rb').read(), dtype=np.uint16).reshape(3, 65536)
matrix = np.frombuffer(open(folder + '/matrix.raw', 'rb').read(), dtype=np.float32).reshape(3, 3)
rgb = np.stack([tables[c][image[:, c]] for c in range(3)], axis=1).astype(np.float32) / np.float32(65535.0)
rgb = np.clip(rgb @ matrix.T, 0, 1).astype(np.float32)
config = ocio.Config.CreateRaw()
for name, interpolation in (('tetrahedral', ocio.INTERP_TETRAHEDRAL), ('linear', ocio.INTERP_LINEAR)):
    transform = ocio.FileTransform(src=folder + '/look.3dl', interpolation=interpolation)
    out = rgb.copy()
    config.getProcessor(transform).getDefaultCPUProcessor().applyRGB(out)
    open(folder + '/' + name + '.raw', 'wb').write(np.rint(np.clip(out, 0, 1) * 65535).astype(np.uint16).tobytes())
)";

// Only whole elements are copied: 7 bytes read as uint16_t give 3 values. Byte order is not
// converted, and a short file shows only in the element count, which is left to the caller to
// check.
template <typename T>
std::vector<T> readRaw(const std::string& path) {
  const std::string bytes = TestSupport::readFile(path);
  std::vector<T> values(bytes.size() / sizeof(T));
  std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
  return values;
}

}  // namespace

// The look on the GPU: three pre-LUTs, the matrix and a 33-point Lustre LUT
// baked by ociobakelut, through the composed display shader into a frame
// buffer, against OpenColorIO's CPU processor on the same inputs.
TEST_F(GlTest, DisplayShaderAgreesWithOpenColorIo) {
  TestSupport::TemporaryFolder folder;
  const std::string python = TestSupport::pythonInterpreter();
  // The three programs form a chain in which each reads what an earlier one left in the folder, so
  // a non-zero exit has to end the test at once.
  ASSERT_EQ(TestSupport::runProgram({python, "-c", kPrepare, folder.path()}), 0);
  ASSERT_EQ(TestSupport::runProgram({"ociobakelut", "--lut", folder.file("look.cube"), "--format", "lustre",
                                     "--cubesize", "33", folder.file("look.3dl")}),
            0);
  ASSERT_EQ(TestSupport::runProgram({python, "-c", kReference, folder.path()}), 0);

  const std::vector<uint16_t> pixels = readRaw<uint16_t>(folder.file("image.raw"));
  const std::vector<uint16_t> tables = readRaw<uint16_t>(folder.file("tables.raw"));
  const std::vector<float> values = readRaw<float>(folder.file("matrix.raw"));
  // 256 x 128 pixels of 4 channels make 131072 values. The uploads below take bare pointers, so
  // the sizes must be right before they run.
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight * 4);
  ASSERT_EQ(tables.size(), 3u * 65536);

  sefra::Texture image(mGpu.get());
  ASSERT_FALSE(image.create(kWidth, kHeight, 4, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE,
                            GL_CLAMP_TO_EDGE)
                   .isError);
  ASSERT_FALSE(image.upload(pixels.data()).isError);
  const sefra1DLUT preLuts[3] = {sefra1DLUT(mGpu.get()), sefra1DLUT(mGpu.get()), sefra1DLUT(mGpu.get())};
  for (int c = 0; c < 3; ++c) {
    // The array is const, so each table is created and filled through a copy. The draw later uses
    // the array elements themselves, which works only because copies share one texture.
    sefra1DLUT lut = preLuts[c];
    ASSERT_FALSE(lut.createFromData(GL_R16).isError);
    ASSERT_FALSE(lut.setData(tables.data() + c * 65536).isError);
  }
  sefraMatrix matrix;
  // Nine floats in row order, as in the reference. The pixel (65535, 0, 0) leaves the tables as
  // (1, 0.02, 0); the first row gives 1.1 - 0.05 * 0.02 = 1.099, clamped to 1, and the second
  // gives -0.1 + 1.2 * 0.02 = -0.076, clamped to 0. The test image thus reaches both clamps.
  ASSERT_FALSE(matrix.setContent(values).isError);
  sefra3DLUT cube(mGpu.get());
  ErrorValue loaded = cube.loadFile(folder.file("look.3dl"));
  ASSERT_FALSE(loaded.isError) << loaded.message;
  ASSERT_EQ(cube.getLatticeSize(), 33);

  const std::vector<uint16_t> tetrahedral = readRaw<uint16_t>(folder.file("tetrahedral.raw"));
  const std::vector<uint16_t> linear = readRaw<uint16_t>(folder.file("linear.raw"));
  ASSERT_EQ(tetrahedral.size(), static_cast<size_t>(kWidth) * kHeight * 3);
  // Mode 0 is held against the linear reference, modes 1 to 3 against the tetrahedral one. Shader
  // and output are made afresh in each pass, so one mode's pixels cannot pass for the next one's.
  for (int mode = 0; mode < 4; ++mode) {
    sefra::Shader shader(mGpu.get());
    ErrorValue built = shader.apply("", kPassThroughVertex, composeDisplayShader(preLuts, matrix, cube, mode));
    ASSERT_FALSE(built.isError) << built.message;
    sefra::Texture output(mGpu.get());
    ASSERT_FALSE(output.create(kWidth, kHeight, 4, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST,
                               GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE)
                     .isError);
    // The casts are needed because the list holds non-const texture pointers. The order, three
    // pre-LUTs and then the cube, follows the arguments of composeDisplayShader.
    sefra::Texture* const samplers[4] = {const_cast<sefra1DLUT*>(&preLuts[0]), const_cast<sefra1DLUT*>(&preLuts[1]),
                                         const_cast<sefra1DLUT*>(&preLuts[2]), &cube};
    drawThrough(shader, image, output, {samplers, samplers + 4});
    std::vector<uint16_t> read(pixels.size());
    ASSERT_FALSE(output.download(read.data()).isError);
    const std::vector<uint16_t>& expected = mode == 0 ? linear : tetrahedral;
    int worst = 0;
    // The output has four channels and the reference three, hence the two strides; alpha is not
    // compared. The uint16_t values are promoted to int before subtracting, so 10 - 12 gives -2
    // and not a wrapped value.
    for (size_t p = 0; p < expected.size() / 3; ++p) {
      for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(read[p * 4 + c] - expected[p * 3 + c]));
    }
    std::printf("interpolation mode %d: worst difference from OpenColorIO %d codes of 65535\n", mode, worst);
    RecordProperty("worst_code_difference_mode_" + std::to_string(mode), worst);
    EXPECT_LE(worst, 1) << "mode " << mode;
  }
  // OpenGL keeps an error flag until it is read, so a check after the loop can still show an error
  // from calls that returned no result here.
  EXPECT_FALSE(sefra::getGlError(nullptr).isError);
}

// glslang, which knows no line continuations before GLSL 4.20, accepts the
// generated texts in the display shader once each macro is one line.
TEST_F(GlTest, GlslangAcceptsTheGeneratedTexts) {
  const sefra1DLUT preLuts[3] = {sefra1DLUT(mGpu.get()), sefra1DLUT(mGpu.get()), sefra1DLUT(mGpu.get())};
  // Only the generated text matters in this test, so the tables are created but never filled. The
  // temporary copy works as in the first test, on the texture it shares with the array element.
  for (const sefra1DLUT& lut : preLuts) ASSERT_FALSE(sefra1DLUT(lut).create().isError);
  sefraMatrix matrix;
  ASSERT_FALSE(matrix.setContent(std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}).isError);
  CLUT<RgbTriple<int>> lattice;
  lattice.resize(2);
  sefra3DLUT cube(mGpu.get());
  ASSERT_FALSE(cube.setData(lattice).isError);
  TestSupport::TemporaryFolder folder;
  for (int mode = 0; mode < 4; ++mode) {
    std::string text = composeDisplayShader(preLuts, matrix, cube, mode);
    // Each backslash and newline becomes one space, which keeps the tokens on both sides apart.
    // The search resumes at the same position, since the text has just become one character
    // shorter.
    for (size_t at = text.find("\\\n"); at != std::string::npos; at = text.find("\\\n", at)) text.replace(at, 2, " ");
    // The extension tells glslangValidator to treat the text as a fragment shader.
    const std::string path = folder.file("display" + std::to_string(mode) + ".frag");
    TestSupport::writeFile(path, text);
    std::string log;
    EXPECT_EQ(TestSupport::runProgram({"glslangValidator", path}, &log), 0) << log << text;
  }
}
