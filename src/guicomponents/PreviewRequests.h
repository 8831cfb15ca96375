#pragma once

#include <string>

namespace GuiComponents {

class ImagePreviewInterface;

// What a preview tile asks of the preview thread that serves it. The thread
// implements it, so that tiles, which the thread answers, need not know the
// thread.
class PreviewRequests {
 public:
  virtual void requestPreview(const std::string& path, ImagePreviewInterface* tile) = 0;
  virtual void requestFrame(const std::string& path, int frameIndex, ImagePreviewInterface* tile) = 0;
  virtual void withdrawRequests(ImagePreviewInterface* tile) = 0;

 protected:
  ~PreviewRequests() = default;
};

}  // namespace GuiComponents
