#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>

#include "guicomponents/image/Image.h"
#include "sefra/TextureBlitter.h"

namespace GuiComponents {

class ImageTexture;

// A frame in a 16-bit rectangle texture (half float for ACES material), the
// frame buffer of the program. Filled from 'b64a' host pixels (converted in
// bands on the image's thread pool straight into the mapped texture), from a
// CPU image, from another texture or from a raw generic image. The texture
// is recreated only when size, format or channel count change, or when it is
// shared with another image. A frame uploaded reduced keeps its own size as
// the image's: only its texture is smaller.
class TextureImage : public Image {
 public:
  TextureImage(sefra::Gpu* gpu, std::shared_ptr<void>& keepAliveReference);
  ~TextureImage() override;

  void resetMappings() override;
  int getWidth() const override;
  int getHeight() const override;
  int getChannelCount() const override;
  sefra::Texture& getTexture() override;
  using Image::copyDataFrom;
  void copyDataFrom(TobelImage& source) override;
  void copyDataFrom(sefra::Texture& source) override;
  void copyDataFrom(DpxImage& source) override;
  void copyDataFrom(const void* data, int width, int height, size_t step) override;
  void copyDataFrom(KovaRaw::KovaRawGenericImage& source) override;
  void synchronize() override;
  std::string getClassName() const override;

  // Rows of 'b64a' pixels into the mapped texture; needs threadPool.
  void doConvertFromB64a(const void* data, sefra::Texture& target, size_t step);
  // Height rows of width x planes host-order samples (3: RGB, 4: RGBA) into
  // the texture, made ready for them. Throws ErrorValue.
  void uploadRows(const uint16_t* rows, int width, int height, int planes);
  // The same for the rows of a shownWidth x shownHeight frame reduced to
  // width x height: the image's size stays the frame's. Throws ErrorValue.
  void uploadReducedRows(const uint16_t* rows, int width, int height, int planes, int shownWidth, int shownHeight);

 private:
  void prepareTexture(int width, int height, bool isFloat, int planes);
  void refuseBoxedOutput(int width, int height);
  void blitIntoTexture(sefra::Texture& source);

  std::unique_ptr<ImageTexture> texture;
  // Set while the texture is another image's, so that no transfer writes into it.
  bool textureShared = false;
  // The size of the frame a reduced texture shows; 0 while the texture holds
  // the frame at its own size.
  int mShownWidth = 0;
  int mShownHeight = 0;
  std::unique_ptr<KovaRaw::KovaRawGenericImage> dpxData;
  std::unique_ptr<KovaRaw::KovaRawGenericImage> cropBuffer;
  std::condition_variable uploadDone;
  bool uploadBusy = false;
  // Last, so that its frame buffers go first, before the textures.
  sefra::TextureBlitter blitter;
};

}  // namespace GuiComponents
