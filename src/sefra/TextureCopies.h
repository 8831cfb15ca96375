#pragma once

#include <Imath/half.h>

class ErrorValue;

namespace Tobel {
template <class T>
class img;
}

namespace sefra {

class Texture;

// Copies between planar CPU images and textures, through the texture's
// mapped pixel buffer, under the GPU-wide transfer mutex. Nothing is
// allocated or resized: the image must already cover the texture in every
// plane used, and the texture's external data type must be the image's
// sample type. They return failures and never throw.

// Three planes into four channels add an opaque alpha.
ErrorValue imageToTexture(const Tobel::img<unsigned short>& image, Texture& texture);
ErrorValue imageToTexture(const Tobel::img<Imath::half>& image, Texture& texture);
ErrorValue textureToImage(Texture& texture, Tobel::img<unsigned char>& image);
ErrorValue textureToImage(Texture& texture, Tobel::img<unsigned short>& image);
ErrorValue textureToImage(Texture& texture, Tobel::img<Imath::half>& image);

// An RGBA texture as one plane of interleaved samples, in one block.
ErrorValue textureToRGBAImage(Texture& texture, Tobel::img<unsigned short>& image);
ErrorValue textureToRGBAImage(Texture& texture, Tobel::img<Imath::half>& image);
// Half floats clamped to 0..1 and scaled to 16-bit codes; NaN gives 0.
ErrorValue halfTextureToImage(Texture& texture, Tobel::img<unsigned short>& image);

}  // namespace sefra
