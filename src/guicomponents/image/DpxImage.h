#pragma once

#include <memory>

#include "guicomponents/image/Image.h"

namespace GuiComponents {

// A DPX frame as raw 32-bit packed data, mapped or allocated by its holder
// through getDpxImage.
class DpxImage : public Image {
 public:
  explicit DpxImage(sefra::Gpu* gpu);
  ~DpxImage() override;

  int getWidth() const override;
  int getHeight() const override;
  KovaRaw::KovaRawGenericImage& getDpxImage() override;
  std::string getClassName() const override;

 private:
  std::unique_ptr<KovaRaw::KovaRawGenericImage> rawImage;
};

}  // namespace GuiComponents
