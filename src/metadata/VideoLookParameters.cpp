#include "metadata/VideoLookParameters.h"

#include <cstring>
#include <string>

#include "metadata/DisplayText.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/MetaDataEntry.h"

namespace KovaRawMeta {

namespace {

constexpr int kNameAt = 36;
constexpr int kLookNameSize = 64;
constexpr int kNameHexSize = 32;

constexpr std::pair<const char*, int> kParameters[19] = {
    {"Video Black Gamma", 12},        {"Video Knee", 8},                {"Video Gamma", 16},
    {"Video Saturation", 20},         {"Video Saturation Red", 24},     {"Video Saturation Yellow", 28},
    {"Video Saturation Green", 32},   {"Video Saturation Cyan", 36},    {"Video Saturation Blue", 40},
    {"Video Saturation Magenta", 44}, {"Video Slope Red", 48},          {"Video Slope Green", 52},
    {"Video Slope Blue", 56},         {"Video Gamma Red", 60},          {"Video Gamma Green", 64},
    {"Video Gamma Blue", 68},         {"Video Pedestal Red", 72},       {"Video Pedestal Green", 76},
    {"Video Pedestal Blue", 80}};

}  // namespace

void videoLookParametersToEntries(const uint8_t* block, std::vector<MetaDataEntry>& entries, bool hex) {
  uint32_t size;
  uint16_t version;
  std::memcpy(&size, block, 4);
  std::memcpy(&version, block + 4, 2);
  const bool valid = size == kVideoLookBlockSize && version == 1;
  for (const auto& [name, at] : kParameters) {
    MetaDataEntry::Attributes attributes;
    std::string value = "--";
    if (valid) {
      float parameter;
      std::memcpy(&parameter, block + at, 4);
      value = floatToText(parameter);
      if (hex) attributes.emplace("Hex", hexTextFloat(parameter));
    }
    entries.emplace_back(name, value, "", "", attributes);
  }
}

void lutFileNameToEntries(const uint8_t* lookBlock, std::vector<MetaDataEntry>& entries, bool hex) {
  const uint8_t* name = lookBlock + kNameAt;
  const auto end = static_cast<const uint8_t*>(std::memchr(name, 0, kLookNameSize));
  const size_t length = end == nullptr ? kLookNameSize : static_cast<size_t>(end - name);
  MetaDataEntry::Attributes attributes;
  if (hex) attributes.emplace("Hex", hexBytesText(name, kNameHexSize));
  entries.emplace_back("Lut File Name", displayText(std::string(reinterpret_cast<const char*>(name), length)), "", "",
                       attributes);
}

void emptyStub(const uint8_t*, std::vector<MetaDataEntry>&, bool) {}

}  // namespace KovaRawMeta
