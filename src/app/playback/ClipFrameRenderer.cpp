#include "app/playback/ClipFrameRenderer.h"

#include <algorithm>
#include <new>

#include "base/ErrorValue.h"
#include "base/FrameTimeline.h"
#include "clips/reader/ClipReader.h"
#include "guicomponents/image/B64aRows.h"
#include "guicomponents/image/Image.h"
#include "guicomponents/image/PoolParts.h"
#include "guicomponents/image/ReducedRows.h"
#include "guicomponents/image/TextureImage.h"
#include "guicomponents/image/TobelImage.h"
#include "sefra/Draw.h"
#include "sefra/GlTurn.h"
#include "sefra/Gpu.h"
#include "sefra/Texture.h"
#include "sefra/TextureConstants.h"
#include "sefra/TextureCopies.h"
#include "sefra/sefraMemoryManager.h"

namespace LMR {

namespace {

std::shared_ptr<sefra::Texture> makeTexture(sefra::Gpu* gpu, uint32_t width, uint32_t height) {
  auto texture = std::make_shared<sefra::Texture>(gpu);
  throwOnError(texture->create(int32_t(width), int32_t(height), 3, sefra::kTextureRectangle, sefra::kFilterLinear,
                               sefra::kFilterNearest, sefra::kWrapClampToEdge, sefra::kWrapClampToEdge));
  return texture;
}

}  // namespace

ClipFrameRenderer::ClipFrameRenderer(sefra::Gpu* gpu, ThreadPool* threadPool) : mGpu(gpu), mThreadPool(threadPool) {
  if (threadPool)
    mImage.partRunner = [threadPool](int count, const std::function<void(int)>& part) {
      GuiComponents::runParts(threadPool, count, part);
    };
}

ClipFrameRenderer::~ClipFrameRenderer() = default;

namespace {

// The rows a reader may decode into, offered for one decode: unmapped again
// within a turn however the decode ends, and uploaded only when it succeeds,
// so that a frame failing half-way leaves the texture's picture.
class OfferedRows {
 public:
  OfferedRows(Clips::ClipImage& image, const std::function<uint16_t*(uint32_t, uint32_t)>& map,
              const std::function<void(bool upload)>& unmap)
      : mImage(image), mUnmap(unmap) {
    mImage.rgbRows = [this, map](uint32_t width, uint32_t height) {
      sefra::GlTurn turn;
      uint16_t* rows = map(width, height);
      mMapped = true;
      return rows;
    };
  }
  ~OfferedRows() {
    mImage.rgbRows = nullptr;
    if (!mMapped) return;
    // Only while another error leaves the decode, which is the one reported.
    try {
      finish(false);
    } catch (const ErrorValue&) {
    }
  }
  OfferedRows(const OfferedRows&) = delete;
  OfferedRows& operator=(const OfferedRows&) = delete;

  void finish(bool upload) {
    if (!mMapped) return;
    mMapped = false;
    sefra::GlTurn turn;
    mUnmap(upload);
  }

 private:
  Clips::ClipImage& mImage;
  std::function<void(bool upload)> mUnmap;
  bool mMapped = false;
};

}  // namespace

// Decoding needs no OpenGL: other threads may draw meanwhile.
void ClipFrameRenderer::decode(Clips::ClipReader& reader, int frame,
                               const std::function<uint16_t*(uint32_t, uint32_t)>& map,
                               const std::function<void(bool upload)>& unmap) {
  OfferedRows rows(mImage, map, unmap);
  {
    sefra::GlTurn::Pause decodingAside;
    reader.readFrame(frame, mImage);
  }
  rows.finish(true);
}

// The frame is decoded, and converted when the reader gives 'b64a', into
// rows the renderer keeps, with no OpenGL; one turn then uploads it. A
// ProRes reader fills RGBA rows, which software OpenGL copies into the
// texture as they are, where RGB rows would be repacked. A frame that fails
// leaves the target's picture as it was. A frame reduced on the pool's
// threads leaves the decoder's rows as they are, for a full-size picture of
// it later.
void ClipFrameRenderer::renderFrame(Clips::ClipReader& reader, int frame, GuiComponents::TextureImage& target,
                                    int reduction) {
  mKeptFrameReduced = false;
  FrameTimeline::mark(FrameTimeline::Stage::kDecodeStart);
  {
    sefra::GlTurn::Pause decodingAside;
    decodeIntoKeptRows(reader, frame);
  }
  FrameTimeline::mark(FrameTimeline::Stage::kDecodeEnd);
  if (mImage.layout == Clips::ClipImage::Layout::kRgb16) {
    sefra::GlTurn turn;
    GuiComponents::TobelImage image(mGpu, mImage.rgb);
    target.copyDataFrom(image);
    sefra::draw::finish();
    return;
  }
  uploadKeptRows(target, reduction);
  mKeptFrameReduced = reduction > 1;
}

void ClipFrameRenderer::renderFullSize(GuiComponents::TextureImage& target) {
  uploadKeptRows(target, 1);
  mKeptFrameReduced = false;
}

void ClipFrameRenderer::uploadKeptRows(GuiComponents::TextureImage& target, int reduction) {
  const int planes = mImage.layout == Clips::ClipImage::Layout::kInRgbaRows ? 4 : 3;
  const int width = int(mImage.width);
  const int height = int(mImage.height);
  if (reduction <= 1) {
    FrameTimeline::mark(FrameTimeline::Stage::kUploadTurnAsked);
    sefra::GlTurn turn;
    FrameTimeline::mark(FrameTimeline::Stage::kUploadTurnHeld);
    target.uploadRows(mRows.get(), width, height, planes);
    // The frame leaves this thread's context complete, for the viewer's.
    sefra::draw::finish();
    FrameTimeline::mark(FrameTimeline::Stage::kUploaded);
    return;
  }
  const int reducedWidth = GuiComponents::reducedSize(width, reduction);
  const int reducedHeight = GuiComponents::reducedSize(height, reduction);
  uint16_t* reduced = reducedRows(size_t(reducedWidth) * size_t(reducedHeight) * size_t(planes));
  GuiComponents::reduceRows(mRows.get(), width, height, planes, reduction, reduced, mThreadPool);
  FrameTimeline::mark(FrameTimeline::Stage::kUploadTurnAsked);
  sefra::GlTurn turn;
  FrameTimeline::mark(FrameTimeline::Stage::kUploadTurnHeld);
  target.uploadReducedRows(reduced, reducedWidth, reducedHeight, planes, width, height);
  sefra::draw::finish();
  FrameTimeline::mark(FrameTimeline::Stage::kUploaded);
}

void ClipFrameRenderer::decodeIntoKeptRows(Clips::ClipReader& reader, int frame) {
  mImage.rgbRows = [this](uint32_t width, uint32_t height) { return keptRows(width, height, 3); };
  mImage.rgbaRows = [this](uint32_t width, uint32_t height) { return keptRows(width, height, 4); };
  try {
    reader.readFrame(frame, mImage);
  } catch (...) {
    mImage.rgbRows = nullptr;
    mImage.rgbaRows = nullptr;
    throw;
  }
  mImage.rgbRows = nullptr;
  mImage.rgbaRows = nullptr;
  if (mImage.layout == Clips::ClipImage::Layout::kB64a)
    GuiComponents::b64aToRgbRows(mImage.bytes.data(), int(mImage.width), int(mImage.height), mImage.rowBytes,
                                 keptRows(mImage.width, mImage.height, 3), mThreadPool);
}

namespace {

// Grows only, so that frames of one size reuse memory already touched. Rows
// that cannot be allocated leave none kept, and say so.
uint16_t* grownRows(std::unique_ptr<uint16_t[]>& rows, size_t& room, size_t samples, const char* what, uint32_t width,
                    uint32_t height) {
  if (samples > room) {
    rows.reset();
    room = 0;
    try {
      rows = std::make_unique_for_overwrite<uint16_t[]>(samples);
    } catch (const std::bad_alloc&) {
      throw ErrorValue("Out of memory for the %s of a %ux%u frame", what, unsigned(width), unsigned(height));
    }
    room = samples;
  }
  return rows.get();
}

}  // namespace

uint16_t* ClipFrameRenderer::keptRows(uint32_t width, uint32_t height, int planes) {
  return grownRows(mRows, mRowSamples, size_t(width) * height * size_t(planes), "rows", width, height);
}

uint16_t* ClipFrameRenderer::reducedRows(size_t samples) {
  return grownRows(mReducedRows, mReducedSamples, samples, "reduced rows", mImage.width, mImage.height);
}

// The last frame's rows go with them: it can no longer go up again.
void ClipFrameRenderer::releaseKeptRows() {
  mRows.reset();
  mRowSamples = 0;
  mReducedRows.reset();
  mReducedSamples = 0;
  mKeptFrameReduced = false;
}

// A frame the reader decoded into the target's own rows is there already.
void ClipFrameRenderer::renderImage(const Clips::ClipImage& decoded, GuiComponents::Image& target) {
  sefra::GlTurn turn;
  if (decoded.layout == Clips::ClipImage::Layout::kB64a) {
    target.copyDataFrom(decoded.bytes.data(), int(decoded.width), int(decoded.height), decoded.rowBytes);
  } else if (decoded.layout == Clips::ClipImage::Layout::kRgb16) {
    GuiComponents::TobelImage image(mGpu, decoded.rgb);
    target.copyDataFrom(image);
  }
  // The frame leaves this thread's context complete, for the viewer's.
  sefra::draw::finish();
}

std::shared_ptr<sefra::Texture> ClipFrameRenderer::renderTexture(Clips::ClipReader& reader, int frame) {
  sefraMemoryManager* memory = mGpu->getMemoryManager();
  decode(
      reader, frame,
      [this, memory](uint32_t width, uint32_t height) {
        prepareTexture(width, height);
        void* mapped = nullptr;
        throwOnError(memory->map(*mTexture, &mapped, 1));
        return static_cast<uint16_t*>(mapped);
      },
      [this, memory](bool upload) {
        throwOnError(upload ? memory->unmap(*mTexture, 1) : memory->discardWrite(*mTexture));
      });
  sefra::GlTurn turn;
  if (mImage.layout == Clips::ClipImage::Layout::kInRgbRows) return mTexture;
  prepareTexture(mImage.width, mImage.height);
  if (mImage.layout == Clips::ClipImage::Layout::kRgb16) {
    throwOnError(sefra::imageToTexture(mImage.rgb, *mTexture));
    return mTexture;
  }
  void* mapped = nullptr;
  throwOnError(memory->map(*mTexture, &mapped, 1));
  {
    // Only memory is written, partly on the pool's threads: others may draw
    // meanwhile.
    sefra::GlTurn::Pause converting;
    GuiComponents::b64aToRgbRows(mImage.bytes.data(), int(mImage.width), int(mImage.height), mImage.rowBytes,
                                 static_cast<uint16_t*>(mapped), mThreadPool);
  }
  throwOnError(memory->unmap(*mTexture, 1));
  return mTexture;
}

// A texture of a UHD frame costs more to make than to fill.
void ClipFrameRenderer::prepareTexture(uint32_t width, uint32_t height) {
  if (!mTexture || uint32_t(mTexture->getWidth()) != width || uint32_t(mTexture->getHeight()) != height)
    mTexture = makeTexture(mGpu, width, height);
}

}  // namespace LMR
