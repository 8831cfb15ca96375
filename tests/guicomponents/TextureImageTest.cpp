/*
 * Checks how TextureImage fills a GL texture from host memory, CPU planes, another texture and raw
 * generic images, and which transfers it refuses. Most tests run one copyDataFrom() overload, read
 * the texture back with readTexture16() and compare samples with values computed on the CPU.
 * Frames in 'b64a' are converted on a ThreadPool that the image borrows, so a pool is declared
 * before the images that use it. A box set on the image places the source inside a larger output,
 * and it stays in force until it is changed or cleared.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "NumpyFrames.h"
#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "guicomponents/image/DpxImage.h"
#include "guicomponents/image/TextureImage.h"
#include "guicomponents/image/TobelImage.h"
#include "platform/gui/GlContext.h"
#include "sefra/KovaRawGenericImage.h"
#include "sefra/Texture.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"
#include "support/sefra/GpuFixture.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

using namespace GuiComponents;

namespace {

// The pool is stored as a plain pointer and has to outlive the copies made with it. Null is
// allowed for images that take no 'b64a' frames.
std::unique_ptr<TextureImage> textureImage(sefra::Gpu* gpu, ThreadPool* pool) {
  std::shared_ptr<void> none;
  auto image = std::make_unique<TextureImage>(gpu, none);
  image->threadPool = pool;
  return image;
}

// Encodes plane, row and column in each sample, so a swapped plane or shifted row shows up as a
// wrong number. With seed 100, plane 2, row 3, column 4 holds 100 + 2000 + 111 + 4 = 2215. Rows of
// up to 37 samples share no values within a plane.
Tobel::img<uint16_t> planarImage(int planes, int height, int width, uint16_t seed) {
  Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<uint16_t> image(planes, height, width, Tobel::Alignment(1, 1, 0, 1, 0), allocator);
  for (int k = 0; k < planes; ++k)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image[k].line(y)[x] = static_cast<uint16_t>(seed + k * 1000 + y * 37 + x);
  return image;
}

}  // namespace

// 'b64a' from numpy (big-endian, random alpha) equals numpy's RGB48 bit for
// bit at 4K, at 33 rows (one band on the pool, one row on the caller) and at
// one row; the same texture is reused for a frame of the same size.
TEST_F(GpuFixture, B64aFramesMatchNumpy) {
  ThreadPool pool("b64a", 4);
  auto image = textureImage(gpu.get(), &pool);
  struct Case {
    int width, height;
  };
  // The repeated 257 x 33 entry tests reuse of the texture. Its frame is generated from another
  // index, so pixels left over from the previous round would be noticed.
  const Case cases[] = {{4096, 2160}, {257, 33}, {257, 33}, {5, 1}};
  uint32_t previousId = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const NumpyFrame frame = numpyB64aFrame(c.width, c.height, static_cast<int>(i));
    // Four 16-bit samples per pixel make 8 bytes; the alpha sample is dropped on the way to the
    // three-channel texture.
    ASSERT_EQ(frame.b64a.size(), static_cast<size_t>(c.width) * c.height * 8);
    image->copyDataFrom(frame.b64a.data(), c.width, c.height, static_cast<size_t>(c.width) * 8);
    sefra::Texture& texture = image->getTexture();
    EXPECT_EQ(image->getWidth(), c.width);
    EXPECT_EQ(image->getHeight(), c.height);
    EXPECT_EQ(image->getChannelCount(), 3);
    EXPECT_EQ(texture.getInternalFormat().get(), GL_RGB16);
    // Reduced to a bool first, so that a failure does not print the vectors of a 4K frame.
    const bool equal = readTexture16(texture) == frame.rgb48;
    ASSERT_TRUE(equal) << c.width << "x" << c.height;
    // Only index 2 follows a frame of its own size, so only there is the id bound to stay the
    // same.
    if (i == 2) {
      EXPECT_EQ(texture.getId(), previousId) << "same size, same texture";
    }
    previousId = texture.getId();
  }
}

// Rows further apart than the pixels, and the pixel bytes of the format's
// own example; without a pool the transfer is refused before mapping.
TEST_F(GpuFixture, B64aStepAndByteOrder) {
  ThreadPool pool("b64a", 2);
  auto image = textureImage(gpu.get(), &pool);
  // Alpha comes first and each sample is big-endian: alpha 0x1234, then 1, 2 and 3.
  const uint8_t pixel[8] = {0x12, 0x34, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03};
  // A row is two pixels, 16 bytes, plus 8 bytes of padding. The known pixel sits second, at byte
  // 8. If the step were ignored, row 1 would start at byte 16 and its second pixel would read
  // 0xEEEE instead of 1, 2, 3.
  std::vector<uint8_t> rows(3 * 24, 0xEE);
  for (int r = 0; r < 3; ++r) std::memcpy(rows.data() + r * 24 + 8, pixel, 8);
  image->copyDataFrom(rows.data(), 2, 3, 24);
  const std::vector<uint16_t> read = readTexture16(image->getTexture());
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(read[r * 6 + 0], 0xEEEE);
    EXPECT_EQ((std::vector<uint16_t>(read.begin() + r * 6 + 3, read.begin() + r * 6 + 6)),
              (std::vector<uint16_t>{1, 2, 3}));
  }
  auto withoutPool = textureImage(gpu.get(), nullptr);
  try {
    withoutPool->copyDataFrom(rows.data(), 2, 3, 24);
    FAIL() << "no pool";
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "TextureImage::doConvertFromB64a() needs ThreadPool!");
  }
  // The width is already set when the exception arrives, so a refused copy still changes the
  // image's size.
  EXPECT_EQ(withoutPool->getWidth(), 2) << "the texture was prepared";
}

// A pool that has been shut down drops what is posted to it: its bands are
// converted on the calling thread instead of leaving the copy waiting.
TEST_F(GpuFixture, B64aBandsOfAClosedPoolRunOnTheCaller) {
  ThreadPool pool("closed", 2);
  // Shut down before the copy, so no band can reach a worker.
  pool.shutdown();
  auto image = textureImage(gpu.get(), &pool);
  const NumpyFrame frame = numpyB64aFrame(64, 100, 7);
  image->copyDataFrom(frame.b64a.data(), 64, 100, 64 * 8);
  EXPECT_TRUE(readTexture16(image->getTexture()) == frame.rgb48);
}

// Two threads, each with a context shared with the main one, convert frames
// into their own images at once; both come out whole.
TEST_F(GpuFixture, TwoThreadsUploadAtOnce) {
  ThreadPool pool("b64a", 4);
  // Different seeds make the frames differ, so an upload that ended in the other thread's image
  // would be caught.
  const NumpyFrame frames[2] = {numpyB64aFrame(300, 200, 11), numpyB64aFrame(300, 200, 12)};
  std::unique_ptr<TextureImage> images[2] = {textureImage(gpu.get(), &pool), textureImage(gpu.get(), &pool)};
  void* contexts[2] = {makeSharedContext(), makeSharedContext()};
  // Both threads count into this. The check follows the joins, because a fatal assertion inside a
  // thread would leave only the lambda and not the test.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    // The index is captured by value because the loop changes it while the thread runs; the rest
    // is captured by reference and stays alive until the joins.
    threads.emplace_back([&, t] {
      std::string reason;
      if (!Platform::makeGlContextCurrent(window, contexts[t], reason)) {
        ++failures;
        return;
      }
      // An exception that left the thread function would terminate the whole program, so it is
      // turned into a count.
      try {
        for (int repeat = 0; repeat < 5; ++repeat)
          images[t]->copyDataFrom(frames[t].b64a.data(), 300, 200, 300 * 8);
        // Waits until the uploads are complete, because the main thread reads these textures
        // through another context.
        glFinish();
      } catch (const ErrorValue&) {
        ++failures;
      }
      // A context is current on at most one thread, and it is given up here before the main thread
      // deletes it.
      Platform::releaseCurrentGlContext();
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_EQ(failures.load(), 0);
  for (int t = 0; t < 2; ++t) EXPECT_TRUE(readTexture16(images[t]->getTexture()) == frames[t].rgb48) << t;
  for (void* context : contexts) Platform::deleteGlContext(context);
}

// CPU planes up into the texture; the data height stands for the height.
TEST_F(GpuFixture, UploadFromTobelImage) {
  auto image = textureImage(gpu.get(), nullptr);
  TobelImage source(gpu.get(), planarImage(3, 4, 5, 100));
  image->copyDataFrom(source);
  const std::vector<uint16_t> read = readTexture16(image->getTexture());
  ASSERT_EQ(read.size(), 60u);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      for (int k = 0; k < 3; ++k) ASSERT_EQ(read[(y * 5 + x) * 3 + k], 100 + k * 1000 + y * 37 + x);
  // Only the first two of the four rows count from here on, and the texture takes its height from
  // them.
  source.setDataHeight(2);
  image->copyDataFrom(source);
  EXPECT_EQ(image->getHeight(), 2);

  // The box's inner 5 x 2 fits the source; it is the 8 x 8 output that differs from the source's
  // size and causes the refusal.
  image->setBox(ImageBox{8, 8, 1, 1, 5, 2});
  try {
    image->copyDataFrom(source);
    FAIL() << "boxed upload of another output size";
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "Output image does not match box setting");
  }
}

// Without a box (or with one of the source's size) the image shares the
// source's texture; the next transfer makes a texture of its own instead of
// writing into the shared one. With a box the source is blitted into a
// cleared output.
TEST_F(GpuFixture, TransferFromTextureSharesOrPlaces) {
  ThreadPool pool("b64a", 2);
  auto source = textureImage(gpu.get(), &pool);
  const NumpyFrame frame = numpyB64aFrame(6, 4, 3);
  source->copyDataFrom(frame.b64a.data(), 6, 4, 48);
  auto image = textureImage(gpu.get(), &pool);
  image->copyDataFrom(source->getTexture());
  EXPECT_EQ(image->getTexture().getId(), source->getTexture().getId());

  const NumpyFrame other = numpyB64aFrame(6, 4, 4);
  // The shared texture already has the right size, 6 x 4, so reuse by size alone would overwrite
  // the source's frame.
  image->copyDataFrom(other.b64a.data(), 6, 4, 48);
  EXPECT_NE(image->getTexture().getId(), source->getTexture().getId());
  EXPECT_TRUE(readTexture16(source->getTexture()) == frame.rgb48) << "the shared frame is untouched";
  EXPECT_TRUE(readTexture16(image->getTexture()) == other.rgb48);

  auto boxed = textureImage(gpu.get(), &pool);
  // The fields are output width and height, then x, y, width and height of the placed source. Here
  // the source covers columns 3 to 8 and rows 2 to 5, and output pixel (3, 2) shows source pixel
  // (0, 0).
  boxed->setBox(ImageBox{10, 7, 3, 2, 6, 4});
  boxed->copyDataFrom(source->getTexture());
  ASSERT_EQ(boxed->getWidth(), 10);
  ASSERT_EQ(boxed->getHeight(), 7);
  const std::vector<uint16_t> placed = readTexture16(boxed->getTexture());
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 10; ++x)
      for (int k = 0; k < 3; ++k) {
        const bool inside = x >= 3 && x < 9 && y >= 2 && y < 6;
        const uint16_t expected = inside ? frame.rgb48[((y - 2) * 6 + (x - 3)) * 3 + k] : 0;
        ASSERT_EQ(placed[(y * 10 + x) * 3 + k], expected) << x << "," << y;
      }
  EXPECT_NE(boxed->getTexture().getId(), source->getTexture().getId());

  // 5 + 6 = 11 exceeds the width of 10 and 4 + 4 = 8 the height of 7.
  boxed->setBox(ImageBox{10, 7, 5, 4, 6, 4});
  try {
    boxed->copyDataFrom(source->getTexture());
    FAIL() << "box outside the output";
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "Output image does not match box setting");
  }
}

// Raw generic images: interleaved RGB48 and MONO, padded rows, a boxed copy
// into a cleared crop buffer, and the refusals.
TEST_F(GpuFixture, TransferFromRawGenericImage) {
  auto image = textureImage(gpu.get(), nullptr);
  const int width = 4, height = 3;
  // 24 bytes of pixels and 4 of padding give 28 bytes, or 14 samples, per row. Row 1 therefore
  // starts at rows[14], which holds 14 * 3 + 1 = 43.
  const size_t pitch = width * 6 + 4;
  std::vector<uint16_t> rows(pitch / 2 * height);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint16_t>(i * 3 + 1);
  KovaRaw::KovaRawGenericImage raw;
  ASSERT_FALSE(raw.mapData(rows.data(), height, width, pitch, KovaRaw::RGB48_A, KovaRaw::HOST_MEM, 0).isError);
  image->copyDataFrom(raw);
  std::vector<uint16_t> read = readTexture16(image->getTexture());
  for (int y = 0; y < height; ++y)
    for (int s = 0; s < width * 3; ++s) ASSERT_EQ(read[y * width * 3 + s], rows[y * pitch / 2 + s]);

  image->setBox(ImageBox{6, 5, 1, 2, width, height});
  image->copyDataFrom(raw);
  read = readTexture16(image->getTexture());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      for (int k = 0; k < 3; ++k) {
        // No lower limit is needed for y: the source's rows end at 2 + 3 = 5, which is the output
        // height.
        const bool inside = x >= 1 && x < 1 + width && y >= 2;
        const uint16_t expected = inside ? rows[(y - 2) * pitch / 2 + (x - 1) * 3 + k] : 0;
        ASSERT_EQ(read[(y * 6 + x) * 3 + k], expected) << x << "," << y;
      }

  image->clearBox();
  KovaRaw::KovaRawGenericImage mono;
  // Mapping this combination succeeds; it is the copy that refuses it.
  ASSERT_FALSE(mono.mapData(rows.data(), 2, 3, 0, KovaRaw::MONO, KovaRaw::HOST_MEM, KovaRaw::HALF).isError);
  try {
    image->copyDataFrom(mono);
    FAIL() << "mono half";
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "Invalid combination of monochrome and Aces");
  }
}

TEST_F(GpuFixture, DpxAndUnsupportedTransfers) {
  auto image = textureImage(gpu.get(), nullptr);
  DpxImage dpx(gpu.get());
  EXPECT_EQ(dpx.getWidth(), 0);
  EXPECT_EQ(dpx.getDpxImage().getImageType(), KovaRaw::PACKED32_A);
  try {
    image->copyDataFrom(dpx);
    FAIL() << "CPU mode";
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "Reading DPX not (yet) supported in CPU mode");
  }
  try {
    dpx.getTexture();
    FAIL() << "no texture in a DPX image";
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "no direct access to Texture possible in DpxImage.");
  }
  try {
    // The cast and size_t{0} pick the overload that takes a pointer and a byte count. It throws
    // without needing data, so a null pointer will do.
    image->copyDataFrom(static_cast<const void*>(nullptr), size_t{0});
    FAIL() << "plain host memory";
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "Transfer from HostMem not implemented in TextureImage.");
  }
  try {
    image->getTobelImage();
    FAIL() << "no CPU image in a texture image";
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "no direct access to TobelImage possible in TextureImage.");
  }
}
