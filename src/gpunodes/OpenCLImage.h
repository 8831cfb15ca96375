#pragma once

#include <array>
#include <cstdint>

#include "sefra/OpenCLMemory.h"

namespace Tobel {
template <class T>
class img;
}

namespace sefra {

class Texture;

// The element type as an OpenCL kernel names it.
template <class T>
struct OpenCLElement {
  static const char* kernelTypeName();
  static int typeCode() { return -1; }
};

// A multi-channel image of 16-bit elements in OpenCL memory. This build has
// no OpenCL: everything but construction, the getters, assignment and release
// reports "Compiled without OpenCL".
template <class T>
class OpenCLImage : public OpenCLMemory {
 public:
  explicit OpenCLImage(Gpu* gpu);
  // Both throw.
  OpenCLImage(Gpu* gpu, const Tobel::img<T>& image);
  OpenCLImage(Gpu* gpu, Texture& texture, int planar);
  OpenCLImage(const OpenCLImage&) = default;
  OpenCLImage& operator=(const OpenCLImage&) = default;
  ~OpenCLImage() override;

  int getChannels() const { return channels; }
  int getWidth() const { return width; }
  int getHeight() const { return height; }

  ErrorValue allocate(uint64_t width, uint64_t height) override;
  ErrorValue release();

  // Each throws.
  void copyFromImage(const Tobel::img<T>& image);
  void copyToImage(Tobel::img<T>& image) const;
  void copyFromTexture(Texture& texture, int planar);
  void copyToTexture(Texture& texture) const;

 private:
  int channels = 0;
  int width = 0;
  int height = 0;
  std::array<uint64_t, 7> description{};
};

}  // namespace sefra
