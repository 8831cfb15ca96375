#pragma once

#include <memory>

#include "guicomponents/image/Image.h"

namespace GuiComponents {

class BoxTexture;

// A frame as planes of 16-bit samples in CPU memory, one per colour. Filled
// from a texture (read back, placed by the box on the GPU) or from a planar
// raw image; long copies are spread over the image's thread pool.
class TobelImage : public Image {
 public:
  explicit TobelImage(sefra::Gpu* gpu);
  TobelImage(sefra::Gpu* gpu, const Tobel::img<unsigned short>& source);
  ~TobelImage() override;

  int getWidth() const override;
  int getHeight() const override;
  int getPlaneCount() const override;
  int getChannelCount() const override;
  void setImageType(int type) override;
  int getImageType() const override;
  Tobel::img<unsigned short>& getTobelImage() override;
  using Image::copyDataFrom;
  void copyDataFrom(sefra::Texture& source) override;
  void copyDataFrom(KovaRaw::KovaRawGenericImage& source) override;
  std::string getClassName() const override;

 private:
  void resizePlanes(int planes, int height, int width);

  std::unique_ptr<Tobel::img<unsigned short>> image;
  std::unique_ptr<BoxTexture> boxTexture;
};

}  // namespace GuiComponents
