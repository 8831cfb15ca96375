#pragma once

#include <memory>
#include <string>
#include <vector>

#include "guicomponents/ImagePreviewThread.h"

namespace LMR {

class LookPreviewRenderer;

// The look library's preview worker ("LMR Look Library"): each request
// renders a look file onto the preview picture and answers the tile with the
// texture and four lines about the look, or with the error. The creator
// starts the worker.
class LookPreviewThread : public GuiComponents::ImagePreviewThread {
 public:
  // owner: the main window, whose GPU the previews are made for.
  explicit LookPreviewThread(Gui::Object* owner);
  ~LookPreviewThread() override;

  // GUI thread, with a context current that can read the texture: later
  // previews are rendered on a copy of it.
  void setSourceImage(sefra::Texture& texture);

  virtual sefra::Texture renderLookPreviewWithInfo(const std::string& path, std::vector<std::string>& titles,
                                                   std::vector<std::string>& values);
  virtual sefra::Texture renderLookPreview(const std::string& path);

 protected:
  void setPreview(const std::string& path, const std::string& framePath, int frameIndex, int frameCount,
                  GuiComponents::ImagePreviewInterface* tile) override;
  // The look file at framePath without its lines; no camera header.
  sefra::Texture renderPreview(const std::string& path, const std::string& framePath, int frameIndex,
                               KovaRawHeader& header) override;

 private:
  std::unique_ptr<LookPreviewRenderer> mRenderer;
};

}  // namespace LMR
