#pragma once

#include <memory>
#include <string>

#include "base/ErrorValue.h"
#include "gui/MessageLoopThread.h"
#include "guicomponents/PreviewRequests.h"

class KovaRawHeader;

namespace Gui {
class Object;
}

namespace sefra {
class ContextManagerBase;
class Texture;
}  // namespace sefra

namespace GuiComponents {

class ImagePreviewInterface;

// Renders the thumbnails of preview tiles on one worker with an OpenGL
// context of its own that shares textures with the main context. Frame
// requests (scrubbing) overtake preview requests, and only the newest frame
// request waits in the queue.
//
// Deriving classes supply renderPreview and must call stop() in their own
// destructor, because the worker calls into them.
class ImagePreviewThread : public Gui::MessageLoopThread, public PreviewRequests {
 public:
  enum RequestType { PreviewRequest = 0, FrameRequest = 1 };

  // One request; it counts itself among its tile's outstanding requests for
  // as long as it lives.
  class QueueElement : public Gui::Thread::Message {
   public:
    QueueElement(int type, std::string path, int frameIndex, ImagePreviewInterface* tile);
    ~QueueElement() override;
    QueueElement(const QueueElement&) = delete;
    QueueElement& operator=(const QueueElement&) = delete;

    std::string path;
    // -1: the middle frame of a sequence.
    int frameIndex;
    ImagePreviewInterface* tile;
  };

  // The worker's context comes from the owner's GPU with the first request:
  // a browser that shows no thumbnail (its list view) never holds one. The
  // creator starts the worker.
  explicit ImagePreviewThread(Gui::Object* owner);
  ~ImagePreviewThread() override;

  // GUI thread.
  void requestPreview(const std::string& path, ImagePreviewInterface* tile) override;
  // Withdraws every queued preview request and resets its tile; frame
  // requests stay.
  void clearPreviewRequests();
  void requestFrame(const std::string& path, int frameIndex, ImagePreviewInterface* tile) override;
  // Withdraws every queued request of the tile, then waits until the tile is
  // no longer in service. Requests that can no longer be answered (withdrawn,
  // deleted at stop, or left by an ended worker) are never waited for.
  void withdrawRequests(ImagePreviewInterface* tile) override;

 protected:
  void handleMessage(std::unique_ptr<Message> message, int index) override;
  // Leaves the worker's context current nowhere, so that it can be deleted;
  // deriving classes that replace it call it.
  void onStop() override;
  // Renders through renderPreview and hands the result, or the error, to
  // the tile.
  virtual void setPreview(const std::string& path, const std::string& framePath, int frameIndex, int frameCount,
                          ImagePreviewInterface* tile);
  // The frame file at framePath as a texture for the owner's GPU; the header
  // holder gets the raw camera header when the file has one. An uncreated
  // texture means that nothing was rendered.
  virtual sefra::Texture renderPreview(const std::string& path, const std::string& framePath, int frameIndex,
                                       KovaRawHeader& header) = 0;
  // How many images a sequence name denotes; 1 for a plain file name.
  virtual int getImageCount(const std::string& sequenceName);

  sefra::ContextManagerBase* contextManager() const;

  Gui::Object* owner;

 private:
  // GUI thread, before a request is posted; the worker reads what it
  // leaves only after taking a request. A context that cannot be made fails
  // every tile with its error.
  void requestContextOnce();
  void serve(const QueueElement& request);

  bool mContextRequested = false;
  ErrorValue mContextFailure;
};

}  // namespace GuiComponents
