/*
 * Decodes one movie frame into a reusable memory buffer and moves it from there to the GPU. Both
 * render calls go through decode, which checks the request, fills mBuffer and returns the frame's
 * shape; the shape, not the buffer's size, tells how much of the buffer belongs to the frame.
 * renderFrame hands the pixels as decoded to the caller's image, while renderTexture unpacks them
 * into three 16-bit channels inside a mapped texture. Returned errors, negative decoder statuses
 * and quicktime::Error all end up as a thrown ErrorValue.
 */
#include "app/QuicktimeRenderer.h"

#include <GL/glew.h>

#include "app/DecodedFrameSize.h"
#include "base/ErrorValue.h"
#include "clips/containers/QuicktimeFrameReader.h"
#include "guicomponents/image/Image.h"
#include "sefra/Gpu.h"
#include "sefra/Texture.h"
#include "sefra/sefraMemoryManager.h"

namespace LMR {

namespace {

// Room for a 1920 × 1080 frame from the start: most clips never grow it.
constexpr size_t kInitialCapacity = size_t(1920) * 1080 * 8;

void throwOnError(const ErrorValue& result) {
  if (result.isError) throw result;
}

std::shared_ptr<sefra::Texture> makeTexture(sefra::Gpu* gpu, uint32_t width, uint32_t height) {
  auto texture = std::make_shared<sefra::Texture>(gpu);
  throwOnError(texture->create(int32_t(width), int32_t(height), 3, GL_TEXTURE_RECTANGLE_ARB, GL_LINEAR, GL_NEAREST,
                               GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE));
  return texture;
}

// Red, green and blue of each big-endian 'b64a' pixel in host order; alpha is dropped.
void b64aToRgb16(const uint8_t* source, uint32_t width, uint32_t height, uint32_t rowBytes, uint16_t* destination) {
  for (uint32_t y = 0; y < height; ++y) {
    // Source rows start rowBytes apart and may be padded, while the destination is packed: 1920
    // pixels give 5760 values a row. Bytes 2 to 7 of a pixel are used, and the pair 0x12, 0x34
    // becomes 0x1234 on any host.
    const uint8_t* pixel = source + size_t(y) * rowBytes;
    for (uint32_t x = 0; x < width; ++x, pixel += 8)
      for (int c = 1; c <= 3; ++c) *destination++ = uint16_t(pixel[2 * c] << 8 | pixel[2 * c + 1]);
  }
}

}  // namespace

// The buffer gets its full size here, not just reserved room, because decode compares size(): 1920
// × 1080 × 8 = 16,588,800 bytes.
QuicktimeRenderer::QuicktimeRenderer(sefra::Gpu* gpu, ThreadPool* threadPool)
    : mGpu(gpu), mThreadPool(threadPool), mBuffer(kInitialCapacity) {
  // Without a texture now, the first renderTexture makes one.
  try {
    mTexture = makeTexture(gpu, 1920, 1080);
  } catch (const ErrorValue&) {
    mTexture.reset();
  }
}

QuicktimeRenderer::~QuicktimeRenderer() = default;

QuicktimeRenderer::FrameShape QuicktimeRenderer::decode(quicktime::Reader* movie, uint32_t frame) {
  if (!movie) throw ErrorValue("No movie is open");
  try {
    const FrameShape shape{quicktime::GetWidth(movie), quicktime::GetHeight(movie), quicktime::GetRowBytes(movie)};
    const uint64_t size = decodedFrameBytes(shape.width, shape.height, shape.rowBytes);
    // Tested before the buffer can grow. The last valid number is the count minus one, so an empty
    // movie has no valid frame.
    if (frame >= quicktime::GetFrameCount(movie)) throw ErrorValue(0, "Frame %u does not exist", unsigned(frame));
    if (mBuffer.size() < size) mBuffer.resize(size);
    const int32_t status = quicktime::DecodeFrame(movie, frame, mBuffer.data());
    if (status < 0) throw ErrorValue(0, "Error decoding ProRes frame %u: %d", unsigned(frame), int(status));
    return shape;
  } catch (const quicktime::Error& error) {
    // The message goes through "%s" so that a percent sign in it is not taken for a format.
    throw ErrorValue(0, "%s", error.what());
  }
}

void QuicktimeRenderer::renderFrame(quicktime::Reader* movie, uint32_t frame, GuiComponents::Image& target) {
  const FrameShape shape = decode(movie, frame);
  target.copyDataFrom(mBuffer.data(), int(shape.width), int(shape.height), shape.rowBytes);
  // The frame leaves this thread's context complete, for the viewer's.
  glFinish();
}

std::shared_ptr<sefra::Texture> QuicktimeRenderer::renderTexture(quicktime::Reader* movie, uint32_t frame) {
  const FrameShape shape = decode(movie, frame);
  // Remaking the texture replaces only this pointer: a caller who still holds the former texture
  // keeps it alive and unchanged.
  if (!mTexture || uint32_t(mTexture->getWidth()) != shape.width || uint32_t(mTexture->getHeight()) != shape.height)
    mTexture = makeTexture(mGpu, shape.width, shape.height);
  sefraMemoryManager* memory = mGpu->getMemoryManager();
  void* mapped = nullptr;
  throwOnError(memory->map(*mTexture, &mapped, 1));
  // The mapped pointer holds only between map and unmap, so the whole conversion has to happen
  // here.
  b64aToRgb16(mBuffer.data(), shape.width, shape.height, shape.rowBytes, static_cast<uint16_t*>(mapped));
  throwOnError(memory->unmap(*mTexture, 1));
  return mTexture;
}

}  // namespace LMR
