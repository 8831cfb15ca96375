/*
 * Posts a tile's requests to the thread with the tile itself as receiver, and remembers path and
 * index, so a frame request relies on an earlier preview request for its path.
 */
#include "guicomponents/ImagePreviewInterface.h"

namespace GuiComponents {

ImagePreviewInterface::ImagePreviewInterface(PreviewRequests* thread) : thread(thread) {}

// After a deriving tile has detached itself, the count is zero and this call returns at once.
ImagePreviewInterface::~ImagePreviewInterface() { detachFromThread(); }

void ImagePreviewInterface::detachFromThread() {
  if (outstanding.load() == 0) return;
  thread->withdrawRequests(this);
}

void ImagePreviewInterface::requestPreview(const std::string& newPath) {
  path = newPath;
  // Forgets the old index; otherwise frame 5 of the new path, asked for right after frame 5 of the
  // old one, would post nothing.
  requestedFrame = -1;
  thread->requestPreview(newPath, this);
  requested = true;
}

void ImagePreviewInterface::requestFrame(int frameIndex) {
  if (frameIndex == requestedFrame) return;
  requestedFrame = frameIndex;
  thread->requestFrame(path, frameIndex, this);
  requested = true;
}

void ImagePreviewInterface::previewReady(const std::string&, int, int, const sefra::Texture&,
                                         const std::vector<std::string>&, const std::vector<std::string>&,
                                         const KovaRawHeader&, std::map<std::string, std::string>) {}

void ImagePreviewInterface::setPreviewWithInfo(const std::string&, int, int, const sefra::Texture&,
                                               const std::vector<std::string>&, const std::vector<std::string>&) {}

}  // namespace GuiComponents
