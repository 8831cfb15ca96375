#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tobel {
template <class T>
class img;
}

namespace sefra {
class Texture;
}

namespace LookFidelity {

// An RGB picture in 16-bit code units (0 to 65535), kept in doubles so that
// the reference keeps its precision; red, green and blue interleaved, top
// line first.
class FidelityPicture {
 public:
  FidelityPicture() = default;
  FidelityPicture(int width, int height);

  int width() const { return mWidth; }
  int height() const { return mHeight; }
  size_t samples() const { return mValues.size(); }
  double* pixel(int x, int y) { return mValues.data() + 3 * (static_cast<size_t>(y) * mWidth + x); }
  const double* pixel(int x, int y) const { return mValues.data() + 3 * (static_cast<size_t>(y) * mWidth + x); }
  double& operator[](size_t i) { return mValues[i]; }
  double operator[](size_t i) const { return mValues[i]; }

  // Planes 0 to 2 of a 16-bit image.
  static FidelityPicture fromImage(const Tobel::img<unsigned short>& image);
  // A 16-bit texture as the GPU gives it back; the GL context must be current.
  static FidelityPicture fromTexture(sefra::Texture& texture);
  // Interleaved 16-bit RGB samples of a width x height picture.
  static FidelityPicture fromSamples(const std::vector<uint16_t>& rgb, int width, int height);
  // What ImageMagick decodes of a still file, at 16 bits. Throws ErrorValue.
  static FidelityPicture decodeWithImageMagick(const std::string& path, int width, int height);

  // A three-plane 16-bit image of the picture, rounded and clamped.
  void toImage(Tobel::img<unsigned short>& image) const;
  // Every sample rounded and clamped to a 16-bit code.
  FidelityPicture quantised() const;

 private:
  int mWidth = 0;
  int mHeight = 0;
  std::vector<double> mValues;
};

}  // namespace LookFidelity
