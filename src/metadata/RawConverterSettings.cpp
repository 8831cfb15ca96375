/*
 * Holds the settings a frame was developed with and writes them out in three forms: fields of the
 * raw file header, a readable text and a zero-separated text. The setters only store values;
 * conversion and the choice of which fields to write happen in applyToFileHeader. The colour
 * processing version steers that choice, with 5.0 as the border for the noise reduction and active
 * image fields.
 */
#include "metadata/RawConverterSettings.h"

#include <cstring>
#include <sstream>

#include "base/FloatToInt.h"
#include "metadata/KovaFileHeaderV3.h"

namespace KovaRawMeta {

namespace {

// A double as the uint32 of its truncation (the low 32 bits of the 64-bit integer).
uint32_t truncatedWord(double value) { return static_cast<uint32_t>(Kova::truncateToInt64(value)); }

// The three floats lie four bytes apart: offset 292 fills 292, 296 and 300.
void setTriple(KovaFileHeaderV3& header, int offset, const std::array<double, 3>& values) {
  for (int i = 0; i < 3; ++i) header.setF32(offset + 4 * i, static_cast<float>(values[i]));
}

// A flip other than 4, 8 or 12 keeps the header's orientation.
uint32_t flippedOrientation(uint16_t readerFlip, uint32_t current) {
  switch (readerFlip) {
    case 4: return 1;
    case 8: return current == 9 ? 3 : 2;
    case 12: return 3;
    default: return current;
  }
}

struct ActiveImage {
  uint32_t left, top, width, height;
};

// Indexed by activeImageMode. Each area is centred across the 3424 source columns, for example 272
// + 2880 + 272.
constexpr ActiveImage kActiveImages[] = {{0, 0, 3424, 2202}, {272, 21, 2880, 2160}, {432, 28, 2560, 2145},
                                         {752, 21, 1920, 2160}};
constexpr uint32_t kActiveImageSourceWidth = 3424;

}  // namespace

RawConverterSettings::RawConverterSettings() = default;

RawConverterSettings::~RawConverterSettings() = default;

void RawConverterSettings::setLookName(const char* name) {
  // Zeroing first keeps the tail of a longer old name from showing behind a shorter new one.
  lookName.fill(0);
  if (name != nullptr) std::memcpy(lookName.data(), name, strnlen(name, kLookNameSize));
}

void RawConverterSettings::setLookParameterValues(const uint16_t* values, uint32_t count) {
  parameterValues.clear();
  if (values != nullptr) parameterValues.assign(values, values + count);
}

void RawConverterSettings::setLut3dValues(const uint16_t* values, uint32_t count) {
  lut3d.clear();
  if (values != nullptr) lut3d.assign(values, values + count);
}

void RawConverterSettings::setVideoParameters(const uint8_t* block) {
  // The block must be non-null and hold 84 bytes; no length is passed to check it against.
  std::memcpy(videoParameterBlock.data(), block, kVideoParametersSize);
}

void RawConverterSettings::setLookParameters(const uint8_t* block) {
  std::memcpy(lookParameterBlock.data(), block, kLookParametersSize);
}

void RawConverterSettings::getLookParameters(uint8_t* block) const {
  std::memcpy(block, lookParameterBlock.data(), kLookParametersSize);
}

void RawConverterSettings::applyToFileHeader(KovaFileHeaderV3& header, bool keepImageOrientation) const {
  const bool version5 = colorProcessingVersion >= 5.0;
  // The fraction is dropped, so version 4.7 is stored as 4, while the tests in this method use the
  // full double.
  header.setU32(88, truncatedWord(colorProcessingVersion));
  header.setU32(188, headerTargetColorSpace(targetColorSpace));
  header.setU32(116, static_cast<uint32_t>(exposureIndex));
  header.setU32(92, truncatedWord(whiteBalance));
  header.setF32(96, static_cast<float>(whiteBalanceCc));
  header.setU32(192, static_cast<uint32_t>(sharpness));
  header.setF32(196, static_cast<float>(lensSqueeze));
  // The whole field is cleared so that nothing of the header's former look name remains; a name of
  // 32 bytes fills it without a terminator.
  std::memset(header.bytes + 204, 0, kLookNameSize);
  std::memcpy(header.bytes + 204, lookName.data(), strnlen(lookName.data(), kLookNameSize));
  if (lookApplied || version5) {
    // Mode 1 needs version 4.0 exactly; a monochrome LUT at 5.0 still gives 2, and at 3.0 gives 0.
    const uint32_t mode = monochromeLookLut && colorProcessingVersion == 4.0 ? 1 : version5 ? 2 : 0;
    header.setU32(236, mode);
    setTriple(header, 292, printerLights);
    setTriple(header, 256, cdlSlope);
    setTriple(header, 268, cdlOffset);
    setTriple(header, 280, cdlPower);
    header.setF32(252, static_cast<float>(cdlSaturation));
  }
  header.setU32(304, static_cast<uint32_t>(cdlMode));
  header.setU32(248, static_cast<uint32_t>(lookLutChecksum));
  header.setU16(904, ndFilterType);
  if (ndFilterType == 1) header.setU16(906, 1300);
  // The result can depend on the orientation already stored: with flip 8, a 9 becomes 3, and
  // applying again turns that 3 into 2. Apply once per header.
  if (!keepImageOrientation) header.setU32(200, flippedOrientation(readerFlip, header.u32(200)));
  // One zero factor, as in the default, is enough to keep the header's own three.
  if (wbFactors[0] != 0 && wbFactors[1] != 0 && wbFactors[2] != 0) setTriple(header, 100, wbFactors);
  if (cameraTypeId != 0) header.setU32(356, static_cast<uint32_t>(cameraTypeId));
  if (!version5) return;
  // The applied word is 1 for any non-zero mode, which the noise reduction rows show as NORMAL;
  // the mode itself goes to 2520.
  header.setU32(2528, noiseReductionMode != 0 ? 1 : 0);
  header.setU32(2520, static_cast<uint32_t>(noiseReductionMode));
  header.setU32(2516, 1);
  header.setU32(2512, 52);
  header.setF32(2524, static_cast<float>(noiseReductionStrength));
  // The areas fit just this source width, and the range test guards the table index.
  if (header.u32(20) == kActiveImageSourceWidth && activeImageMode >= 0 && activeImageMode < 4) {
    const ActiveImage& area = kActiveImages[activeImageMode];
    header.setU32(36, area.left);
    header.setU32(40, area.top);
    header.setU32(44, area.width);
    header.setU32(48, area.height);
  }
}

std::string RawConverterSettings::settingsText() const {
  std::ostringstream text;
  for (const MetaDataEntry& entry : settings) text << entry;
  return text.str();
}

// Settings A=1 and B=2 give nine bytes, three zeros among them, so use the string's size rather
// than its c_str length.
std::string RawConverterSettings::rendererText() const {
  std::string text;
  for (const MetaDataEntry& entry : settings) {
    text += entry.name + "=" + entry.value;
    text += '\0';
  }
  text += '\0';
  return text;
}

// Several codes share a word: 0 and 7 give 0, and 3, 8 and 9 give 3. Codes not listed, negative
// ones included, give 2.
uint32_t headerTargetColorSpace(int32_t code) {
  switch (code) {
    case 0:
    case 7: return 0;
    case 1: return 5;
    case 2: return 1;
    case 3:
    case 8:
    case 9: return 3;
    case 4: return 4;
    default: return 2;
  }
}

}  // namespace KovaRawMeta
