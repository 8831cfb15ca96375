/*
 * Checks the node ports that pass images, textures and device memory from an output to a connected
 * input. The output keeps the value and the input reads it with get(), which throws an error
 * naming the port while nothing is connected. Values are handles onto shared storage, so setting
 * one copies no pixels. What releaseData() does depends on the port: image and OpenCL ports return
 * true, CUDA and texture ports return false.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <Imath/half.h>

#include "TestNode.h"
#include "gpunodes/CudaImage.h"
#include "gpunodes/NodePortInCudaImage.h"
#include "gpunodes/NodePortInImg.h"
#include "gpunodes/NodePortInOpenCL.h"
#include "gpunodes/NodePortInOpenCLImage.h"
#include "gpunodes/NodePortInTexture.h"
#include "gpunodes/NodePortOutCuda.h"
#include "gpunodes/NodePortOutCudaImage.h"
#include "gpunodes/NodePortOutImg.h"
#include "gpunodes/NodePortOutOpenCL.h"
#include "gpunodes/NodePortOutOpenCLImage.h"
#include "gpunodes/NodePortOutTexture.h"
#include "sefra/Texture.h"
#include "support/ThrownMessage.h"
#include "support/sefra/GpuFixture.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

using half = Imath::half;
using TestSupport::thrownMessage;

TEST(ImagePort, SharesPlanesAndReleasesThem) {
  TestNode node;
  sefra::NodePortOutImg out(&node, "out");
  sefra::NodePortInImg in(&node, "in");
  EXPECT_EQ(thrownMessage([&] { in.get(); }), "Node port in is not connected");
  node.hold(&out);
  in.connect(&out);

  Kova::Memory::StandardMemAllocator allocator;
  Tobel::img<unsigned short> source(3, 4, 6, Tobel::Alignment(), allocator);
  source[2].line(3)[5] = 17;
  out.set(source);
  EXPECT_FALSE(out.isStale());
  const sefra::NodePortInImg& reader = in;
  ASSERT_EQ(reader.get().dc(), 3);
  EXPECT_FALSE(in.isUnread());
  // Written after set() and still seen by the input, since the port refers to the same planes.
  // Whoever reuses a source buffer therefore changes what connected readers get.
  source[2].line(3)[5] = 4711;
  EXPECT_EQ(in.get()[2].line(3)[5], 4711);

  // A copied port holds its own reference to the planes. Releasing the first port drops that port
  // to 0 planes, and the copy keeps all 3.
  const sefra::NodePortOutImg copy(out);
  EXPECT_EQ(copy.value()[0].line(0), source[0].line(0));
  EXPECT_TRUE(out.releaseData());
  EXPECT_EQ(out.value().dc(), 0);
  EXPECT_EQ(copy.value().dc(), 3);
}

TEST(ComputePort, TypesOfTheDevicePorts) {
  TestNode node;
  // The layout starts at the last constructor argument and can be changed later without a
  // connection.
  sefra::NodePortInCudaImage<half> halves(&node, "in", 1);
  sefra::NodePortOutCudaImage<unsigned short> shorts(&node, nullptr, "out");
  EXPECT_EQ(halves.layout(), 1);
  halves.setLayout(0);
  EXPECT_EQ(halves.layout(), 0);
  // A CUDA image input accepts only a matching element type, and the error names the types of both
  // ports.
  EXPECT_EQ(thrownMessage([&] { halves.connect(&shorts); }),
            "Half precision floating point CUDA image input port cannot be connected with CUDA Image output port");
  sefra::NodePortInOpenCLImage<half> clHalves(&node, "in");
  sefra::NodePortOutOpenCLImage<unsigned short> clShorts(&node, nullptr, "out");
  // OpenCL image ports have no type name to show, so both sides read "unknown type", yet half and
  // unsigned short are still told apart and refused.
  EXPECT_EQ(thrownMessage([&] { clHalves.connect(&clShorts); }),
            "unknown type input port cannot be connected with unknown type output port");

  // Device values are shared, not copied; only OpenCL memory is freed.
  sefra::NodePortOutCuda cuda(&node, nullptr, "out");
  sefra::CudaMemory memory(nullptr);
  cuda.set(memory);
  EXPECT_EQ(cuda.value().getStorage(), memory.getStorage());
  EXPECT_FALSE(cuda.releaseData());
  sefra::NodePortOutOpenCL openCl(&node, nullptr, "out");
  // Succeeds even though no value was ever set on this port.
  EXPECT_TRUE(openCl.releaseData());
  sefra::NodePortInOpenCL openClIn(&node, "in");
  node.hold(&openCl);
  openClIn.connect(&openCl);
  // The input hands out a reference to the value inside the output, so the output has to outlive
  // any use of it.
  EXPECT_EQ(&openClIn.get(), &openCl.value());
  sefra::CudaImage<unsigned short> image(nullptr);
  shorts.set(image);
  EXPECT_EQ(shorts.value().getStorage(), image.getStorage());
  EXPECT_FALSE(shorts.releaseData());
}

class TexturePortGl : public GpuFixture {};

TEST_F(TexturePortGl, SetSharesTheTexture) {
  TestNode node;
  sefra::NodePortOutTexture out(&node, gpu.get(), "out");
  sefra::NodePortInTexture in(&node, "in");
  EXPECT_EQ(thrownMessage([&] { in.get(); }), "Node port in is not connected");
  node.hold(&out);
  in.connect(&out);
  // Connecting creates no texture; the output holds an empty handle until set().
  EXPECT_FALSE(out.value().isCreated());

  sefra::Texture source(gpu.get());
  ASSERT_FALSE(source.create(8, 8, 3, GL_TEXTURE_RECTANGLE_ARB, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                             GL_CLAMP_TO_EDGE)
                   .isError);
  // Read before set() so that the check measures the difference: the output adds exactly one
  // reference.
  const uint32_t references = source.getStorage()->getRefCount();
  out.set(source);
  EXPECT_EQ(in.get().getId(), source.getId());
  EXPECT_EQ(source.getStorage()->getRefCount(), references + 1);
  EXPECT_FALSE(out.releaseData());
  // After the refused release the texture is still there for connected inputs to read.
  EXPECT_TRUE(out.value().isCreated());
}
