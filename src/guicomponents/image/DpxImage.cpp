/*
 * Wraps a raw image that uses the pinned host allocator, and hands it out only once the image's
 * streams are synchronized and its context holds no error.
 */
#include "guicomponents/image/DpxImage.h"

#include "sefra/KovaRawGenericImage.h"

namespace GuiComponents {

DpxImage::DpxImage(sefra::Gpu* gpu)
    : Image(gpu),
      rawImage(std::make_unique<KovaRaw::KovaRawGenericImage>(KovaRaw::KovaRawGenericImage::pinnedHostAllocator())) {
  rawImage->setImageType(KovaRaw::PACKED32_A);
}

// Defined here because deleting rawImage needs the complete type, which the header only
// forward-declares.
DpxImage::~DpxImage() = default;

int DpxImage::getWidth() const { return static_cast<int>(rawImage->getWidth()); }
int DpxImage::getHeight() const { return static_cast<int>(rawImage->getHeight()); }
std::string DpxImage::getClassName() const { return "DpxImage"; }

KovaRaw::KovaRawGenericImage& DpxImage::getDpxImage() {
  synchronize();
  checkContext();
  return *rawImage;
}

}  // namespace GuiComponents
