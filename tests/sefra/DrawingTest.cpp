/*
 * Compares what textures draw, copy and read back with values worked out independently. Geometry
 * is checked without pixels: OpenGL's feedback mode returns the vertices of a draw, which are
 * collected into a map from window position to texture coordinate. Pixel content is checked
 * against numpy, whose scripts write inputs and expected results into one raw file that the tests
 * cut up by byte offset. The OpenGL tests share state such as the current colour, the matrix mode
 * and the bound frame buffer, and several checks exist to show that texture calls neither depend
 * on it nor disturb it.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "GlTest.h"
#include "base/ErrorValue.h"
#include "sefra/FrameBuffer.h"
#include "sefra/GlError.h"
#include "sefra/HalfFloat.h"
#include "sefra/ScopedAttrib.h"
#include "sefra/ScopedBind.h"
#include "sefra/Texture.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

namespace {

using Corner = std::pair<int, int>;

// The texture coordinate at each vertex the drawing makes, captured in
// feedback mode with window coordinates equal to the caller's coordinates.
std::map<Corner, Corner> drawnCorners(const std::function<void()>& draw) {
  std::vector<GLfloat> feedback(4096);
  // The buffer has to be set before feedback mode is entered, or OpenGL refuses the switch. One
  // quad takes 2 + 4 * 11 = 46 values, far below 4096.
  glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D_COLOR_TEXTURE, feedback.data());
  glRenderMode(GL_FEEDBACK);
  // Viewport and projection both span 2048 units, so x = 256 becomes -0.75 after projection and
  // (-0.75 + 1) * 1024 = 256 in the window. Drawing outside 0 to 2048 would be clipped and report
  // other corners.
  glViewport(0, 0, 2048, 2048);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 2048, 0, 2048, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  draw();
  // Leaving feedback mode returns the number of values written, or a negative number if the buffer
  // overflowed. In that case the loop does not run and the map stays empty.
  const GLint used = glRenderMode(GL_RENDER);
  std::map<Corner, Corner> corners;
  for (GLint i = 0; i < used;) {
    EXPECT_EQ(feedback[i], GL_POLYGON_TOKEN);
    const int count = static_cast<int>(feedback[i + 1]);
    // Skips the token and the vertex count in front of the vertices.
    i += 2;
    // A vertex is 11 values: x, y, z, four for the colour and four for the texture coordinate.
    // This is why the texture coordinate is read at offsets 7 and 8.
    for (int v = 0; v < count; ++v, i += 11) {
      const Corner position(std::lround(feedback[i]), std::lround(feedback[i + 1]));
      // Corners are keyed by position, so a quad delivered as two triangles would still give four
      // entries. If a position repeats, the last coordinate wins.
      corners[position] = Corner(std::lround(feedback[i + 7]), std::lround(feedback[i + 8]));
    }
  }
  return corners;
}

std::map<Corner, Corner> drawnCorners(sefra::Texture& texture, int flipMode) {
  return drawnCorners([&] { EXPECT_FALSE(texture.render(flipMode, 0, 0).isError); });
}

// The script receives the output path as its first argument. A failed script is recorded as a test
// failure but does not stop the caller, which goes on with whatever could be read.
std::vector<char> runNumpy(const std::string& script, const TestSupport::TemporaryFolder& folder) {
  const std::string path = folder.file("numpy.raw");
  EXPECT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c", script, path}), 0) << script;
  const std::string bytes = TestSupport::readFile(path);
  return std::vector<char>(bytes.begin(), bytes.end());
}

// The offset counts bytes, the count elements. If the range runs past the end, the result is all
// zeros at full length, so callers can index it and a truncated file shows up as mismatching
// values.
template <typename T>
std::vector<T> as(const std::vector<char>& bytes, size_t offset, size_t count) {
  std::vector<T> values(count);
  if (offset + count * sizeof(T) <= bytes.size()) std::memcpy(values.data(), bytes.data() + offset, count * sizeof(T));
  return values;
}

// Names the pixel formats directly, for float and half-float textures; the client side is RGBA in
// each case.
ErrorValue createWithFormats(sefra::Texture& texture, int width, int height, int internalFormat, GLenum type) {
  sefraTextureInternalFormat internal;
  internal.set(internalFormat);
  sefraTextureExternalFormat external;
  external.set(GL_RGBA, type);
  return texture.create(width, height, internal, external, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST,
                        GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
}

}  // namespace

TEST_F(GlTest, RenderMapsTheTextureOntoAQuadInEveryFlipMode) {
  sefra::Texture rectangle(mGpu.get());
  ASSERT_FALSE(rectangle.create(256, 128, 4, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE,
                                GL_CLAMP_TO_EDGE)
                   .isError);
  // The caller's y grows downwards: (x, y) appears at window (x, -y).
  const std::map<Corner, Corner> unflipped = drawnCorners(rectangle, 0);
  EXPECT_EQ(unflipped.size(), 4u);
  EXPECT_EQ(unflipped.at({256, 0}), Corner(256, 128));
  EXPECT_EQ(unflipped.at({0, 128}), Corner(0, 0));
  // The mode acts as two bits: 1 mirrors horizontally, 2 vertically and 3 both. The same corner
  // therefore moves from (256, 128) to (0, 128), (256, 0) and (0, 0).
  EXPECT_EQ(drawnCorners(rectangle, 2).at({256, 0}), Corner(256, 0));
  EXPECT_EQ(drawnCorners(rectangle, 1).at({256, 0}), Corner(0, 128));
  EXPECT_EQ(drawnCorners(rectangle, 3).at({256, 0}), Corner(0, 0));

  sefra::Texture plain(mGpu.get());
  ASSERT_FALSE(plain.create(256, 128, 4, GL_TEXTURE_2D, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE)
                   .isError);
  // A GL_TEXTURE_2D is addressed from 0 to 1, not in texels, so the corner that gave (256, 128)
  // above gives (1, 1) here.
  EXPECT_EQ(drawnCorners(plain, 0).at({256, 0}), Corner(1, 1));

  // A part is drawn 1:1 at its position, its source rows counted from the top.
  const std::map<Corner, Corner> part =
      drawnCorners([&] { EXPECT_FALSE(rectangle.renderPart(0, 10, 20, 4, 8, 16, 8).isError); });
  // The 16 x 8 part goes to (10, 20) and starts at column 4, row 8 of the source. Counted from the
  // top of 128 rows, row 8 is texture coordinate 120, and 8 rows further on it is 112.
  EXPECT_EQ(part, (std::map<Corner, Corner>{
                      {{26, 20}, {20, 120}}, {{10, 20}, {4, 120}}, {{10, 28}, {4, 112}}, {{26, 28}, {20, 112}}}));
  EXPECT_EQ(rectangle.getBindCount(), 0u);

  sefra::Texture frame(mGpu.get());
  ASSERT_FALSE(frame.create(1920, 1080, 4, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE,
                            GL_CLAMP_TO_EDGE)
                   .isError);
  const std::map<Corner, Corner> stretched =
      drawnCorners([&] { EXPECT_FALSE(frame.renderStretched(-1, 384.0f, 216.0f, 0, 0, 0).isError); });
  EXPECT_EQ(stretched.at({384, 0}), Corner(1920, 1080));
  EXPECT_EQ(stretched.at({0, 216}), Corner(0, 0));
  // The helper selected the modelview matrix before drawing, so any other mode here would have
  // been left behind by renderStretched.
  GLint matrixMode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
  EXPECT_EQ(matrixMode, GL_MODELVIEW);

  // With a unit the texture is bound for the draw only.
  ASSERT_FALSE(rectangle.render(3, 0, 0, 0).isError);
  EXPECT_EQ(rectangle.getBindCount(), 0u);
  EXPECT_EQ(plain.renderPointGrid(0, 1).message,
            "Error rendering texture point grid.\n  - Only rectangle texures are currently supported.");
}

TEST_F(GlTest, CopiesAreTheBilinearSamplesAtGlPositions) {
  TestSupport::TemporaryFolder folder;
  // With a scale of 5 the first sample falls at 0.5 * 5 - 0.5 = 2 and the last at 383.5 * 5 - 0.5
  // = 1917, both whole texels. The filter weights are thus 0 and 1, and random neighbouring values
  // make a half-texel shift or an averaging copy stand out.
  const std::vector<char> bytes = runNumpy(R"(
import sys, numpy as np
rng = np.random.default_rng(16)
src = rng.integers(0, 65536, size=(1080, 1920, 4), dtype=np.uint16)
# Sample positions of GL's linear filter for pixel centres scaled by 5.
def axis(n, scale, size):
    s = (np.arange(n) + 0.5) * scale - 0.5
    i0 = np.clip(np.floor(s).astype(int), 0, size - 1)
    i1 = np.clip(i0 + 1, 0, size - 1)
    return i0, i1, (s - np.floor(s))
x0, x1, fx = axis(384, 5.0, 1920)
y0, y1, fy = axis(216, 5.0, 1080)
s = src.astype(np.float64)
top = s[y0][:, x0] * (1 - fx)[None, :, None] + s[y0][:, x1] * fx[None, :, None]
bottom = s[y1][:, x0] * (1 - fx)[None, :, None] + s[y1][:, x1] * fx[None, :, None]
out = top * (1 - fy)[:, None, None] + bottom * fy[:, None, None]
open(sys.argv[1], 'wb').write(src.tobytes() + np.rint(out).astype(np.uint16).tobytes())
)",
                                           folder);
  const size_t sourceCount = 1920 * 1080 * 4;
  const std::vector<uint16_t> source = as<uint16_t>(bytes, 0, sourceCount);
  const std::vector<uint16_t> expected = as<uint16_t>(bytes, sourceCount * 2, 384 * 216 * 4);

  sefra::Texture frame(mGpu.get());
  ASSERT_FALSE(frame.create(1920, 1080, 4, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE,
                            GL_CLAMP_TO_EDGE)
                   .isError);
  ASSERT_FALSE(frame.upload(source.data()).isError);
  // Default fixed-function texturing multiplies texels by the current colour, and white leaves
  // them unchanged.
  glColor4f(1, 1, 1, 1);
  sefra::Texture preview = frame.copyTo(384, 216);
  ASSERT_TRUE(preview.isCreated());
  EXPECT_EQ(preview.getWidth(), 384);
  // An 8-bit copy would have steps of 257 codes on this scale, far beyond the tolerance of one
  // code below.
  EXPECT_EQ(preview.getInternalFormat().get(), GL_RGBA16);
  std::vector<uint16_t> read(expected.size());
  ASSERT_FALSE(preview.download(read.data()).isError);
  int worst = 0;
  for (size_t i = 0; i < read.size(); ++i) worst = std::max(worst, std::abs(read[i] - expected[i]));
  EXPECT_LE(worst, 1);

  sefra::Texture uncreated(mGpu.get());
  // copyTo has no error result; failure shows only as a returned texture that is not created.
  EXPECT_FALSE(uncreated.copyTo(16, 16).isCreated());
}

TEST_F(GlTest, PixelsReadBackAsNumpyWroteThem) {
  TestSupport::TemporaryFolder folder;
  const std::vector<char> bytes = runNumpy(R"(
import sys, numpy as np
rng = np.random.default_rng(5)
u16 = rng.integers(0, 65536, size=(5, 7, 4), dtype=np.uint16)
f16 = (rng.random((5, 7, 4)) * 4 - 2).astype(np.float16)
f32 = (rng.random((5, 7, 4)) * 4 - 2).astype(np.float32)
f32[2, 3] = [0.75, 1.5, -2.25, 3.0]
open(sys.argv[1], 'wb').write(u16.tobytes() + f16.tobytes() + f16.astype(np.float32).tobytes() + f32.tobytes())
)",
                                           folder);
  const size_t count = 5 * 7 * 4;
  // The four blocks follow each other in the file. With 140 values each, they start at bytes 0,
  // 280, 560 and 1120, which is count times 0, 2, 4 and 8.
  const std::vector<uint16_t> integers = as<uint16_t>(bytes, 0, count);
  const std::vector<uint16_t> halves = as<uint16_t>(bytes, count * 2, count);
  const std::vector<float> halvesAsFloats = as<float>(bytes, count * 4, count);
  const std::vector<float> floats = as<float>(bytes, count * 8, count);

  sefra::Texture sixteen(mGpu.get());
  sefra::Texture half(mGpu.get());
  sefra::Texture single(mGpu.get());
  ASSERT_FALSE(createWithFormats(sixteen, 7, 5, GL_RGBA16, GL_UNSIGNED_SHORT).isError);
  ASSERT_FALSE(createWithFormats(half, 7, 5, GL_RGBA16F_ARB, GL_HALF_FLOAT_ARB).isError);
  ASSERT_FALSE(createWithFormats(single, 7, 5, GL_RGBA32F_ARB, GL_FLOAT).isError);
  ASSERT_FALSE(sixteen.upload(integers.data()).isError);
  ASSERT_FALSE(half.upload(halves.data()).isError);
  ASSERT_FALSE(single.upload(floats.data()).isError);
  // A half-grey current colour would halve the values if it leaked into reading back.
  glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      // Rows come first in the arrays: pixel (3, 2) starts at (2 * 7 + 3) * 4 = 68. Unequal width
      // and height expose swapped axes.
      const size_t at = (static_cast<size_t>(y) * 7 + x) * 4;
      const std::array<int32_t, 4> integer = sixteen.getPixel(x, y);
      const std::array<float, 4> fromHalf = half.getPixelFloatingPoint(x, y);
      const std::array<float, 4> fromFloat = single.getPixelFloatingPoint(x, y);
      const std::array<int32_t, 4> truncated = single.getPixel(x, y);
      for (size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(integer[c], integers[at + c]) << x << "," << y;
        EXPECT_EQ(fromHalf[c], halvesAsFloats[at + c]) << x << "," << y;
        EXPECT_EQ(fromFloat[c], floats[at + c]) << x << "," << y;
        EXPECT_EQ(truncated[c], static_cast<int32_t>(floats[at + c])) << x << "," << y;
      }
    }
  }
  // Integer reads of a float texture cut towards zero without scaling, so -2.25 gives -2. The
  // script sets this pixel as f32[2, 3], row before column.
  EXPECT_EQ(single.getPixel(3, 2), (std::array<int32_t, 4>{0, 1, -2, 3}));
  const std::array<float, 4> sixteenAsFloats = sixteen.getPixelFloatingPoint(1, 1);
  // Float reads of an integer texture are scaled so that 65535 becomes 1.
  EXPECT_FLOAT_EQ(sixteenAsFloats[0], integers[(7 + 1) * 4] / 65535.0f);

  sefra::Texture gray(mGpu.get());
  ASSERT_FALSE(gray.create(3, 1, 1, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE,
                           GL_CLAMP_TO_EDGE)
                   .isError);
  const uint16_t grays[3] = {100, 40000, 65535};
  ASSERT_FALSE(gray.upload(grays).isError);
  // A single plane is repeated in all four results, including alpha.
  EXPECT_EQ(gray.getPixel(1, 0), (std::array<int32_t, 4>{40000, 40000, 40000, 40000}));

  // Reading back and copying inside another frame buffer's drawing leaves
  // that frame buffer the render target.
  sefra::Texture outer(mGpu.get());
  ASSERT_FALSE(createWithFormats(outer, 4, 4, GL_RGBA16, GL_UNSIGNED_SHORT).isError);
  sefra::FrameBuffer* target = outer.getFrameBuffer(false);
  {
    sefra::scoped_bind drawing(target);
    sefra::Texture fresh(mGpu.get());
    ASSERT_FALSE(createWithFormats(fresh, 7, 5, GL_RGBA32F_ARB, GL_FLOAT).isError);
    ASSERT_FALSE(fresh.upload(floats.data()).isError);
    // This texture is read for the first time while another target is bound, whereas gray was
    // already read before the block. Both cases must restore the target.
    EXPECT_EQ(fresh.getPixelFloatingPoint(3, 2)[0], 0.75f);
    EXPECT_EQ(gray.getPixel(2, 0)[0], 65535);
    EXPECT_TRUE(fresh.copyTo(3, 3).isCreated());
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(target->getId()));
  }
  EXPECT_FALSE(sefra::getGlError(nullptr).isError);
}

// Runs without the OpenGL fixture, because the conversion is plain arithmetic. Each of the 65536
// bit patterns is tried, and mismatches are counted to give one failure instead of thousands.
TEST(HalfFloats, EveryPatternConvertsAsNumpyDoes) {
  TestSupport::TemporaryFolder folder;
  const std::vector<char> bytes = runNumpy(R"(
import sys, numpy as np
open(sys.argv[1], 'wb').write(np.arange(65536, dtype=np.uint32).astype(np.uint16).view(np.float16).astype(np.float32).tobytes())
)",
                                           folder);
  const std::vector<uint32_t> expected = as<uint32_t>(bytes, 0, 65536);
  int mismatches = 0;
  for (uint32_t pattern = 0; pattern < 65536; ++pattern) {
    // Bits are compared instead of floats, since NaN never equals itself and -0 equals 0. The
    // pattern 0x3C00, for example, is 1.0 and must become 0x3F800000. The wider loop counter is
    // needed because a uint16_t could never reach 65536.
    const uint32_t ours = std::bit_cast<uint32_t>(sefra::halfToFloat(static_cast<uint16_t>(pattern)));
    if (ours != expected[pattern]) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
  // A signalling NaN keeps its sign and mantissa bits.
  EXPECT_EQ(std::bit_cast<uint32_t>(sefra::halfToFloat(0xFC01)), 0xFF802000u);
}
