/*
 * Answers preview requests for look files by passing them to one LookPreviewRenderer. setPreview
 * is the entry for a tile: it renders, checks the texture, and hands the tile either the picture
 * with its lines or an error. The other render methods end in the same renderer call and differ in
 * what they keep of the lines.
 */
#include "app/browser/LookPreviewThread.h"

#include <exception>

#include "app/browser/LookPreviewRenderer.h"
#include "base/ErrorValue.h"
#include "gui/Object.h"
#include "guicomponents/ImagePreviewInterface.h"
#include "sefra/Draw.h"
#include "sefra/Texture.h"

namespace LMR {

LookPreviewThread::LookPreviewThread(Gui::Object* owner)
    : ImagePreviewThread(owner), mRenderer(std::make_unique<LookPreviewRenderer>(owner->getGpu())) {
  setName("LMR Look Library");
}

// mRenderer is destroyed before the base class destructor runs, so leaving the stop to the base
// would be too late for a render in progress.
LookPreviewThread::~LookPreviewThread() {
  // The worker renders through mRenderer: it ends before the renderer goes.
  stop();
}

void LookPreviewThread::setSourceImage(sefra::Texture& texture) { mRenderer->setSourceImage(texture); }

sefra::Texture LookPreviewThread::renderLookPreviewWithInfo(const std::string& path, std::vector<std::string>& titles,
                                                            std::vector<std::string>& values) {
  return mRenderer->render(path, titles, values);
}

sefra::Texture LookPreviewThread::renderLookPreview(const std::string& path) {
  std::vector<std::string> titles;
  std::vector<std::string> values;
  return mRenderer->render(path, titles, values);
}

sefra::Texture LookPreviewThread::renderPreview(const std::string&, const std::string& framePath, int,
                                                KovaRawHeader&) {
  return renderLookPreview(framePath);
}

// Both handlers end in tile->setError, so neither kind of exception leaves this method unless the
// handling itself throws. The text of what() goes in through "%s", so a percent sign in it is not
// read as a format.
void LookPreviewThread::setPreview(const std::string& path, const std::string& framePath, int frameIndex,
                                   int frameCount, GuiComponents::ImagePreviewInterface* tile) {
  try {
    std::vector<std::string> titles;
    std::vector<std::string> values;
    const sefra::Texture texture = renderLookPreviewWithInfo(framePath, titles, values);
    // Thrown inside the try, so an unusable texture takes the same path to the tile as a failed
    // render.
    if (!texture.isCreated()) throw ErrorValue("Look Preview image is invalid.");
    // The GUI thread draws the texture in its own context.
    sefra::draw::finish();
    tile->setPreviewWithInfo(path, frameIndex, frameCount, texture, titles, values);
  } catch (ErrorValue& error) {
    error.append("Look Thumbnail generation failed.");
    tile->setError(error);
  } catch (const std::exception& failure) {
    // Anything else (memory, a broken file system) fails this tile only.
    ErrorValue error("%s", failure.what());
    error.append("Look Thumbnail generation failed.");
    tile->setError(error);
  }
}

}  // namespace LMR
