#include "app/browser/ImagePreviewThread.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <iostream>
#include <locale>
#include <map>
#include <vector>

#include "app/browser/PreviewTileCache.h"
#include "app/look/CpuLook.h"
#include "app/look/LookModel.h"
#include "app/playback/ClipFrameRenderer.h"
#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "base/ThreadPool.h"
#include "clips/reader/ClipInfo.h"
#include "clips/reader/ClipReader.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "gui/Object.h"
#include "guicomponents/ImagePreviewInterface.h"
#include "guicomponents/image/TextureImage.h"
#include "metadata/ImageContentInformation.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/KovaRawHeader.h"
#include "sefra/Draw.h"
#include "sefra/FrameBuffer.h"
#include "sefra/ScopedBind.h"
#include "sefra/Texture.h"
#include "sefra/TextureCopies.h"
#include "tobel/img.h"

namespace LMR {

namespace {

namespace Field = KovaRawMeta::HeaderField;

constexpr const char* kOrientationKey = "com.kova.camera.ImageOrientation";
constexpr const char* kVideoParameterKeys[] = {"com.kova.camera.look.video_param",
                                               "com.kova.camera.look.video_param_with_target_colorspace",
                                               "com.kova.camera.look.video_param_v2"};
constexpr int kTargetColorSpace = 188;
// Frames count from 0: the second frame.
constexpr int kMxfPreviewFrame = 1;

bool hasKey(const std::map<std::string, std::string>& keys, const char* key) { return keys.count(key) != 0; }

// A clip that does not say how it was encoded is taken as log-encoded.
bool isLogEncoded(const std::map<std::string, std::string>& keys) {
  const auto gamma = keys.find(Clips::kColorGammaKey);
  return gamma == keys.end() || gamma->second == "NACRE";
}

// Orientations 8 and 9 are recorded upside down; every other value, and a
// clip without one, is shown as it was decoded.
bool isRecordedUpsideDown(const std::map<std::string, std::string>& keys) {
  const auto orientation = keys.find(kOrientationKey);
  if (orientation == keys.end()) return false;
  int value = 0;
  for (const char c : orientation->second) {
    if (!std::isdigit(static_cast<unsigned char>(c)) || value > 1000) break;
    value = value * 10 + (c - '0');
  }
  return value == 8 || value == 9;
}

// The header's look name, exposure index and white balance, the rows a
// tile shows.
std::map<std::string, std::string> mxfTileKeys(const KovaRawMeta::KovaFileHeaderV3& header) {
  const char* name = reinterpret_cast<const char*>(header.bytes + Field::kLookName);
  return {{Clips::kLookNameKey, std::string(name, strnlen(name, Field::kLookNameSize))},
          {Clips::kExposureIndexKey, std::to_string(header.u32(Field::kExposureIndex))},
          {Clips::kWhiteBalanceKey, std::to_string(header.u32(Field::kWhiteBalance))}};
}

// Finished tiles kept for the browser: a few dozen small ones, or a handful
// of full-size stills.
constexpr uint64_t kKeptTileBytes = uint64_t(256) << 20;

// The tile draws the texture in the GUI thread's context: the drawing and
// uploads must be complete before it can see them.
void deliver(GuiComponents::ImagePreviewInterface* tile, const std::string& path, const PreviewTileCache::Tile& made) {
  sefra::draw::finish();
  tile->previewReady(path, made.frameIndex, made.frameCount, made.texture, {}, made.summary, made.header,
                     made.metadata);
}

}  // namespace

ImagePreviewThread::ImagePreviewThread(Gui::Object* parent, ThreadPool* threadPool)
    : GuiComponents::ImagePreviewThread(parent),
      mGpu(parent->getGpu()),
      mThreadPool(threadPool),
      mRenderer(std::make_unique<ClipFrameRenderer>(mGpu, threadPool)),
      mKeptTiles(std::make_unique<PreviewTileCache>(kKeptTileBytes)) {
  // The platform layer cuts it to Linux's 15 bytes: "LMR ImagePrevie".
  setName("LMR ImagePreview");
}

ImagePreviewThread::~ImagePreviewThread() {
  // The worker renders through the renderers: it must have ended first.
  stop();
}

std::string ImagePreviewThread::suffixOf(const std::string& itemPath) {
  const size_t dot = itemPath.rfind('.');
  if (dot == std::string::npos) return "";
  std::string suffix = itemPath.substr(dot + 1);
  const std::locale locale;
  for (char& c : suffix) c = std::tolower(c, locale);
  return suffix;
}

ImagePreviewThread::Kind ImagePreviewThread::kindOf(const std::string& itemPath, const std::string& framePath) {
  using Clips::ClipReaderRegistry;
  if (ClipReaderRegistry::holdsStillFrames(framePath)) return Kind::Dpx;
  if (!ClipReaderRegistry::handles(itemPath) || ClipReaderRegistry::holdsStillFrames(itemPath)) return Kind::None;
  return ClipReaderRegistry::carriesFrameHeaders(itemPath) ? Kind::Mxf : Kind::Quicktime;
}

void ImagePreviewThread::setPreview(const std::string& path, const std::string& framePath, int frameIndex,
                                    int frameCount, GuiComponents::ImagePreviewInterface* tile) {
  if (path.find('.') != std::string::npos) {
    // The program's trace of each preview request, class and function names
    // included; log readers match it, so it stays as it is.
    logDebug("LMR - [ImagePreviewThread]ImagePreviewThread::setPreview - suffix %s", suffixOf(path).c_str());
  }
  try {
    if (const PreviewTileCache::Tile* kept = mKeptTiles->find(path, framePath, frameIndex)) {
      deliver(tile, path, *kept);
      return;
    }
    switch (kindOf(path, framePath)) {
      case Kind::Dpx:
        previewDpx(path, framePath, frameIndex, frameCount, tile);
        break;
      case Kind::Quicktime:
        previewQuicktime(path, framePath, frameIndex, frameCount, tile);
        break;
      case Kind::Mxf:
        previewMxf(path, framePath, frameIndex, frameCount, tile);
        break;
      case Kind::None:
        break;
    }
  } catch (...) {
    ErrorValue error = ThreadPool::currentExceptionError("ImagePreview");
    error.append("Thumbnail generation failed.");
    tile->setError(error);
  }
}

void ImagePreviewThread::previewDpx(const std::string& path, const std::string& framePath, int frameIndex,
                                    int frameCount, GuiComponents::ImagePreviewInterface* tile) {
  const std::unique_ptr<Clips::ClipReader> reader = Clips::ClipReaderRegistry::open(framePath);
  PreviewTileCache::Tile made;
  made.summary = {" "};
  made.texture = renderDpxPreview(*reader, made.header);
  if (!made.texture.isCreated()) throw ErrorValue("Preview image(dpx) is invalid.");
  // A single frame's snapshot keys, as the reader read them on open; a
  // sequence's item names no frame of its own and has none.
  if (path == framePath) made.metadata = reader->info().keys;
  made.frameIndex = frameIndex;
  made.frameCount = frameCount;
  keepAndDeliver(tile, path, framePath, frameIndex, std::move(made));
}

sefra::Texture ImagePreviewThread::renderPreview(const std::string&, const std::string& framePath, int,
                                                 KovaRawHeader& header) {
  return renderDpxPreview(*Clips::ClipReaderRegistry::open(framePath), header);
}

sefra::Texture ImagePreviewThread::renderDpxPreview(Clips::ClipReader& reader, KovaRawHeader& header) {
  const std::shared_ptr<sefra::Texture> texture = mRenderer->renderTexture(reader, 0);
  KovaRawMeta::copyFileHeader(header.fileHeader(), reader.frameMetadata(0).header);
  // The tile keeps its own: the renderer draws the next frame into its texture.
  return texture->copyTo(texture->getWidth(), texture->getHeight());
}

void ImagePreviewThread::keepAndDeliver(GuiComponents::ImagePreviewInterface* tile, const std::string& path,
                                        const std::string& framePath, int frameIndex, PreviewTileCache::Tile made) {
  deliver(tile, path, made);
  mKeptTiles->keep(path, framePath, frameIndex, std::move(made));
}

// Scrubbing a tile asks for frame after frame of one clip: it stays open,
// with its decoder and the decoder's workers, until another clip is asked
// for or its file changes.
Clips::ClipReader& ImagePreviewThread::keptMxfReader(const std::string& framePath) {
  uintmax_t size = 0;
  std::filesystem::file_time_type time;
  const bool stamped = PreviewTileCache::stamp(framePath, size, time);
  if (!mMxf.reader || mMxf.reader->path() != framePath || !stamped || size != mMxf.size || time != mMxf.time) {
    mMxf.cpuLook.reset();
    mMxf.look.reset();
    mMxf.reader.reset();
    mMxf.reader = Clips::ClipReaderRegistry::open(framePath);
    mMxf.size = size;
    mMxf.time = time;
  }
  return *mMxf.reader;
}

// Every tile of the kept clip shows the same look: it is loaded once.
LookModel& ImagePreviewThread::keptMxfLook() {
  if (!mMxf.look) mMxf.look = loadMxfLook(mMxf.reader->info());
  return *mMxf.look;
}

const CpuLook& ImagePreviewThread::keptMxfCpuLook() {
  if (!mMxf.cpuLook) mMxf.cpuLook = std::make_unique<CpuLook>(keptMxfLook());
  return *mMxf.cpuLook;
}

std::unique_ptr<LookModel> ImagePreviewThread::loadMxfLook(const Clips::ClipInfo& info) {
  auto model = std::make_unique<LookModel>(mThreadPool);
  model->loadClipLook(info);
  return model;
}

int ImagePreviewThread::mxfTileFrame(int requested, int count) {
  const int frame = requested < 0 ? kMxfPreviewFrame : requested;
  return std::clamp(frame, 0, std::max(count - 1, 0));
}

std::string ImagePreviewThread::lookSummary(bool userLut, bool customCdl, bool videoParameters) {
  std::string summary;
  if (userLut) summary = " (3D LUT";
  if (customCdl) summary += summary.empty() ? " (CDL" : " + CDL";
  if (videoParameters) summary += summary.empty() ? " (VLP" : "+ VLP";
  if (!summary.empty()) summary += ") ";
  return summary;
}

void ImagePreviewThread::previewQuicktime(const std::string& path, const std::string& framePath, int frameIndex,
                                          int frameCount, GuiComponents::ImagePreviewInterface* tile) {
  const std::unique_ptr<Clips::ClipReader> reader = Clips::ClipReaderRegistry::open(framePath);
  PreviewTileCache::Tile made;
  made.metadata = reader->info().keys;
  made.texture = renderQuicktimePreview(*reader, made.metadata, made.summary);
  if (!made.texture.isCreated()) throw ErrorValue("Preview image(mov) is invalid.");
  made.frameIndex = frameIndex;
  made.frameCount = frameCount;
  keepAndDeliver(tile, path, framePath, frameIndex, std::move(made));
}

// A failure of the MXF preview leaves no texture; its reason follows the
// message that says so. The tile learns the clip's frame count, so that it
// can be scrubbed through the clip as a sequence's tile can.
void ImagePreviewThread::previewMxf(const std::string& path, const std::string& framePath, int frameIndex, int,
                                    GuiComponents::ImagePreviewInterface* tile) {
  PreviewTileCache::Tile made;
  try {
    const int count = keptMxfReader(framePath).info().frameCount;
    made.frameIndex = mxfTileFrame(frameIndex, count);
    made.frameCount = std::max(count, 1);
    made.texture = renderMxfPreview(framePath, made.frameIndex, made.header);
  } catch (ErrorValue& error) {
    error.append("Preview image(mxf) is invalid.");
    throw;
  }
  if (!made.texture.isCreated()) throw ErrorValue("Preview image(mxf) is invalid.");
  made.metadata = mxfTileKeys(made.header.fileHeaderConst());
  keepAndDeliver(tile, path, framePath, frameIndex, std::move(made));
}

sefra::Texture ImagePreviewThread::renderQuicktimePreview(Clips::ClipReader& reader,
                                                          const std::map<std::string, std::string>& keys,
                                                          std::vector<std::string>& summary) {
  const std::shared_ptr<sefra::Texture> frame = mRenderer->renderTexture(reader, reader.info().frameCount / 2);
  LookModel model(mThreadPool);
  model.loadClipLook(reader.info());
  std::unique_ptr<CpuLook> look;
  sefra::Texture preview = lookOrFrame(
      *frame,
      [&]() -> const CpuLook& {
        look = std::make_unique<CpuLook>(model);
        return *look;
      },
      isLogEncoded(keys));
  const bool videoParameters = std::any_of(std::begin(kVideoParameterKeys), std::end(kVideoParameterKeys),
                                           [&keys](const char* key) { return hasKey(keys, key); });
  summary = {lookSummary(model.isUserLutEnabled(), !model.hasDefaultCdl(), videoParameters)};
  return isRecordedUpsideDown(keys) ? mirrored(preview) : preview;
}

sefra::Texture ImagePreviewThread::renderMxfPreview(const std::string& framePath, int frameNumber,
                                                    KovaRawHeader& header) {
  Clips::ClipReader* const reader = &keptMxfReader(framePath);
  KovaRawMeta::copyFileHeader(header.fileHeader(), reader->frameMetadata(frameNumber).header);
  const std::shared_ptr<sefra::Texture> frame = mRenderer->renderTexture(*reader, frameNumber);
  const bool logEncoded = KovaRawMeta::isLogTargetColorSpace(header.fileHeaderConst().u32(kTargetColorSpace));
  // A look that cannot be loaded fails the tile, log-encoded or not.
  keptMxfLook();
  return lookOrFrame(
      *frame, [this]() -> const CpuLook& { return keptMxfCpuLook(); }, logEncoded);
}

// The look is a nicety on a tile: whatever keeps it from being applied, the
// tile still shows the frame, copied so the tile holds a texture of its own.
sefra::Texture ImagePreviewThread::lookOrFrame(sefra::Texture& frame, const std::function<const CpuLook&()>& look,
                                               bool logEncoded) {
  if (logEncoded) {
    try {
      return applyLook(frame, look());
    } catch (const ErrorValue& error) {
      logWarning("Preview shown without its look: %s", error.message.c_str());
    } catch (const std::exception& error) {
      logWarning("Preview shown without its look: %s", error.what());
    }
  }
  sefra::Texture copy = frame.copyTo(frame.getWidth(), frame.getHeight());
  if (!copy.isCreated()) throw ErrorValue("The frame could not be copied for its preview.");
  return copy;
}

sefra::Texture ImagePreviewThread::scaleForLook(sefra::Texture& frame) { return frame.copyTo(kLookWidth, kLookHeight); }

// A scaled frame or read-back that failed would put the look over undefined
// pixels: both end the look.
sefra::Texture ImagePreviewThread::applyLook(sefra::Texture& frame, const CpuLook& look) {
  sefra::Texture scaled = scaleForLook(frame);
  if (!scaled.isCreated() || scaled.getColorPlanes() < 3)
    throw ErrorValue("The frame could not be scaled for its look.");
  Tobel::img<unsigned short> picture;
  CpuLook::allocate(picture, scaled.getColorPlanes(), scaled.getHeight(), scaled.getWidth());
  throwOnError(sefra::textureToImage(scaled, picture));
  Tobel::img<unsigned short> looked;
  CpuLook::allocate(looked, picture.dc(), picture.dy(), picture.dx());
  looked.copy(picture);
  look.apply(picture, looked);
  return CpuLook::upload(mGpu, looked);
}

sefra::Texture ImagePreviewThread::mirrored(sefra::Texture& preview) {
  sefra::Texture flipped(mGpu);
  throwOnError(flipped.createLike(preview.getWidth(), preview.getHeight(), preview));
  {
    sefra::scoped_bind target(flipped.getFrameBuffer(false));
    throwOnError(preview.render(0, 2, 0, 0));
  }
  return flipped;
}

}  // namespace LMR
