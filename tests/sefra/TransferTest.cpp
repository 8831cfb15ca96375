/*
 * Runs pixel transfers on a GL context and compares what comes back with what went in. Data goes
 * up through map, a write to the mapped memory and unmap, or directly through upload; it comes
 * back through download or a map for reading. The last argument of map and unmap picks the
 * direction: 0 reads, 1 and 2 write. The tests also watch bindings and attribute stack depths,
 * which a transfer has to leave as it found them, even when it fails.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstring>
#include <thread>
#include <vector>

#include "GlTest.h"
#include "base/ErrorValue.h"
#include "sefra/FrameBuffer.h"
#include "sefra/GlError.h"
#include "sefra/PixelBuffer.h"
#include "sefra/Texture.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"
#include "sefra/sefraMemoryManager.h"

namespace {

// Lets a test choose channel layout and sample type, which together set the bytes in a row.
ErrorValue createWithFormats(sefra::Texture& texture, int width, int height, int internalFormat, GLenum format,
                             GLenum type, GLenum target = GL_TEXTURE_RECTANGLE_ARB) {
  sefraTextureInternalFormat internal;
  internal.set(internalFormat);
  sefraTextureExternalFormat external;
  external.set(format, type);
  return texture.create(width, height, internal, external, target, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE,
                        GL_CLAMP_TO_EDGE);
}

// The bytes repeat only after 251 steps, as 37 and 251 share no factor, so a row that lands a few
// bytes off does not compare equal. Seed 5 gives 5, 42, 79 and so on.
std::vector<unsigned char> patternOf(size_t size, unsigned seed) {
  std::vector<unsigned char> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>((i * 37 + seed) % 251);
  return bytes;
}

}  // namespace

// Rows are tightly packed both ways, also where they are not a multiple of 4 bytes.
TEST_F(GlTest, MappedAndDirectTransfersKeepTightRows) {
  struct Case {
    int width, height, internal;
    GLenum format, type;
  };
  // Rows take 5 * 8 = 40, 3 * 3 = 9 and 7 * 2 = 14 bytes. GL's default alignment of 4 would pad
  // the last two to 12 and 16, shifting each row after the first.
  const Case cases[] = {
      {5, 3, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT},
      {3, 3, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
      {7, 2, GL_R16, GL_RED, GL_UNSIGNED_SHORT},
  };
  sefraMemoryManager* memory = mGpu->getMemoryManager();
  for (const Case& c : cases) {
    sefra::Texture texture(mGpu.get());
    ASSERT_FALSE(createWithFormats(texture, c.width, c.height, c.internal, c.format, c.type).isError);
    const size_t size = static_cast<size_t>(texture.getSizeInBytes());
    const std::vector<unsigned char> written = patternOf(size, c.width);
    void* mapped = nullptr;
    ErrorValue result = memory->map(texture, &mapped, 1);
    ASSERT_FALSE(result.isError) << result.message;
    std::memcpy(mapped, written.data(), size);
    ASSERT_FALSE(memory->unmap(texture, 1).isError);

    // The 16 spare bytes give an overrun somewhere harmless to land, and the first of them shows
    // it.
    std::vector<unsigned char> read(size + 16, 0xAB);
    ASSERT_FALSE(texture.download(read.data()).isError);
    EXPECT_EQ(std::vector<unsigned char>(read.begin(), read.begin() + size), written) << c.width;
    EXPECT_EQ(read[size], 0xAB) << "read past the host buffer";

    // Reading while another frame buffer is the render target keeps it so.
    sefra::Texture outer(mGpu.get());
    ASSERT_FALSE(outer.create(4, 4, 4, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE,
                              GL_CLAMP_TO_EDGE)
                     .isError);
    const GLuint outerName = outer.getFrameBuffer(false)->getId();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, outerName);
    const void* readBack = nullptr;
    ASSERT_FALSE(memory->map(texture, const_cast<void**>(&readBack), 0).isError);
    EXPECT_EQ(std::memcmp(readBack, written.data(), size), 0) << c.width;
    ASSERT_FALSE(memory->unmap(texture, 0).isError);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(outerName));
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

    const std::vector<unsigned char> direct = patternOf(size, 7);
    ASSERT_FALSE(texture.upload(direct.data()).isError);
    ASSERT_FALSE(texture.download(read.data()).isError);
    EXPECT_EQ(std::vector<unsigned char>(read.begin(), read.begin() + size), direct);
    EXPECT_EQ(sefra::getGlError(nullptr).message, "") << c.width;
  }
}

TEST_F(GlTest, FailedMapsUndoTheirStateAndStacksStayBalanced) {
  sefraMemoryManager* memory = mGpu->getMemoryManager();
  sefra::Texture texture(mGpu.get());
  ASSERT_FALSE(texture.create(16, 16, 4, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE,
                              GL_CLAMP_TO_EDGE)
                   .isError);
  const int depth = attribStackDepth();
  const int clientDepth = clientAttribStackDepth();
  void* mapped = nullptr;
  // A successful map leaves one attribute push open until its unmap, so the two calls have to stay
  // paired.
  ASSERT_FALSE(memory->map(texture, &mapped, 2).isError);
  EXPECT_EQ(attribStackDepth(), depth + 1);
  ASSERT_FALSE(memory->unmap(texture, 2).isError);
  EXPECT_EQ(attribStackDepth(), depth);
  EXPECT_EQ(clientAttribStackDepth(), clientDepth);

  // A GL error left by an earlier call fails the next map.
  glEnable(0x1234);
  // GL keeps the invalid enum recorded until it is queried, so the error surfaces inside map
  // although glEnable caused it.
  ErrorValue failed = memory->map(texture, &mapped, 2);
  // The texture's bind is the first step to check for errors.
  EXPECT_EQ(failed.message,
            "Error mapping memory for WRITE.\n  - Error binding texture.\n  - Error binding texture.\n  - GL_ERROR: "
            "Invalid enum");
  // The variable was last passed to the successful map above, so null here means that a failing
  // map clears the caller's pointer rather than leaving a stale address.
  EXPECT_EQ(mapped, nullptr);
  EXPECT_EQ(attribStackDepth(), depth);
  EXPECT_EQ(clientAttribStackDepth(), clientDepth);
  EXPECT_EQ(texture.getBindCount(), 0u);
  // Starting from -1 keeps a query that writes nothing from passing as the expected 0.
  GLint unpack = -1;
  glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING_ARB, &unpack);
  EXPECT_EQ(unpack, 0);

  // A texture bound on another unit cannot be mapped for writing.
  ASSERT_FALSE(texture.bind(3).isError);
  EXPECT_EQ(memory->map(texture, &mapped, 1).message,
            "Error mapping memory for WRITE.\n  - Error binding texture.\n  - Property is already bound on unit 3 "
            "(!= 0).");
  // The refused map must leave the caller's own bind on unit 3 in place, so that this unbind still
  // has something to release.
  ASSERT_FALSE(texture.unbind().isError);
  EXPECT_EQ(attribStackDepth(), depth);

  sefra::Texture cube(mGpu.get());
  ASSERT_FALSE(createWithFormats(cube, 4, 4, GL_RGB32F_ARB, GL_RGB, GL_FLOAT, GL_TEXTURE_3D).isError);
  EXPECT_EQ(memory->map(cube, &mapped, 1).message,
            "Error mapping memory for WRITE.\n  - Mapped transfers of 3D textures are not supported.");
  // Unmap refuses a 3D texture by itself, with no successful map before it, and the stack depth
  // below shows that neither refusal pushes or pops.
  EXPECT_EQ(memory->unmap(cube, 0).message,
            "Error unmapping memory for READ.\n  - Mapped transfers of 3D textures are not supported.");
  EXPECT_EQ(attribStackDepth(), depth);
  EXPECT_FALSE(sefra::getGlError(nullptr).isError);
}

TEST_F(GlTest, DirectCopiesFillCubesAndIgnoreABoundPixelBuffer) {
  sefra::Texture cube(mGpu.get());
  ASSERT_FALSE(createWithFormats(cube, 33, 1, GL_RGB32F_ARB, GL_RGB, GL_FLOAT, GL_TEXTURE_3D).isError);
  // A 3D texture takes its edge from the width, so 33 by 1 holds 33 * 33 * 33 texels of 3 floats.
  // That is 107811 values, few enough for a float to hold each index exactly, which allows the
  // comparison with == below.
  std::vector<float> values(33 * 33 * 33 * 3);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i);
  // A buffer left on the unpack target would turn the host pointer into an offset.
  sefra::Texture other(mGpu.get());
  ASSERT_FALSE(other.create(8, 8, 4, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE,
                            GL_CLAMP_TO_EDGE)
                   .isError);
  glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, other.getUnpackBuffer()->getId());
  ASSERT_FALSE(cube.upload(values.data()).isError);
  GLint unpack = 0;
  glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING_ARB, &unpack);
  // Upload has to set the bound buffer aside for the copy and put it back afterwards.
  EXPECT_EQ(unpack, static_cast<GLint>(other.getUnpackBuffer()->getId()));
  glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
  // No written value is negative, so a texel that download skips stays visible as -1.
  std::vector<float> read(values.size(), -1.0f);
  ASSERT_FALSE(cube.download(read.data()).isError);
  EXPECT_EQ(read, values);

  sefra::Texture uncreated(mGpu.get());
  EXPECT_EQ(uncreated.upload(values.data()).message,
            "Error copying memory to texture (id: 0).\n  - Error binding texture.\n  - Error binding texture.\n  - "
            "GL_ERROR: Invalid enum");
}

// The road of a frame: a worker thread with its own context maps the
// texture under the GPU mutex, writes the pixels and unmaps; the GUI thread
// reads what it shares.
TEST_F(GlTest, WorkerThreadUploadsThroughTheMappedPath) {
  sefra::Texture frame(mGpu.get());
  ASSERT_FALSE(frame.create(1920, 1080, 4, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE,
                            GL_CLAMP_TO_EDGE)
                   .isError);
  std::vector<uint16_t> pixels(1920 * 1080 * 4);
  // The product is shifted and cut to its low 16 bits, which scatters neighbouring samples: index
  // 0 gives 0 and index 1 gives 28403. Misplaced pixels therefore show up in the comparison.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
  int dummy = 0;
  const sefra::ContextKey key = sefra::contextKey(&dummy);
  ASSERT_FALSE(mContexts->requestContext(key).isError);
  std::string workerError;
  std::thread worker([&] {
    ErrorValue result = mContexts->useContext(key);
    if (!result.isError) {
      // The lock covers map, copy, unmap and glFinish. glFinish waits until this context's
      // commands are complete, so the mutex is not released while the texture copy is still
      // pending.
      boost::mutex::scoped_lock lock(mGpu->getMutex());
      void* mapped = nullptr;
      result = mGpu->getMemoryManager()->map(frame, &mapped, 1);
      if (!result.isError) {
        std::memcpy(mapped, pixels.data(), pixels.size() * 2);
        result = mGpu->getMemoryManager()->unmap(frame, 1);
      }
      glFinish();
    }
    // A fatal assertion here would only leave the lambda, so the message is carried out and
    // checked by the test itself. The join orders this write before that read.
    workerError = result.message;
  });
  worker.join();
  ASSERT_EQ(workerError, "");
  std::vector<uint16_t> read(pixels.size());
  ASSERT_FALSE(frame.download(read.data()).isError);
  EXPECT_EQ(read, pixels);
}

// One mapped upload of a small texture; the trace test records this test.
TEST_F(GlTest, OneMappedUpload) {
  // The size and the calls are part of the trace test's expectations: 64 * 32 * 4 samples of 2
  // bytes make the 16384 bytes it looks for, and its last three matching calls must be this map,
  // unmap and texture copy. Another upload added after them would break it.
  sefra::Texture texture(mGpu.get());
  ASSERT_FALSE(texture.create(64, 32, 4, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE,
                              GL_CLAMP_TO_EDGE)
                   .isError);
  void* mapped = nullptr;
  ASSERT_FALSE(mGpu->getMemoryManager()->map(texture, &mapped, 1).isError);
  std::memset(mapped, 0x5A, static_cast<size_t>(texture.getSizeInBytes()));
  ASSERT_FALSE(mGpu->getMemoryManager()->unmap(texture, 1).isError);
}
