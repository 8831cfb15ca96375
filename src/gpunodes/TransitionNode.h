#pragma once

#include <Imath/half.h>

class ErrorValue;

namespace Tobel {
template <class T>
class img;
}

namespace sefra {
class Texture;
}

// Copies between planar CPU images and textures through the texture's mapped
// pixel buffer, under the GPU-wide transfer mutex. Nothing is allocated or
// resized: the image must already cover the texture in every plane used.
// Failures are returned, never thrown.
class TransitionNode {
 public:
  static ErrorValue imageToTexture(const Tobel::img<unsigned short>& image, sefra::Texture& texture);
  static ErrorValue imageToTexture(const Tobel::img<Imath::half>& image, sefra::Texture& texture);
  static ErrorValue textureToImage(sefra::Texture& texture, Tobel::img<unsigned char>& image);
  static ErrorValue textureToImage(sefra::Texture& texture, Tobel::img<unsigned short>& image);
  static ErrorValue textureToImage(sefra::Texture& texture, Tobel::img<Imath::half>& image);

  // An RGBA texture as one plane of interleaved samples, in one block.
  static ErrorValue textureToRGBAImage(sefra::Texture& texture, Tobel::img<unsigned short>& image);
  static ErrorValue textureToRGBAImage(sefra::Texture& texture, Tobel::img<Imath::half>& image);
  // Half floats clamped to 0..1 and scaled to 16-bit codes; NaN gives 0.
  static ErrorValue halfTextureToImage(sefra::Texture& texture, Tobel::img<unsigned short>& image);

  // The texture's external data type against what a copy needs.
  static ErrorValue checkTextureToU16Image(const sefra::Texture& texture);
  static ErrorValue checkTextureToHalfImage(const sefra::Texture& texture);
  static ErrorValue checkTextureToU8Image(const sefra::Texture& texture);
  static ErrorValue checkU16ImageToTexture(const sefra::Texture& texture);
  static ErrorValue checkHalfImageToTexture(const sefra::Texture& texture);

  static unsigned short halfToCode(Imath::half value);
};
