#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "guicomponents/PreviewRequests.h"

class ErrorValue;
class KovaRawHeader;

namespace sefra {
class Texture;
}

namespace GuiComponents {

// A preview tile as the preview thread sees it: it posts its requests to the
// thread and receives the rendered frame, metadata rows or an error.
//
// The thread must outlive its tiles. A tile destroyed with requests still
// queued withdraws them, and waits only for the one in service.
class ImagePreviewInterface {
 public:
  explicit ImagePreviewInterface(PreviewRequests* thread);
  ImagePreviewInterface(const ImagePreviewInterface&) = delete;
  ImagePreviewInterface& operator=(const ImagePreviewInterface&) = delete;
  virtual ~ImagePreviewInterface();

  // Asks for the preview of a file, clip or sequence (its middle frame).
  virtual void requestPreview(const std::string& path);
  // Asks for one frame of the last requested path; a repeat of the last
  // requested index posts nothing.
  virtual void requestFrame(int frameIndex);
  virtual void reset() = 0;
  // Clip rows from a metadata map; nothing here.
  virtual void previewReady(const std::string& path, int frameIndex, int frameCount, const sefra::Texture& texture,
                            const std::vector<std::string>& extraTitles, const std::vector<std::string>& lookSuffixes,
                            const KovaRawHeader& header, std::map<std::string, std::string> metadata);
  // Titled rows given as they are; nothing here.
  virtual void setPreviewWithInfo(const std::string& path, int frameIndex, int frameCount,
                                  const sefra::Texture& texture, const std::vector<std::string>& titles,
                                  const std::vector<std::string>& values);
  // Rows from the raw camera header of the rendered frame.
  virtual void setPreview(const std::string& path, int frameIndex, int frameCount, const sefra::Texture& texture,
                          const KovaRawHeader& header) = 0;
  virtual void setError(const ErrorValue& error) = 0;
  virtual bool isValid() = 0;
  virtual bool isBusy() const { return busy; }
  virtual void setBusy(bool value) { busy = value; }

  // Requests of this tile that the thread holds: queued or in service.
  // Counted by the thread's request messages over their lifetime.
  std::atomic<int> outstanding{0};

 protected:
  // Withdraws queued requests and waits for the one in service; for the
  // destructors of deriving tiles, which must not be answered once gone.
  void detachFromThread();

  PreviewRequests* thread;
  std::string path;
  int requestedFrame = -1;
  std::atomic<bool> requested{false};
  std::atomic<bool> busy{false};
};

}  // namespace GuiComponents
