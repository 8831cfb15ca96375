#pragma once

#include "base/ErrorObject.h"
#include "fileio/VendiImgWriteOp.h"
#include "metadata/RawConverterSettings.h"

class CDPX;

namespace Tobel {

// Writes DPX files through CDPX: luma, RGB, RGBA, RGB with a matte element or
// with a two-bit mask, 10 or 16 bits, with the maker's raw-metadata chunks
// when the image came with a raw camera header.
class VendiImgWriteOpDpx : public VendiImgWriteOp, public ErrorObject {
 public:
  static constexpr uint64_t kMaxUserDataSize = 1048576;

  explicit VendiImgWriteOpDpx(const Image* image);
  VendiImgWriteOpDpx(const Image* image, MemBlockFileAccessor* accessor);
  VendiImgWriteOpDpx(const Image* image, MemBlockFileAccessor* accessor, uint64_t userDataSize);
  VendiImgWriteOpDpx(const Image* image, uint64_t userDataSize);
  ~VendiImgWriteOpDpx() override;

  std::string getExtension() const override { return "dpx"; }
  std::string getFormatName() const override;
  ErrorValue write(const std::string& path) override;
  void setConversion(int32_t bitShift, const uint16_t* red, const uint16_t* green, const uint16_t* blue,
                     const int16_t* fourth) override;
  void setBitDepth(int32_t bits) override { bitDepth = bits; }
  // Takes "RawConverterSettings"; without one the look is off.
  void setOptions(const MetaDatumMap& metaData) override;

  void setByteOrder(int32_t order) { byteOrder = order; }
  void setLustreFormat(bool on) { lustreFormat = on; }
  void setMatteElement(bool on) { matteElement = on; }
  void setConvM4(int32_t value) { convM4 = value; }
  void setComponentOrder(int32_t order) { componentOrder = order; }
  // The header's transfer characteristic and colorimetric codes:
  // by bit depth (10 bits logarithmic, else linear), user-defined, or
  // ITU-R BT.709 video.
  static constexpr int32_t kTransferByDepth = 0;
  static constexpr int32_t kTransferUserDefined = 1;
  static constexpr int32_t kTransferRec709 = 6;
  void setTransferType(int32_t type) { transferType = type; }

 private:
  ErrorValue writeFile(const std::string& path);
  ErrorValue addRawChunks(CDPX& dpx);
  ErrorValue addCallerChunks(CDPX& dpx);
  ErrorValue writeImage(CDPX& dpx, const std::string& path, int32_t convMode);
  std::vector<uint8_t> rendererPayload() const;
  // The look's 3D LUT atom for a header the settings were applied to; empty
  // when the settings carry no look that makes one.
  ErrorValue WriteOpQt(const KovaRawMeta::KovaFileHeaderV3& header, std::vector<uint8_t>& atom) const;

  int32_t bitDepth = 16;
  const uint16_t* redTable = nullptr;
  const uint16_t* greenTable = nullptr;
  const uint16_t* blueTable = nullptr;
  const int16_t* fourthTable = nullptr;
  int32_t byteOrder = 1;
  int32_t bitShift = 0;
  bool lustreFormat = false;
  bool matteElement = false;
  int32_t convM4 = 0;
  int32_t componentOrder = 0;
  int32_t transferType = kTransferByDepth;
  KovaRawMeta::RawConverterSettings settings;
  uint64_t userDataSize;
};

}  // namespace Tobel
