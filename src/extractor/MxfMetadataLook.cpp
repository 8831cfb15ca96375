#include <Imath/half.h>

#include <array>
#include <cstring>
#include <vector>

#include "base/ByteOrder.h"
#include "base/ErrorValue.h"
#include "clips/mxf/KovaMxfDictionary.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "extractor/CdlParameters.h"
#include "extractor/ExtractorSettings.h"
#include "extractor/MxfMetadataLook.h"
#include "metadata/MetaDataInterface.h"

namespace {

// The colour-space labels differ only in their last byte, 1 to 8.
constexpr const char* kColorSpaceNames[8] = {
    "com.apple.proapps.colorspace.rec1886",         "com.apple.proapps.colorspace.rec2020.d65.gamma24",
    "com.apple.proapps.colorspace.dci.p3.gamma26",  "com.apple.proapps.colorspace.dci.d65.gamma26",
    "com.apple.proapps.colorspace.dci.d60.gamma26", "com.apple.proapps.colorspace.rec2100.d65.pq",
    "com.apple.proapps.colorspace.rec2100.d65.hlg", "com.apple.proapps.colorspace.aces.acesproxy"};

constexpr int kUserAcquisitionItem = 15;
constexpr int kCameraUnitItem = 13;
constexpr uint32_t kHeadSize = 192;
constexpr uint32_t kLutDataSize = 215622;  // 33^3 RGB values of 16 bits
constexpr uint32_t kMxfMetadataNotSet = 0xFFFFFFFFu;
// The ASC CDL item: an 8-byte array header, then ten big-endian halves.
constexpr uint64_t kCdlArrayHeader = 8;
constexpr int kCdlValues = 10;

struct Region {
  const uint8_t* data = nullptr;
  uint64_t length = 0;
};

// The value of the item inside a local set (two-byte lengths).
bool findItem(kovamxf_file_t* clip, Region set, kovamxf_ul_id item, Region& value) {
  kovamxf_region_t found{};
  if (kovamxf_find_item(clip, {const_cast<uint8_t*>(set.data), set.length}, item, &found, 2) != 0) return false;
  value = {found.data, found.length};
  return true;
}

void putWord(std::vector<uint8_t>& block, size_t at, uint32_t value) { std::memcpy(block.data() + at, &value, 4); }

const char* colorSpaceName(Region label) {
  const uint8_t* known = kovamxf_ul(KOVAMXF_UL_LOOK_COLOR_SPACE_LABEL)->key;
  if (label.length >= 16 && std::memcmp(label.data, known, 15) == 0 && label.data[15] >= 1 && label.data[15] <= 8)
    return kColorSpaceNames[label.data[15] - 1];
  return kColorSpaceNames[0];
}

// Fills the block from one look-LUT set; false when an item it needs is
// missing or the external set does not hold the whole LUT.
bool fillLookLutBlock(kovamxf_file_t* clip, Region set, std::vector<uint8_t>& block) {
  Region reference, version, required, colorSpace;
  const uint8_t* lutSet = nullptr;
  if (!findItem(clip, set, KOVAMXF_UL_LOOK_LUT_REFERENCE, reference) || reference.length < 16) return false;
  const int32_t length =
      kovamxf_get_extref_metadata_ref(clip, kovamxf_ul(KOVAMXF_UL_LOOK_LUT_DATA_SET)->key, reference.data, &lutSet);
  // The set's value starts with the reference it answers to; the LUT follows.
  if (length < 0 || lutSet == nullptr || uint64_t(length) < 16 + uint64_t{kLutDataSize}) return false;
  std::memcpy(block.data() + kHeadSize, lutSet + 16, kLutDataSize);
  if (!findItem(clip, set, KOVAMXF_UL_LOOK_LUT_VERSION, version) || version.length < 4) return false;
  putWord(block, 8, Kova::loadBig16(version.data));
  putWord(block, 12, Kova::loadBig16(version.data + 2));
  if (!findItem(clip, set, KOVAMXF_UL_LOOK_LUT_REQUIRED, required)) return false;
  if (!findItem(clip, set, KOVAMXF_UL_LOOK_LUT_COLOR_SPACE, colorSpace)) return false;
  const char* name = colorSpaceName(colorSpace);
  std::memcpy(block.data() + 100, name, std::strlen(name));
  putWord(block, 164, kHeadSize);
  putWord(block, 168, kLutDataSize);
  putWord(block, 172, kMxfMetadataNotSet);
  putWord(block, 176, 0);
  putWord(block, 180, kMxfMetadataNotSet);
  putWord(block, 184, 0);
  return true;
}

}  // namespace

std::vector<uint8_t> MxfMetadataLook::lookLutBlockFromMxf(kovamxf_file_t* clip) {
  std::vector<uint8_t> block(kHeadSize + kLutDataSize, 0);
  std::memcpy(block.data(), "KOVLUT3D", 8);
  const uint8_t* user = nullptr;
  const int32_t userLength = kovamxf_get_track_metadata_ref(clip, kUserAcquisitionItem, 0, &user);
  Region rest{user, userLength > 0 ? uint64_t(userLength) : 0};
  Region set;
  while (rest.length > 0 && findItem(clip, rest, KOVAMXF_UL_LOOK_LUT_SET, set)) {
    Region kind;
    if (findItem(clip, set, KOVAMXF_UL_LOOK_LUT_KIND, kind) && kind.length >= 1 && kind.data[0] == 1)
      return fillLookLutBlock(clip, set, block) ? block : std::vector<uint8_t>();
    const uint64_t used = static_cast<uint64_t>(set.data + set.length - rest.data);
    rest = {set.data + set.length, rest.length - used};
  }
  return {};
}

std::array<double, 10> MxfMetadataLook::ascCdlFromMxf(kovamxf_file_t* clip) {
  const uint8_t* camera = nullptr;
  const int32_t cameraLength = kovamxf_get_track_metadata_ref(clip, kCameraUnitItem, 0, &camera);
  if (cameraLength < 0 || camera == nullptr) throw ErrorValue("No rdd18cam track block found");
  Region cdl;
  if (!findItem(clip, {camera, uint64_t(cameraLength)}, KOVAMXF_UL_ASC_CDL, cdl) ||
      cdl.length < kCdlArrayHeader + 2 * kCdlValues)
    throw ErrorValue("No asc cdl values found");
  std::array<double, 10> values;
  for (int i = 0; i < kCdlValues; ++i) {
    Imath::half value;
    value.setBits(Kova::loadBig16(cdl.data + kCdlArrayHeader + 2 * i));
    values[i] = static_cast<double>(static_cast<float>(value));
  }
  return values;
}

void MxfMetadataLook::loadMxfLookIntoCore(kovamxf_file_t* clip) {
  if (!settings.lookOutput) return;
  CameraImageCore::NoCamImageCore core(1, 3);
  const std::vector<uint8_t> block = lookLutBlockFromMxf(clip);
  if (!block.empty()) {
    const int code = core.setMetaDataAtom("com.kova.kovaraw.lut3d", block.data(), static_cast<unsigned>(block.size()));
    if (code != 0) reporter.reportMessage(4, "Setting CIC key com.kova.kovaraw.lut3d " + std::to_string(code) + ".\n");
  }
  const std::array<double, 10> values = ascCdlFromMxf(clip);
  for (int i = 0; i < kCdlValues; ++i) core.setParameter(CdlParameters::kAscOrder[i], values[i]);
}
