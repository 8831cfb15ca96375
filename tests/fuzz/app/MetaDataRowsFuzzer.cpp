// The metadata panel's rows from arbitrary header bytes and a key map made
// from the same input: the first 4096 bytes are the camera header (zero
// padded), every following line is one key, picked from the keys the rows
// read by its first byte, with the rest of the line as its value.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/metadata/MetaDataRowCatalogue.h"
#include "metadata/KovaFileHeaderV3.h"

namespace {

const char* const kKeys[] = {
    "com.kova.camera.NdFilterType",   "com.kova.camera.NdFilterDensity",   "com.kova.camera.SoundReel",
    "com.kova.camera.UserDate",       "com.kova.camera.UserTime",          "com.kova.camera.SensorFps",
    "com.kova.camera.ProjectFps",     "com.kova.camera.ColorGammaSxS",     "com.kova.camera.ExposureIndexAsa",
    "com.kova.camera.ShutterAngle",   "com.kova.camera.WhiteBalanceKelvin", "com.kova.camera.WhiteBalanceTintCc",
    "com.kova.camera.PixelAspectRatio", "com.kova.camera.ImageOrientation", "com.kova.camera.look.name",
    "com.kova.camera.LookFileActive", "tarvoLutName",                      "tarvoKnee",
    "image_width",                    "com.kova.camera.ReelName"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KovaRawMeta::KovaFileHeaderV3 header;
  std::memset(header.bytes, 0, sizeof header.bytes);
  const size_t headerBytes = size < sizeof header.bytes ? size : sizeof header.bytes;
  std::memcpy(header.bytes, data, headerBytes);

  LMR::MetaDataRowCatalogue::ClipMetadata keys;
  const std::string rest(reinterpret_cast<const char*>(data) + headerBytes, size - headerBytes);
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('\n', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) {
      const auto pick = static_cast<unsigned char>(rest[start]) % (sizeof kKeys / sizeof kKeys[0]);
      keys[kKeys[pick]] = rest.substr(start + 1, end - start - 1);
    }
    start = end + 1;
  }

  LMR::MetaDataRowCatalogue::GroupIndex index;
  std::vector<MetaDataGroup> groups = LMR::MetaDataRowCatalogue::buildHeaderGroups(header, index);
  if (!keys.empty()) {
    groups.emplace_back(LMR::MetaDataRowCatalogue::kLutInformationGroup);
    groups.back().entries.emplace_back("Lut File Name", keys.begin()->second, "", "", MetaDataEntry::Attributes{});
    index.emplace(LMR::MetaDataRowCatalogue::kLutInformationGroup, LMR::MetaDataRowCatalogue::kLutInformationPosition);
  }
  LMR::MetaDataRowCatalogue::fromHeaderGroups(groups, index, header);
  LMR::MetaDataRowCatalogue::fromClipMetadata(keys, header);
  return 0;
}
