/*
 * Produces display rows for a clip's video look values and its LUT file name. The look values come
 * from a table that pairs each row name with an offset taken from the colour core's record layout,
 * so the row order does not depend on the order in the record. The functions append to the
 * caller's list and keep no state.
 */
#include "metadata/VideoLookParameters.h"

#include <cstring>
#include <iterator>
#include <string>

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicVideoParameters.h"
#include "metadata/DisplayText.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/MetaDataEntry.h"

namespace KovaRawMeta {

namespace {

constexpr int kNameAt = 36;
constexpr int kLookNameSize = 64;
// The hex attribute covers the first 32 bytes of the 64-byte name field, so a longer name is only
// partly shown in hex.
constexpr int kNameHexSize = 32;

using VideoRecord = CameraImageCore::VideoParameters;
namespace VideoId = CameraImageCore::ParameterId;

// The header states the size as a plain number; this stops the build if the colour core's record
// changes size.
static_assert(kVideoLookBlockSize == VideoRecord::kSize, "the block is the colour core's video record");

// The rows in display order, each with its value's place in the record.
constexpr std::pair<const char*, size_t> kParameters[] = {
    {"Video Black Gamma", VideoRecord::valueOffset(VideoId::kBlackGamma)},
    {"Video Knee", VideoRecord::valueOffset(VideoId::kKnee)},
    {"Video Gamma", VideoRecord::valueOffset(VideoId::kVideoGamma)},
    {"Video Saturation", VideoRecord::valueOffset(VideoId::kVideoSaturation)},
    {"Video Saturation Red", VideoRecord::valueOffset(VideoId::kSaturationRed)},
    {"Video Saturation Yellow", VideoRecord::valueOffset(VideoId::kSaturationYellow)},
    {"Video Saturation Green", VideoRecord::valueOffset(VideoId::kSaturationGreen)},
    {"Video Saturation Cyan", VideoRecord::valueOffset(VideoId::kSaturationCyan)},
    {"Video Saturation Blue", VideoRecord::valueOffset(VideoId::kSaturationBlue)},
    {"Video Saturation Magenta", VideoRecord::valueOffset(VideoId::kSaturationMagenta)},
    {"Video Slope Red", VideoRecord::valueOffset(VideoId::kVideoSlopeRed)},
    {"Video Slope Green", VideoRecord::valueOffset(VideoId::kVideoSlopeGreen)},
    {"Video Slope Blue", VideoRecord::valueOffset(VideoId::kVideoSlopeBlue)},
    {"Video Gamma Red", VideoRecord::valueOffset(VideoId::kVideoGammaRed)},
    {"Video Gamma Green", VideoRecord::valueOffset(VideoId::kVideoGammaGreen)},
    {"Video Gamma Blue", VideoRecord::valueOffset(VideoId::kVideoGammaBlue)},
    {"Video Pedestal Red", VideoRecord::valueOffset(VideoId::kVideoPedestalRed)},
    {"Video Pedestal Green", VideoRecord::valueOffset(VideoId::kVideoPedestalGreen)},
    {"Video Pedestal Blue", VideoRecord::valueOffset(VideoId::kVideoPedestalBlue)}};
// A value added to the record without a row here fails the build. Only the number is compared, so
// a repeated or misplaced row would still compile.
static_assert(std::size(kParameters) == VideoRecord::kCount, "a row for every value of the record");

}  // namespace

void videoLookParametersToEntries(const uint8_t* block, std::vector<MetaDataEntry>& entries, bool hex) {
  uint32_t size;
  uint16_t version;
  // Copying avoids any alignment demand on block. The first 6 bytes must be readable whatever the
  // block holds; the floats are read only after size and version match.
  std::memcpy(&size, block, 4);
  std::memcpy(&version, block + 4, 2);
  const bool valid = size == VideoRecord::kSize && version == VideoRecord::kVersion;
  for (const auto& [name, at] : kParameters) {
    MetaDataEntry::Attributes attributes;
    // A mismatched block still gets its rows, with "--" and no hex attribute, so the number and
    // order of rows stay the same.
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
  // A name that fills all 64 bytes has no terminator, so the search is bounded and the full field
  // length is used instead.
  const size_t length = end == nullptr ? kLookNameSize : static_cast<size_t>(end - name);
  MetaDataEntry::Attributes attributes;
  if (hex) attributes.emplace("Hex", hexBytesText(name, kNameHexSize));
  entries.emplace_back("Lut File Name", displayText(std::string(reinterpret_cast<const char*>(name), length)), "", "",
                       attributes);
}

// Takes the same parameters as the two functions above and leaves entries unchanged.
void emptyStub(const uint8_t*, std::vector<MetaDataEntry>&, bool) {}

}  // namespace KovaRawMeta
