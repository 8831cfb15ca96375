#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sefra {
class Gpu;
class Texture;
}  // namespace sefra

namespace Tobel {
template <class T>
class img;
}

namespace LMR {

// Applies a look file on the CPU to a 16-bit log picture, through the
// colour core's look stages (CDL pre-LUTs, CDL matrix, look 3D LUT and
// video normalisation), and uploads the result as a rectangle texture.
// render runs on the preview worker and setSourceImage on the GUI thread;
// a lock keeps a replacement of the picture out of a running render.
class LookPreviewRenderer {
 public:
  explicit LookPreviewRenderer(sefra::Gpu* gpu);
  LookPreviewRenderer(const LookPreviewRenderer&) = delete;
  LookPreviewRenderer& operator=(const LookPreviewRenderer&) = delete;
  virtual ~LookPreviewRenderer();

  // The preview of the look file, made with the caller's GL context current;
  // four title/value lines about the look are appended. Throws ErrorValue.
  sefra::Texture render(const std::string& path, std::vector<std::string>& titles,
                        std::vector<std::string>& values);
  // From now on previews are made on a copy of the texture. A texture that
  // cannot be read back as 16-bit colour, or has fewer than three colour
  // planes, leaves the current picture in place.
  void setSourceImage(sefra::Texture& texture);

 private:
  void applyLook(const std::string& path, Tobel::img<unsigned short>& output, std::vector<std::string>& titles,
                 std::vector<std::string>& values);

  sefra::Gpu* mGpu;
  std::mutex mSourceMutex;
  std::unique_ptr<Tobel::img<unsigned short>> mSourceImage;
};

}  // namespace LMR
