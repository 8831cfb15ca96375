#include "guicomponents/ImagePreviewThread.h"

#include <chrono>
#include <thread>
#include <vector>

#include "base/ErrorValue.h"
#include "base/ThreadPool.h"
#include "fileio/SequenceFileName.h"
#include "gui/Object.h"
#include "guicomponents/ImagePreviewInterface.h"
#include "guicomponents/ParseSequenceName.h"
#include "metadata/KovaRawHeader.h"
#include "platform/gui/GlContext.h"
#include "sefra/ContextManagerBase.h"
#include "sefra/Draw.h"
#include "sefra/GlTurn.h"
#include "sefra/Gpu.h"
#include "sefra/Texture.h"

namespace GuiComponents {

namespace {

constexpr int kOpenGlFramework = 1;

// Whatever a request throws fails its tile only: the worker goes on, and
// the tile is answered and no longer busy.
void failTile(ImagePreviewInterface& tile) {
  ErrorValue error = ThreadPool::currentExceptionError("ImagePreview");
  error.append("Thumbnail generation failed.");
  tile.setError(error);
}

}  // namespace

ImagePreviewThread::QueueElement::QueueElement(int type, std::string path, int frameIndex, ImagePreviewInterface* tile)
    : Message(type), path(std::move(path)), frameIndex(frameIndex), tile(tile) {
  ++tile->outstanding;
}

ImagePreviewThread::QueueElement::~QueueElement() { --tile->outstanding; }

ImagePreviewThread::ImagePreviewThread(Gui::Object* owner) : MessageLoopThread(1), owner(owner) {
  setName("ImagePreview");
}

ImagePreviewThread::~ImagePreviewThread() {
  stop();
  if (mContextRequested && !mContextFailure.isError) contextManager()->releaseContext(sefra::contextKey(this));
}

sefra::ContextManagerBase* ImagePreviewThread::contextManager() const {
  return owner->getGpu()->getContextManager(kOpenGlFramework);
}

// A software renderer's context holds some 4 MB from its creation on.
void ImagePreviewThread::requestContextOnce() {
  if (mContextRequested) return;
  mContextRequested = true;
  mContextFailure = contextManager()->requestContext(sefra::contextKey(this));
}

void ImagePreviewThread::requestPreview(const std::string& path, ImagePreviewInterface* tile) {
  requestContextOnce();
  post(std::make_unique<QueueElement>(PreviewRequest, path, -1, tile), 1, false);
}

void ImagePreviewThread::clearPreviewRequests() {
  // The tiles are reset after the queue's lock is released: a tile posts
  // frame requests while holding its own lock, so the two locks are never
  // taken the other way round.
  std::vector<ImagePreviewInterface*> withdrawn;
  removeMessagesIf([&withdrawn](Message* message) {
    if (message->mType != PreviewRequest) return false;
    withdrawn.push_back(static_cast<QueueElement*>(message)->tile);
    return true;
  });
  for (ImagePreviewInterface* tile : withdrawn) tile->reset();
}

void ImagePreviewThread::requestFrame(const std::string& path, int frameIndex, ImagePreviewInterface* tile) {
  requestContextOnce();
  removeMessages(FrameRequest);
  post(std::make_unique<QueueElement>(FrameRequest, path, frameIndex, tile), 0, false);
}

void ImagePreviewThread::withdrawRequests(ImagePreviewInterface* tile) {
  removeMessagesIf([tile](Message* message) {
    return message->mType != kQuitMessage && static_cast<QueueElement*>(message)->tile == tile;
  });
  // What is left is the request in service, which lets go of its tile however
  // serving ends (an answer, an error, or the worker ending). A time limit
  // here would let a slow renderer answer a tile that is gone.
  sefra::GlTurn::Pause workerMayFinish;
  while (tile->outstanding.load() > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void ImagePreviewThread::onStop() {
  sefra::GlTurn turn;
  Platform::releaseCurrentGlContext();
}

void ImagePreviewThread::handleMessage(std::unique_ptr<Message> message, int) {
  const auto& request = static_cast<const QueueElement&>(*message);
  request.tile->setBusy(true);
  try {
    serve(request);
  } catch (...) {
    // A frame that cannot be chosen or a context that cannot be made current.
    failTile(*request.tile);
  }
  request.tile->setBusy(false);
}

void ImagePreviewThread::serve(const QueueElement& request) {
  const std::string sequenceName = parseSequenceName(request.path);
  const int count = getImageCount(sequenceName);
  int frameIndex = request.frameIndex;
  std::string framePath = request.path;
  if (count >= 2) {
    if (frameIndex == -1) frameIndex = (count - 1) / 2;
    framePath = getSequenceFileName(sequenceName, frameIndex, true);
  }
  throwOnError(mContextFailure);
  sefra::GlTurn turn;
  throwOnError(contextManager()->useContext(sefra::contextKey(this)));
  setPreview(request.path, framePath, frameIndex, count, request.tile);
}

void ImagePreviewThread::setPreview(const std::string& path, const std::string& framePath, int frameIndex,
                                    int frameCount, ImagePreviewInterface* tile) {
  KovaRawHeader header;
  try {
    const sefra::Texture texture = renderPreview(path, framePath, frameIndex, header);
    if (!texture.isCreated()) throw ErrorValue("Preview image is invalid.");
    // The GUI thread draws from the texture in its own context: the
    // rendering must be complete before the tile can see it.
    sefra::draw::finish();
    tile->setPreview(path, frameIndex, frameCount, texture, header);
  } catch (...) {
    failTile(*tile);
  }
}

int ImagePreviewThread::getImageCount(const std::string& sequenceName) { return ::getSequenceLength(sequenceName); }

}  // namespace GuiComponents
