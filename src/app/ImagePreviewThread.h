#pragma once

#include <memory>
#include <string>

#include "guicomponents/ImagePreviewThread.h"

namespace LMR {

class DpxRenderer;

// The clip browser's preview worker ("LMR ImagePreview"): renders DPX frames
// and sequences into textures for the tiles together with the clip's basic
// metadata. QuickTime and MXF items get no preview yet: they are neither
// rendered nor reported as failed.
class ImagePreviewThread : public GuiComponents::ImagePreviewThread {
 public:
  // Throws ErrorValue when the worker's OpenGL context cannot be made. The
  // creator starts the worker.
  explicit ImagePreviewThread(Gui::Object* parent);
  ~ImagePreviewThread() override;

  // The item kinds a request can resolve to.
  enum class Kind { None, Dpx, Quicktime, Mxf };
  // From the frame path's extension (".dpx" or ".DPX" exactly) and the item
  // path's lower-cased suffix ("mov", "mxf").
  static Kind kindOf(const std::string& itemPath, const std::string& framePath);
  // The text after the item path's last '.', lower-cased; empty without one.
  static std::string suffixOf(const std::string& itemPath);

 protected:
  void setPreview(const std::string& path, const std::string& framePath, int frameIndex, int frameCount,
                  GuiComponents::ImagePreviewInterface* tile) override;
  sefra::Texture renderPreview(const std::string& path, const std::string& framePath, int frameIndex,
                               KovaRawHeader& header) override;
  virtual sefra::Texture renderDpxPreview(const std::string& framePath, KovaRawHeader& header);

 private:
  void previewDpx(const std::string& path, const std::string& framePath, int frameIndex, int frameCount,
                  GuiComponents::ImagePreviewInterface* tile);

  std::unique_ptr<DpxRenderer> mDpxRenderer;
};

}  // namespace LMR
