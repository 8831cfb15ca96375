#include "app/ImagePreviewThread.h"

#include <GL/glew.h>

#include <iostream>
#include <locale>
#include <map>
#include <vector>

#include "app/DpxRenderer.h"
#include "base/ErrorValue.h"
#include "extractor/MetaDataExtractor.h"
#include "gui/Object.h"
#include "guicomponents/ImagePreviewInterface.h"
#include "metadata/KovaRawHeader.h"
#include "sefra/Texture.h"

namespace LMR {

ImagePreviewThread::ImagePreviewThread(Gui::Object* parent)
    : GuiComponents::ImagePreviewThread(parent), mDpxRenderer(std::make_unique<DpxRenderer>(parent->getGpu())) {
  // The platform layer cuts it to Linux's 15 bytes: "LMR ImagePrevie".
  setName("LMR ImagePreview");
}

ImagePreviewThread::~ImagePreviewThread() {
  // The worker renders through mDpxRenderer: it must have ended first.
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
  const size_t dot = framePath.rfind('.');
  const std::string extension = dot == std::string::npos ? framePath : framePath.substr(dot);
  if (extension == ".dpx" || extension == ".DPX") return Kind::Dpx;
  const std::string suffix = suffixOf(itemPath);
  if (suffix == "mov") return Kind::Quicktime;
  if (suffix == "mxf") return Kind::Mxf;
  return Kind::None;
}

void ImagePreviewThread::setPreview(const std::string& path, const std::string& framePath, int frameIndex,
                                    int frameCount, GuiComponents::ImagePreviewInterface* tile) {
  std::cout << "LMR - [ImagePreviewThread]";
  if (path.find('.') != std::string::npos) {
    std::cout << "ImagePreviewThread::setPreview - suffix " << suffixOf(path) << std::endl;
  }
  try {
    // QuickTime and MXF previews need the clip readers; until then such
    // items keep their plain tile.
    if (kindOf(path, framePath) == Kind::Dpx) previewDpx(path, framePath, frameIndex, frameCount, tile);
  } catch (ErrorValue& error) {
    error.append("Thumbnail generation failed.");
    tile->setError(error);
  } catch (...) {
    ErrorValue error("unknown");
    error.append("unknown");
    tile->setError(error);
  }
}

void ImagePreviewThread::previewDpx(const std::string& path, const std::string& framePath, int frameIndex,
                                    int frameCount, GuiComponents::ImagePreviewInterface* tile) {
  std::map<std::string, std::string> metadata;
  MetaDataExtractor().getClipMetaData(path, metadata);
  KovaRawHeader header;
  const std::vector<std::string> summary{" "};
  const sefra::Texture texture = renderDpxPreview(framePath, header);
  if (!texture.isCreated()) throw ErrorValue("Preview image(dpx) is invalid.");
  // The tile draws the texture in the GUI thread's context: the upload must
  // be complete before it can see it.
  glFinish();
  tile->setPreview(path, frameIndex, frameCount, texture, {}, summary, header, metadata);
}

sefra::Texture ImagePreviewThread::renderPreview(const std::string&, const std::string& framePath, int,
                                                 KovaRawHeader& header) {
  return renderDpxPreview(framePath, header);
}

sefra::Texture ImagePreviewThread::renderDpxPreview(const std::string& framePath, KovaRawHeader& header) {
  const std::shared_ptr<sefra::Texture> texture = mDpxRenderer->renderTexture(framePath, header);
  return texture ? *texture : sefra::Texture(nullptr);
}

}  // namespace LMR
