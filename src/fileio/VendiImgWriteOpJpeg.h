#pragma once

#include "base/ErrorObject.h"
#include "fileio/VendiImgWriteOp.h"

namespace Tobel {

// Writes the first three planes of a 16-bit image (one plane as grey) as an
// 8-bit RGB baseline JPEG: each sample's high byte.
class VendiImgWriteOpJpeg : public VendiImgWriteOp, public ErrorObject {
 public:
  explicit VendiImgWriteOpJpeg(const Image* image);
  VendiImgWriteOpJpeg(const Image* image, MemBlockFileAccessor* accessor);

  std::string getExtension() const override { return "jpg"; }
  ErrorValue write(const std::string& path) override;

  // 0 to 100; other levels are refused and the old one stays.
  ErrorValue setQuality(int32_t level);
  void setOptimizeCoding(bool flag) { optimizeCoding = flag; }
  // Paths are UTF-8 already; kept for callers that say so.
  void setUtf8Path(bool flag) { utf8Path = flag; }

 private:
  ErrorValue writeFile(const std::string& path, const std::string& givenPath);

  int32_t quality = 100;
  bool optimizeCoding = false;
  bool utf8Path = false;
};

}  // namespace Tobel
