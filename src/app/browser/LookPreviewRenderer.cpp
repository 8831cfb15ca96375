/*
 * Turns a look file and the current source picture into a preview texture, with title/value pairs
 * that describe the look. render lets applyLook compute the pixels into a local image, then
 * uploads that image. The constructor paints a picture first, so mSourceImage is set before any
 * render and applyLook can dereference it untested. setSourceImage swaps in another picture later,
 * and both sides take mSourceMutex.
 */
#include "app/browser/LookPreviewRenderer.h"

#include "app/browser/LookPreviewPicture.h"
#include "app/look/CpuLook.h"
#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "sefra/Texture.h"
#include "sefra/TextureCopies.h"
#include "tobel/img.h"

namespace LMR {

namespace {

void appendInformation(LookModel& model, std::vector<std::string>& titles, std::vector<std::string>& values) {
  titles.emplace_back("Target Color Space");
  values.push_back(model.getTargetColorSpaceName());
  titles.emplace_back("CDL Param.");
  values.emplace_back(model.hasDefaultCdl() ? "default" : "custom");
  titles.emplace_back("Video Param.");
  values.emplace_back(model.hasDefaultVideoParameters() ? "default" : "custom");
  titles.emplace_back("3D LUT ");
  values.push_back(model.isUserLutLoaded() ? model.getUserLutName() : "none");
}

}  // namespace

LookPreviewRenderer::LookPreviewRenderer(sefra::Gpu* gpu)
    : mGpu(gpu), mSourceImage(std::make_unique<Tobel::img<unsigned short>>()) {
  LookPreviewPicture::paint(*mSourceImage);
}

// Defaulted here because the header only forward-declares Tobel::img, and destroying the
// unique_ptr needs the complete type.
LookPreviewRenderer::~LookPreviewRenderer() = default;

sefra::Texture LookPreviewRenderer::render(const std::string& path, std::vector<std::string>& titles,
                                           std::vector<std::string>& values) {
  Tobel::img<unsigned short> output;
  applyLook(path, output, titles, values);
  return CpuLook::upload(mGpu, output);
}

void LookPreviewRenderer::applyLook(const std::string& path, Tobel::img<unsigned short>& output,
                                    std::vector<std::string>& titles, std::vector<std::string>& values) {
  LookModel model;
  model.loadLookFile(path);
  const CpuLook look(model);
  {
    // The look is loaded before the lock is taken, so setSourceImage waits for the pixel work
    // only.
    std::lock_guard<std::mutex> lock(mSourceMutex);
    CpuLook::allocate(output, mSourceImage->dc(), mSourceImage->dy(), mSourceImage->dx());
    output.copy(*mSourceImage);
    look.apply(*mSourceImage, output);
  }
  // Reached only once the look has been applied: an exception before this leaves both lists as
  // they were.
  appendInformation(model, titles, values);
}

void LookPreviewRenderer::setSourceImage(sefra::Texture& texture) {
  if (texture.getColorPlanes() < 3) return;
  auto copy = std::make_unique<Tobel::img<unsigned short>>();
  try {
    CpuLook::allocate(*copy, texture.getColorPlanes(), texture.getHeight(), texture.getWidth());
  } catch (const ErrorValue&) {
    return;
  }
  if (sefra::textureToImage(texture, *copy).isError) return;
  // The texture has already been read into a private copy, so the lock covers just the swap and
  // the release of the old picture.
  std::lock_guard<std::mutex> lock(mSourceMutex);
  mSourceImage = std::move(copy);
}

}  // namespace LMR
