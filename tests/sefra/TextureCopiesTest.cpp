/*
 * Checks the copies between planar host images and interleaved GPU textures in both directions,
 * for 16-bit integer and half float samples. Most tests fill an image with a pattern whose value
 * depends on plane, row and column, copy it, and compare each sample, so a swapped channel or
 * shifted row shows up. The refusals cover unsupported plane counts, images that do not fit the
 * texture, padded layouts and texture types that differ from the image's. GpuFixture supplies the
 * GPU object and reads textures back independently of the copy functions.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/ErrorValue.h"
#include "sefra/Texture.h"
#include "sefra/TextureCopies.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"
#include "support/sefra/GpuFixture.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

using half = Imath::half;

namespace {

// A failed creation is recorded with EXPECT, since ASSERT cannot be used in a function that
// returns a value; the texture is then returned uncreated.
sefra::Texture makeTexture(sefra::Gpu* gpu, int width, int height, int internalFormat, GLenum format, GLenum type) {
  sefra::Texture texture(gpu);
  sefraTextureInternalFormat internal;
  internal.set(internalFormat);
  sefraTextureExternalFormat external;
  external.set(format, type);
  const ErrorValue made = texture.create(width, height, internal, external, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST,
                                         GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
  EXPECT_FALSE(made.isError) << made.message;
  return texture;
}

// The channel count indexes both tables. Entries 0 and 2 are placeholders, so callers must pass 1,
// 3 or 4.
sefra::Texture u16Texture(sefra::Gpu* gpu, int width, int height, int channels) {
  const int internal[] = {0, GL_R16, 0, GL_RGB16, GL_RGBA16};
  const GLenum format[] = {0, GL_RED, 0, GL_RGB, GL_RGBA};
  return makeTexture(gpu, width, height, internal[channels], format[channels], GL_UNSIGNED_SHORT);
}

// A count of 0 gives an image without planes. Note the order of the arguments, height before
// width. With the default alignment the rows follow each other without gaps, which the flat walk
// in TextureToRgbaImage relies on.
template <class T>
Tobel::img<T> planes(int count, int height, int width, const Tobel::Alignment& alignment = {1, 1, 0, 1, 0}) {
  Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<T> image;
  if (count > 0) image.adjust(count, height, width, alignment, allocator);
  return image;
}

// Sample (plane k, row y, column x) of the fill pattern.
uint16_t sample(int k, int y, int x) { return static_cast<uint16_t>(k * 20011 + y * 313 + x * 7 + 1); }

// Plane 1, row 2, column 3 gets 20011 + 626 + 21 + 1 = 20659. Plane 4 starts at 80045, which wraps
// to 14509 in 16 bits; the comparison calls the same function, so both sides wrap alike.
void fillPattern(Tobel::img<uint16_t>& image) {
  for (int k = 0; k < image.dc(); ++k)
    for (int y = 0; y < image.dy(); ++y)
      for (int x = 0; x < image.dx(); ++x) image[k].line(y)[x] = sample(k, y, x);
}

}  // namespace

// Every plane and channel combination, each checked against Mesa's own
// glGetTexImage of the texture: what goes where, the opaque alpha of three
// planes into four channels, and the refused combinations with the texture
// left as it was.
TEST_F(GpuFixture, ImageToTextureCombinations) {
  // A null error means that the copy has to succeed.
  struct Case {
    int planes, channels;
    const char* error;
  };
  // Surplus planes are ignored: 4 into 1 uploads plane 0 alone, and 5 into 4 drops the last. Too
  // few planes are refused, apart from 3 into 4.
  const Case cases[] = {
      {1, 1, nullptr},
      {4, 1, nullptr},
      {3, 3, nullptr},
      {3, 4, nullptr},
      {4, 4, nullptr},
      {5, 4, nullptr},
      {2, 3, "unsupported transition of cpu image with 2 color channels to gpu texture with 3 color channels"},
      {1, 4, "unsupported transition of cpu image with 1 color channels to gpu texture with 4 color channels"},
      {0, 3, "Image has zero color channels"},
  };
  const int width = 7, height = 5;
  for (const Case& c : cases) {
    sefra::Texture texture = u16Texture(gpu.get(), width, height, c.channels);
    // The new texture was never filled, so its contents are read first to have something to
    // compare a refused upload with.
    const std::vector<uint16_t> before = readTexture16(texture);
    Tobel::img<uint16_t> image = planes<uint16_t>(c.planes, height, width);
    fillPattern(image);
    const ErrorValue result = sefra::imageToTexture(image, texture);
    const std::vector<uint16_t> after = readTexture16(texture);
    if (c.error) {
      EXPECT_EQ(result.message, c.error);
      EXPECT_EQ(after, before) << "a refused upload leaves the texture alone";
      continue;
    }
    ASSERT_FALSE(result.isError) << result.message;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int k = 0; k < c.channels; ++k) {
          // Channel 3 has no source plane when there are three planes, and 0xFFFF is full opacity
          // in 16-bit integers.
          const uint16_t expected = (k == 3 && c.planes == 3) ? 0xFFFF : sample(k, y, x);
          ASSERT_EQ(after[(static_cast<size_t>(y) * width + x) * c.channels + k], expected)
              << c.planes << "->" << c.channels << " at " << x << "," << y << "," << k;
        }
  }
}

// Padded rows, an image bigger than the texture, and one too small (refused
// before anything is mapped).
TEST_F(GpuFixture, ImageToTextureRowsAndSizes) {
  sefra::Texture single = u16Texture(gpu.get(), 5, 3, 1);
  Tobel::img<uint16_t> padded = planes<uint16_t>(1, 3, 5, Tobel::Alignment(64, 16, 0, 8, 1));
  // Five samples of two bytes take 10 bytes; a row of just that length would have no padding and
  // the case would prove nothing.
  ASSERT_NE(padded[0].aoiLineLen(), 10);
  fillPattern(padded);
  ASSERT_FALSE(sefra::imageToTexture(padded, single).isError);
  // The image has 4 rows of 9 samples for a texture of 3 rows of 5, so its first rows and columns
  // are the part that must arrive.
  Tobel::img<uint16_t> wide = planes<uint16_t>(1, 4, 9);
  fillPattern(wide);
  sefra::Texture other = u16Texture(gpu.get(), 5, 3, 1);
  ASSERT_FALSE(sefra::imageToTexture(wide, other).isError);
  const std::vector<uint16_t> fromPadded = readTexture16(single);
  const std::vector<uint16_t> fromWide = readTexture16(other);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(fromPadded[y * 5 + x], sample(0, y, x));
      EXPECT_EQ(fromWide[y * 5 + x], sample(0, y, x));
    }

  // The height of 3 fits and the width of 4 falls one short. Both directions refuse it with the
  // same message, which names the width first.
  Tobel::img<uint16_t> small = planes<uint16_t>(3, 3, 4);
  sefra::Texture rgb = u16Texture(gpu.get(), 5, 3, 3);
  EXPECT_EQ(sefra::imageToTexture(small, rgb).message, "Image plane 0 of 4x3 does not cover the texture of 5x3");
  EXPECT_EQ(sefra::textureToImage(rgb, small).message, "Image plane 0 of 4x3 does not cover the texture of 5x3");
}

TEST_F(GpuFixture, TextureToImageCombinationsAndTypes) {
  const int width = 6, height = 4;
  sefra::Texture rgba = u16Texture(gpu.get(), width, height, 4);
  Tobel::img<uint16_t> source = planes<uint16_t>(4, height, width);
  fillPattern(source);
  ASSERT_FALSE(sefra::imageToTexture(source, rgba).isError);
  struct Case {
    int planes;
    const char* error;
  };
  // Fewer planes than channels are fine in this direction: one plane receives the first channel
  // and three leave out alpha. Two planes are refused although the texture has enough channels.
  const Case cases[] = {{1, nullptr}, {3, nullptr}, {4, nullptr}, {2, "Unsupported number of color channels 2"}};
  for (const Case& c : cases) {
    Tobel::img<uint16_t> image = planes<uint16_t>(c.planes, height, width);
    const ErrorValue result = sefra::textureToImage(rgba, image);
    if (c.error) {
      EXPECT_EQ(result.message, c.error);
      continue;
    }
    ASSERT_FALSE(result.isError) << result.message;
    for (int k = 0; k < c.planes; ++k)
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ASSERT_EQ(image[k].line(y)[x], sample(k, y, x)) << c.planes << " " << k;
  }

  // The images have the texture's size and channel count, so in the plane by plane copies the
  // sample type is the one thing that does not match.
  sefra::Texture floats = makeTexture(gpu.get(), 2, 2, GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT);
  Tobel::img<half> halves = planes<half>(4, 2, 2);
  Tobel::img<uint16_t> shorts = planes<uint16_t>(4, 2, 2);
  Tobel::img<uint8_t> bytes = planes<uint8_t>(4, 2, 2);
  EXPECT_EQ(sefra::imageToTexture(halves, floats).message,
            "Invalid texture type float for copying half float image into texture, requires GL_HALF_FLOAT");
  EXPECT_EQ(sefra::textureToImage(floats, halves).message,
            "Invalid texture type float for copying texture into half float image, requires GL_HALF_FLOAT");
  EXPECT_EQ(sefra::textureToImage(floats, shorts).message,
            "Invalid texture type float for copying texture into U16 image, requires GL_UNSIGNED_SHORT");
  EXPECT_EQ(sefra::textureToImage(floats, bytes).message,
            "Invalid texture type float for copying texture into U8 float image, requires GL_UNSIGNED_BYTE");
  EXPECT_EQ(sefra::imageToTexture(shorts, floats).message,
            "Invalid texture type float for copying U16 image into texture, requires GL_UNSIGNED_SHORT");
  // Four planes of 2 by 2 would not suit this interleaved copy either, so the message shows that
  // the type is checked before the layout.
  EXPECT_EQ(sefra::textureToRGBAImage(floats, shorts).message,
            "Invalid texture type float for copying texture into U16 image, requires GL_UNSIGNED_SHORT");
}

// Half images up and back, with the opaque alpha a three-plane upload adds.
TEST_F(GpuFixture, HalfImagesRoundTrip) {
  sefra::Texture texture = makeTexture(gpu.get(), 3, 2, GL_RGBA16F_ARB, GL_RGBA, GL_HALF_FLOAT_ARB);
  Tobel::img<half> source = planes<half>(3, 2, 3);
  // The values are multiples of 1/8 between -1 and 0.625. A half holds these exactly, which is why
  // the bits can be compared below without a tolerance.
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) source[k].line(y)[x] = half(0.25f * k + 0.125f * y - 0.5f * x);
  ASSERT_FALSE(sefra::imageToTexture(source, texture).isError);
  Tobel::img<half> back = planes<half>(4, 2, 3);
  ASSERT_FALSE(sefra::textureToImage(texture, back).isError);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(back[k].line(y)[x].bits(), source[k].line(y)[x].bits());
      // Opaque means 1.0 here. The 0xFFFF used for 16-bit integers would be a NaN when read as a
      // half.
      EXPECT_EQ(back[3].line(y)[x].bits(), half(1.0f).bits()) << "alpha is opaque, not infinity";
    }
}

// Half to 16-bit codes as numpy's float16 arithmetic gives them, with the
// texture read through the mapped buffer; planes smaller than the texture
// are refused.
TEST_F(GpuFixture, HalfTextureToImage) {
  const float values[] = {-0.5f, 0.0f, 0.5f, 1.0f, 2.0f, std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  // Values are clamped to 0 to 1, multiplied by 65535 and cut off, not rounded: 0.5 gives 32767.5
  // and so 32767. Infinity ends at 65535, while negative infinity and NaN end at 0.
  const uint16_t expected[] = {0, 0, 32767, 65535, 65535, 65535, 0, 0};
  const int count = 8;
  sefra::Texture texture = makeTexture(gpu.get(), count, 1, GL_RGBA16F_ARB, GL_RGBA, GL_HALF_FLOAT_ARB);
  std::vector<half> pixels;
  // The three colour channels share one value and alpha has its own, so alpha landing in a colour
  // plane would be noticed.
  for (float v : values) pixels.insert(pixels.end(), {half(v), half(v), half(v), half(0.25f)});
  ASSERT_FALSE(texture.upload(pixels.data()).isError);
  Tobel::img<uint16_t> image = planes<uint16_t>(4, 1, count);
  ASSERT_FALSE(sefra::halfTextureToImage(texture, image).isError);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(image[0].line(0)[i], expected[i]) << values[i];
    EXPECT_EQ(image[2].line(0)[i], expected[i]) << values[i];
    // 0.25 times 65535 is 16383.75, cut off to 16383.
    EXPECT_EQ(image[3].line(0)[i], 16383);
  }
  Tobel::img<uint16_t> two = planes<uint16_t>(2, 1, count);
  EXPECT_EQ(sefra::halfTextureToImage(texture, two).message, "Unsupported number of color channels 2");
  // One column short of the texture's eight.
  Tobel::img<uint16_t> narrow = planes<uint16_t>(3, 1, count - 1);
  EXPECT_EQ(sefra::halfTextureToImage(texture, narrow).message,
            "Image plane 0 of 7x1 does not cover the texture of 8x1");
}

TEST_F(GpuFixture, TextureToRgbaImage) {
  sefra::Texture texture = u16Texture(gpu.get(), 10, 5, 4);
  Tobel::img<uint16_t> source = planes<uint16_t>(4, 5, 10);
  fillPattern(source);
  ASSERT_FALSE(sefra::imageToTexture(source, texture).isError);
  // The texture holds 10 x 5 x 4 = 200 samples, and both shapes have room for exactly that many.
  // At 20 by 10 one texture row fills two image rows.
  for (const auto& [dx, dy] : {std::pair{40, 5}, std::pair{20, 10}}) {
    Tobel::img<uint16_t> image = planes<uint16_t>(1, dy, dx);
    ASSERT_FALSE(sefra::textureToRGBAImage(texture, image).isError);
    const uint16_t* flat = image[0].line(0);
    // Turns the flat position back into channel, row and column: i = 47 is channel 3 of row 1,
    // column 1, so 60033 + 313 + 7 + 1 = 60354 is expected.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(flat[i], sample(i % 4, i / 40, (i / 4) % 10)) << dx;
  }
  // 39 by 5 holds 195 samples, five fewer than the texture.
  Tobel::img<uint16_t> wrong = planes<uint16_t>(1, 5, 39);
  EXPECT_EQ(sefra::textureToRGBAImage(texture, wrong).message,
            "textureToRGBAImage: cannot copy a texture of size 10x5 into an image of size 39x5");
  // The third alignment value is the offset that the message reports; this copy does not accept
  // one, although the size of 40 by 5 would fit.
  Tobel::img<uint16_t> padded = planes<uint16_t>(1, 5, 40, Tobel::Alignment(1, 1, 16, 1, 0));
  EXPECT_EQ(sefra::textureToRGBAImage(texture, padded).message, "textureToRGBAImage: Unsupported image offset 16");
  sefra::Texture rgb = u16Texture(gpu.get(), 4, 3, 3);
  // 16 by 3 would suit four channels of a 4 by 3 texture, so the channel count is what gets
  // refused, not the size.
  Tobel::img<uint16_t> one = planes<uint16_t>(1, 3, 16);
  EXPECT_EQ(sefra::textureToRGBAImage(rgb, one).message,
            "textureToRGBAImage: Unsupported number of color channels 3 -> 1");
}
