#include "app/ClipFrameRenderer.h"

#include <GL/glew.h>

#include "base/ErrorValue.h"
#include "clips/reader/ClipReader.h"
#include "gpunodes/TransitionNode.h"
#include "guicomponents/image/Image.h"
#include "guicomponents/image/TobelImage.h"
#include "sefra/GlTurn.h"
#include "sefra/Gpu.h"
#include "sefra/Texture.h"
#include "sefra/sefraMemoryManager.h"

namespace LMR {

namespace {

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
void b64aToRgb16(const uint8_t* source, uint32_t width, uint32_t height, size_t rowBytes, uint16_t* destination) {
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* pixel = source + size_t(y) * rowBytes;
    for (uint32_t x = 0; x < width; ++x, pixel += 8)
      for (int c = 1; c <= 3; ++c) *destination++ = uint16_t(pixel[2 * c] << 8 | pixel[2 * c + 1]);
  }
}

}  // namespace

ClipFrameRenderer::ClipFrameRenderer(sefra::Gpu* gpu) : mGpu(gpu) {}

ClipFrameRenderer::~ClipFrameRenderer() = default;

// Decoding needs no OpenGL: other threads may draw meanwhile.
void ClipFrameRenderer::decode(Clips::ClipReader& reader, int frame) {
  sefra::GlTurn::Pause decodingAside;
  reader.readFrame(frame, mImage);
}

void ClipFrameRenderer::renderFrame(Clips::ClipReader& reader, int frame, GuiComponents::Image& target) {
  decode(reader, frame);
  sefra::GlTurn turn;
  if (mImage.layout == Clips::ClipImage::Layout::kB64a) {
    target.copyDataFrom(mImage.bytes.data(), int(mImage.width), int(mImage.height), mImage.rowBytes);
  } else {
    GuiComponents::TobelImage image(mGpu, mImage.rgb);
    target.copyDataFrom(image);
  }
  // The frame leaves this thread's context complete, for the viewer's.
  glFinish();
}

std::shared_ptr<sefra::Texture> ClipFrameRenderer::renderTexture(Clips::ClipReader& reader, int frame) {
  decode(reader, frame);
  sefra::GlTurn turn;
  // A texture of a UHD frame costs more to make than to fill.
  if (!mTexture || uint32_t(mTexture->getWidth()) != mImage.width || uint32_t(mTexture->getHeight()) != mImage.height)
    mTexture = makeTexture(mGpu, mImage.width, mImage.height);
  if (mImage.layout == Clips::ClipImage::Layout::kRgb16) {
    throwOnError(TransitionNode::imageToTexture(mImage.rgb, *mTexture));
    return mTexture;
  }
  sefraMemoryManager* memory = mGpu->getMemoryManager();
  void* mapped = nullptr;
  throwOnError(memory->map(*mTexture, &mapped, 1));
  b64aToRgb16(mImage.bytes.data(), mImage.width, mImage.height, mImage.rowBytes, static_cast<uint16_t*>(mapped));
  throwOnError(memory->unmap(*mTexture, 1));
  return mTexture;
}

}  // namespace LMR
