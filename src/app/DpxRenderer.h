#pragma once

#include <memory>
#include <string>

class KovaRawHeader;

namespace sefra {
class Gpu;
class Texture;
}  // namespace sefra

namespace GuiComponents {
class Image;
}

namespace LMR {

// Reads one DPX file into 16-bit RGB on the GPU, with the camera header the
// file carries. Keeps nothing between calls; one thread uses an instance.
class DpxRenderer {
 public:
  explicit DpxRenderer(sefra::Gpu* gpu);
  DpxRenderer(const DpxRenderer&) = delete;
  DpxRenderer& operator=(const DpxRenderer&) = delete;
  virtual ~DpxRenderer();

  // Into the caller's image (playback, reference image). The header is
  // written only when the file has the camera header chunk. The file's own
  // frame rate (0 when unset) goes to frameRate when given. Throws ErrorValue.
  void renderFrame(const std::string& fileName, KovaRawHeader& header, GuiComponents::Image& target,
                   float* frameRate = nullptr);
  // Into a new rectangle texture of the frame's size (previews).
  std::shared_ptr<sefra::Texture> renderTexture(const std::string& fileName, KovaRawHeader& header);

 private:
  sefra::Gpu* mGpu;
};

}  // namespace LMR
