/*
 * Checks TobelImage, which keeps its pixels as 16-bit planes in CPU memory and is filled from
 * textures or planar raw images. Known samples go in through copyDataFrom(), and the planes are
 * then compared sample by sample, with and without a box. The planes are fetched once as a
 * reference and read again after later copies, so the image has to keep using the same object.
 * Refusals are compared by message through thrownBy().
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>
#include <numeric>
#include <vector>

#include "NumpyFrames.h"
#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "guicomponents/image/ImageContext.h"
#include "guicomponents/image/TextureImage.h"
#include "guicomponents/image/TobelImage.h"
#include "sefra/KovaRawGenericImage.h"
#include "sefra/Texture.h"
#include "support/sefra/GpuFixture.h"
#include "tobel/img.h"

using namespace GuiComponents;

namespace {

// Turns a refusal into a string, so a missing exception shows up as an ordinary mismatch.
// Exceptions of other types pass through and fail the test.
std::string thrownBy(const std::function<void()>& action) {
  try {
    action();
  } catch (const ErrorValue& error) {
    return error.message;
  }
  return "(nothing thrown)";
}

}  // namespace

// A texture read back into planes, directly and placed by a box on the GPU;
// four channels give three planes.
TEST_F(GpuFixture, TobelImageReadsTexturesBack) {
  ThreadPool pool("b64a", 2);
  std::shared_ptr<void> none;
  TextureImage frame(gpu.get(), none);
  frame.threadPool = &pool;
  const NumpyFrame numpy = numpyB64aFrame(5, 3, 21);
  frame.copyDataFrom(numpy.b64a.data(), 5, 3, 40);

  TobelImage image(gpu.get());
  image.copyDataFrom(frame.getTexture());
  ASSERT_EQ(image.getPlaneCount(), 3);
  ASSERT_EQ(image.getWidth(), 5);
  Tobel::img<uint16_t>& planes = image.getTobelImage();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      for (int k = 0; k < 3; ++k) ASSERT_EQ(planes[k].line(y)[x], numpy.rgb48[(y * 5 + x) * 3 + k]);

  image.setBox(ImageBox{9, 6, 2, 3, 5, 3});
  image.copyDataFrom(frame.getTexture());
  ASSERT_EQ(image.getWidth(), 9);
  ASSERT_EQ(image.getHeight(), 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) {
      // The source covers columns 2 to 6 and rows 3 to 5; 3 + 3 is the output height, so y needs
      // no upper limit.
      const bool inside = x >= 2 && x < 7 && y >= 3;
      ASSERT_EQ(planes[1].line(y)[x], inside ? numpy.rgb48[((y - 3) * 5 + x - 2) * 3 + 1] : 0) << x << "," << y;
    }
}

// Planar raw images: plain and padded rows, a box cleared once per change,
// and the refusals.
TEST_F(GpuFixture, TobelImageCopiesPlanarRawImages) {
  const int width = 4, height = 3;
  const size_t pitch = 12;  // two samples of padding per row
  std::vector<uint16_t> data(3 * height * pitch / 2);
  std::iota(data.begin(), data.end(), uint16_t{1});
  // Each plane takes 3 rows of 6 samples, so plane k starts at sample 18 * k. Counting from 1,
  // plane 2 begins with the value 37.
  auto plane = [&](int k) { return data.data() + k * height * pitch / 2; };
  KovaRaw::KovaRawGenericImage raw;
  ASSERT_FALSE(raw.mapData(plane(0), plane(1), plane(2), height, width, pitch, KovaRaw::HOST_MEM, 0).isError);
  TobelImage image(gpu.get());
  image.copyDataFrom(raw);
  Tobel::img<uint16_t>& planes = image.getTobelImage();
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) ASSERT_EQ(planes[k].line(y)[x], plane(k)[y * pitch / 2 + x]);

  image.setBox(ImageBox{6, 4, 1, 1, width, height});
  image.copyDataFrom(raw);
  EXPECT_EQ(planes[2].line(0)[0], 0);
  // The box starts at (1, 1), so the plane's first sample, 37, lands there.
  EXPECT_EQ(planes[2].line(1)[1], plane(2)[0]);
  // Marks a sample outside the box; a second clearing of the output would set it back to 0.
  planes[2].line(0)[0] = 77;
  image.copyDataFrom(raw);
  EXPECT_EQ(planes[2].line(0)[0], 77) << "the second boxed copy rewrites only the source's rectangle";

  // 3 + 4 = 7 columns do not fit into an output 6 wide.
  image.setBox(ImageBox{6, 4, 3, 1, width, height});
  EXPECT_EQ(thrownBy([&] { image.copyDataFrom(raw); }), "Output image does not match box setting");
  KovaRaw::KovaRawGenericImage rgba;
  ASSERT_FALSE(rgba.mapData(data.data(), 1, 1, 0, KovaRaw::RGBA, KovaRaw::HOST_MEM, 0).isError);
  // The box that does not fit is still set, yet the message names the source type.
  EXPECT_EQ(thrownBy([&] { image.copyDataFrom(rgba); }), "TobelImage::copyDataFrom invalid source image type");
  EXPECT_EQ(thrownBy([&] { image.setImageType(0); }), "TobelImage works only with Planar type");
}

// Runs without the GPU fixture: the image gets a null GPU, and the calls made here must work or
// throw without one. The refusals come before an error is stored in the context, because
// afterwards getTobelImage() reports that error.
TEST(ImageAbstraction, RefusalsBoxAndContext) {
  TobelImage image(nullptr);
  EXPECT_EQ(image.getDataHeight(), 0);
  image.setDataHeight(7);
  EXPECT_EQ(image.getDataHeight(), 7);
  EXPECT_EQ(thrownBy([&] { image.getTexture(); }), "no direct access to Texture possible in TobelImage.");
  EXPECT_EQ(thrownBy([&] { image.copyDataFrom(image); }), "Transfer from TobelImage not implemented in TobelImage.");
  EXPECT_EQ(thrownBy([&] { image.copyDataFrom(nullptr, 1, 1, size_t{8}); }),
            "Transfer from HostMem with steps not implemented in TobelImage.");

  image.setContext(new ImageContext);
  // The first error is kept, so a follow-up error cannot hide the original cause.
  image.getContext()->setError(ErrorValue("first"));
  image.getContext()->setError(ErrorValue("second"));
  EXPECT_EQ(image.getContext()->getError().message, "first");
  EXPECT_EQ(thrownBy([&] { image.getTobelImage(); }), "first");

  // An output height of 0 makes the box inactive even though its width is set; it is still stored
  // as given.
  const ImageBox box{1920, 0, 0, 0, 4, 4};
  EXPECT_FALSE(box.isActive());
  image.setBox(box);
  EXPECT_TRUE(image.getBox() == box);
}
