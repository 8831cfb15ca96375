/*
 * Exercises the CUDA and OpenCL image wrappers in a build that has neither, where host side checks
 * still run and device work reports an error. The CUDA copies throw a nested message, with the
 * failed copy on top and its cause below, so the expected text shows which check stopped the call.
 * Image handles share reference counted storage, which the tests compare by address and count. The
 * last test copies to and from a texture and therefore runs on the fixture's GL context.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <Imath/half.h>

#include <string>

#include "base/ErrorValue.h"
#include "gpunodes/CudaImage.h"
#include "gpunodes/OpenCLImage.h"
#include "sefra/Texture.h"
#include "support/ThrownMessage.h"
#include "support/sefra/GpuFixture.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

using half = Imath::half;
using sefra::CudaImage;
using sefra::OpenCLImage;
using TestSupport::thrownMessage;

namespace {

// No pixel is written here; the tests depend on the plane count and the size alone.
template <class T>
Tobel::img<T> image(int colors, int height, int width) {
  Kova::Memory::StandardMemAllocator allocator;
  return Tobel::img<T>(colors, height, width, Tobel::Alignment(), allocator);
}

// The cause below the heading of a failed CUDA copy. CudaMemory::allocate() returns the same text
// without a heading.
const std::string kAllocationFailed = "Error allocating CUDA device memory.\n  - Compiled without CUDA support";

}  // namespace

TEST(CudaImage, HostSideChecksThenTheBuildsFailures) {
  CudaImage<unsigned short> fresh(nullptr);
  EXPECT_EQ(fresh.channels(), 0);
  EXPECT_EQ(fresh.width(), 0);
  EXPECT_EQ(fresh.height(), 0);
  EXPECT_TRUE(fresh.isPlanar());

  struct Case {
    int colors;
    int planar;
    std::string error;
  };
  // Three planes with layout 1 fail when memory is requested. No planes with layout 1 match what
  // the empty target already is, so that copy ends without an error.
  const Case cases[] = {
      {3, 1, "Copying from CPU Image to CUDA image failed\n  - " + kAllocationFailed},
      {1, 0, "Copying from CPU Image to CUDA image failed\n  - " + kAllocationFailed},
      {0, 1, "no error"},
      // An image without planes still asks for device memory when the layout changes.
      {0, 0, "Copying from CPU Image to CUDA image failed\n  - " + kAllocationFailed},
  };
  for (const Case& c : cases) {
    CudaImage<half> target(nullptr);
    Tobel::img<half> source;
    if (c.colors) source = image<half>(c.colors, 32, 64);
    EXPECT_EQ(thrownMessage([&] { target.copyFromImage(source, c.planar); }), c.error);
    // A failed copy leaves the target as it was, still without channels and planar, even in the
    // cases that asked for layout 0.
    EXPECT_EQ(target.channels(), 0);
    EXPECT_TRUE(target.isPlanar());
  }

  // Sizes are compared before any device work: the empty image, 0 in all three dimensions, is
  // refused against 1 by 8 by 8. With an equally empty target there is nothing to copy and the
  // call succeeds.
  Tobel::img<unsigned short> small = image<unsigned short>(1, 8, 8);
  EXPECT_EQ(thrownMessage([&] { fresh.copyToImage(small); }),
            "Copying from CUDA image to CPU image failed\n  - images differ in size: (CUDA image, CPU image) "
            "[0][0][0] != [1][8][8]");
  Tobel::img<unsigned short> none;
  EXPECT_EQ(thrownMessage([&] { fresh.copyToImage(none); }), "no error");
  EXPECT_EQ(thrownMessage([&] { CudaImage<unsigned short>(nullptr, small); }),
            "Copying from CPU Image to CUDA image failed\n  - " + kAllocationFailed);
  EXPECT_FALSE(sefra::separateToInterleaved<half>(1, 1, 1, 0, 0, 0, 0));
  EXPECT_FALSE(sefra::interleavedToSeparate<unsigned short>(1, 1, 1, 0, 0, 0, 0));
}

// A shared image takes storage of its own before it reallocates, leaving the
// other handles their storage.
TEST(CudaImage, CopiesShareUntilOneReallocates) {
  CudaImage<unsigned short> first(nullptr);
  CudaImage<unsigned short> second(first);
  EXPECT_EQ(second.getStorage(), first.getStorage());
  EXPECT_EQ(first.getStorage()->getRefCount(), 2u);
  // The allocation throws, yet the step to separate storage is not undone: both handles end with a
  // count of 1 instead of sharing a count of 2.
  EXPECT_THROW(second.allocate(3, 4, 4, 1), ErrorValue);
  EXPECT_NE(second.getStorage(), first.getStorage());
  EXPECT_EQ(first.getStorage()->getRefCount(), 1u);
  EXPECT_EQ(second.getStorage()->getRefCount(), 1u);

  // The raw memory handle returns its errors, whereas CudaImage::allocate() above throws them.
  sefra::CudaMemory memory(nullptr);
  EXPECT_EQ(memory.allocate(64, 64).message, kAllocationFailed);
  EXPECT_FALSE(memory.free().isError);
  // Only a storage that somehow held a device address has anything to free.
  memory.getStorage()->mDevicePointer = 0x1000;
  // Set to a nonzero value so that the sum below proves that the row count is cleared along with
  // the address.
  memory.getStorage()->mRows = 4;
  EXPECT_EQ(memory.free().message, "Compiled without CUDA: ../../src/memory/CudaMemory:127");
  // Both fields are back at 0 although free() reported an error, so the planted address does not
  // stay behind.
  EXPECT_EQ(memory.getDevicePointer() + memory.getRows(), 0u);
}

TEST(OpenCLImage, EveryDeviceOperationFails) {
  OpenCLImage<half> device(nullptr);
  EXPECT_EQ(device.getChannels() + device.getWidth() + device.getHeight(), 0);
  // allocate() and release() return their result, while the copies and the constructor taking an
  // image throw it. The message carries no heading for the failed copy, unlike the CUDA one.
  // Releasing an image that holds nothing succeeds.
  EXPECT_EQ(device.allocate(4, 4).message, "Compiled without OpenCL");
  EXPECT_FALSE(device.release().isError);
  Tobel::img<half> source = image<half>(1, 2, 2);
  EXPECT_EQ(thrownMessage([&] { device.copyFromImage(source); }), "Compiled without OpenCL");
  EXPECT_EQ(thrownMessage([&] { device.copyToImage(source); }), "Compiled without OpenCL");
  EXPECT_EQ(thrownMessage([&] { OpenCLImage<half>(nullptr, source); }), "Compiled without OpenCL");
  OpenCLImage<half> copy(nullptr);
  copy = device;
  EXPECT_EQ(copy.getStorage(), device.getStorage());
  EXPECT_STREQ(sefra::OpenCLElement<half>::kernelTypeName(), "cl_half");
  EXPECT_STREQ(sefra::OpenCLElement<unsigned short>::kernelTypeName(), "unsigned short");
  EXPECT_EQ(sefra::OpenCLElement<half>::typeCode(), -1);
}

class DeviceImageGl : public GpuFixture {};

TEST_F(DeviceImageGl, TextureCopiesFailAfterTheirChecks) {
  sefra::Texture texture(gpu.get());
  ASSERT_FALSE(texture.create(16, 16, 4, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                              GL_CLAMP_TO_EDGE)
                   .isError);
  CudaImage<unsigned short> fresh(gpu.get());
  // A copy of the whole image compares sizes first, and the empty image gives 0 by 0 against the
  // texture's 16 by 16.
  EXPECT_EQ(thrownMessage([&] { fresh.copyToTexture(texture, nullptr, nullptr); }),
            "Copying CUDA image to OpenGL texture failed\n  - size mismatch (CUDA image/region, Texture): [0][0] != "
            "[16][16]");
  // The explicit 16 by 16 region agrees with the texture, so this call gets past the size check
  // that stopped the full copy and fails on the missing CUDA support instead.
  const std::string region = thrownMessage([&] { fresh.copyRegionToTexture(texture, nullptr, 0, 0, 16, 16, nullptr); });
  // Searching backwards from position 0 can match only at the start, so a result of 0 means that
  // the message begins with this text. What follows the last colon is left open.
  EXPECT_EQ(region.rfind("Copying CUDA image to OpenGL texture failed\n  - Compiled without CUDA: "
                         "dozuzizu/gpunodes/CudaImage:",
                         0),
            0u)
      << region;
  // Building an image from a texture fails as soon as it asks for device memory, under a heading
  // that names the opposite direction of copy.
  EXPECT_EQ(thrownMessage([&] { CudaImage<unsigned short>(gpu.get(), texture); }),
            "Copying from OpenGL texture to CUDA image failed\n  - " + kAllocationFailed);
  OpenCLImage<unsigned short> openCl(gpu.get());
  EXPECT_EQ(thrownMessage([&] { openCl.copyToTexture(texture); }), "Compiled without OpenCL");
}
