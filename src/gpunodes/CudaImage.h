#pragma once

#include "sefra/CudaMemory.h"

namespace Tobel {
template <class T>
class img;
}

namespace sefra {

class Texture;

// A multi-channel image of 16-bit elements (unsigned short or half) in CUDA
// device memory, planar (channels one below the other) or interleaved. This
// build has no CUDA: the size checks run, and every step that needs the
// device throws. Copies share the device memory.
template <class T>
class CudaImage : public CudaMemory {
 public:
  explicit CudaImage(Gpu* gpu);
  // Both copy at once and so always throw in this build; an image without
  // planes is the exception.
  CudaImage(Gpu* gpu, Texture& texture);
  CudaImage(Gpu* gpu, const Tobel::img<T>& image);
  CudaImage(const CudaImage&) = default;
  CudaImage& operator=(const CudaImage&) = default;
  ~CudaImage() override;

  int channels() const { return channelCount; }
  bool isPlanar() const { return planarFlag == 1; }
  int width() const;
  int height() const;

  // Every operation throws ErrorValue. The image is unchanged by a failure.
  void allocate(int channels, int height, int width, int planar);
  void copyFromTexture(Texture& texture, void* registration, int planar);
  void copyFromImage(const Tobel::img<T>& image, int planar);
  void copyToImage(Tobel::img<T>& image) const;
  void copyToTexture(Texture& texture, void* registration, void* stream) const;
  void copyRegionToTexture(Texture& texture, void* registration, int x, int y, int regionWidth, int regionHeight,
                           void* stream) const;

 private:
  void readTextureIntoPixelBuffer(Texture& texture);

  int planarFlag = 1;
  int channelCount = 0;
};

// Channel reordering on the device; in this build they report failure.
template <class T>
bool separateToInterleaved(int channels, int width, int height, uint64_t sourcePitch, uint64_t source,
                           uint64_t targetPitch, uint64_t target);
template <class T>
bool interleavedToSeparate(int channels, int width, int height, uint64_t sourcePitch, uint64_t source,
                           uint64_t targetPitch, uint64_t target);

}  // namespace sefra
