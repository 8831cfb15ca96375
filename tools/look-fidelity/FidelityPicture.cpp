/*
 * Moves pictures between planar 16-bit images, GPU textures, decoded files and one interleaved
 * array of doubles. A texture goes through a planar image and a decoded file through a sample
 * vector, so the checks on plane count and sample count sit in fromImage and fromSamples. Reading
 * in keeps the codes as they are; rounding and clamping happen only in toImage and quantised.
 */
#include "FidelityPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/ErrorValue.h"
#include "sefra/ScopedTextureBinding.h"
#include "sefra/Texture.h"
#include "sefra/TextureCopies.h"
#include "support/ExternalProgram.h"
#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace LookFidelity {

namespace {

// Halves round away from zero before the clamp: 12.5 gives 13, -3.2 gives 0 and 70000 gives 65535.
double code16(double value) { return std::clamp(std::round(value), 0.0, 65535.0); }

}  // namespace

FidelityPicture::FidelityPicture(int width, int height)
    : mWidth(width), mHeight(height), mValues(3 * static_cast<size_t>(width) * height) {}

FidelityPicture FidelityPicture::fromImage(const Tobel::img<unsigned short>& image) {
  if (image.dc() < 3) throw ErrorValue("A picture needs three colour planes, the image has %d.", image.dc());
  FidelityPicture picture(image.dx(), image.dy());
  for (int y = 0; y < picture.mHeight; ++y) {
    for (int c = 0; c < 3; ++c) {
      const unsigned short* line = image[c].line(y);
      for (int x = 0; x < picture.mWidth; ++x) picture.pixel(x, y)[c] = line[x];
    }
  }
  return picture;
}

FidelityPicture FidelityPicture::fromTexture(sefra::Texture& texture) {
  // Held until the function returns, so it spans both the size queries and the copy.
  const sefra::ScopedTextureBinding bound(texture, 0, true);
  // A fourth plane is left out of the copy; a texture with one or two planes keeps its count,
  // which fromImage refuses.
  const int32_t planes = texture.getColorPlanes() == 4 ? 3 : texture.getColorPlanes();
  Tobel::img<unsigned short> image;
  Kova::Memory::StandardMemAllocator allocator;
  throwOnError(
      image.tryAdjust(planes, texture.getHeight(), texture.getWidth(), Tobel::Alignment(64, 16, 0, 8, 1), allocator));
  throwOnError(sefra::textureToImage(texture, image));
  return fromImage(image);
}

FidelityPicture FidelityPicture::fromSamples(const std::vector<uint16_t>& rgb, int width, int height) {
  FidelityPicture picture(width, height);
  // Checked before the copy, which would otherwise run past the end of mValues.
  if (rgb.size() != picture.mValues.size()) {
    throw ErrorValue("%zu samples for a %dx%d picture.", rgb.size(), width, height);
  }
  std::copy(rgb.begin(), rgb.end(), picture.mValues.begin());
  return picture;
}

FidelityPicture FidelityPicture::decodeWithImageMagick(const std::string& path, int width, int height) {
  std::string bytes;
  // Setting the colour space only relabels the picture, so no conversion alters the codes. The raw
  // output has no header, which is why the caller must give the size, and its low byte first order
  // suits the memcpy below on a little-endian host.
  const int status = TestSupport::runProgram(
      {"convert", path, "-set", "colorspace", "sRGB", "-depth", "16", "-endian", "LSB", "rgb:-"}, &bytes);
  if (status != 0) throw ErrorValue("ImageMagick could not decode '%s' (status %d).", path.c_str(), status);
  // Two bytes make a sample: a 2x2 picture needs 24 bytes for its 12 samples, and fewer samples
  // are refused by fromSamples.
  std::vector<uint16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return fromSamples(samples, width, height);
}

void FidelityPicture::toImage(Tobel::img<unsigned short>& image) const {
  Kova::Memory::StandardMemAllocator allocator;
  image.adjust(3, mHeight, mWidth, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
  for (int y = 0; y < mHeight; ++y) {
    for (int c = 0; c < 3; ++c) {
      unsigned short* line = image[c].line(y);
      for (int x = 0; x < mWidth; ++x) line[x] = static_cast<unsigned short>(code16(pixel(x, y)[c]));
    }
  }
}

FidelityPicture FidelityPicture::quantised() const {
  FidelityPicture result = *this;
  for (double& value : result.mValues) value = code16(value);
  return result;
}

}  // namespace LookFidelity
