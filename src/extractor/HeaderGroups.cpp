/*
 * Turns a frame's header, and the look stored in the same stream, into metadata groups.
 * frameHeaderToGroups converts the header to sections, lets insertLookEntries enrich the image
 * content section and then appends a timecode group followed by the sections. The look is
 * optional: if it is unsupported, has no valid place or cannot be read, the header's own entries
 * stand alone. A look that was read also sets the owner's colour space name.
 */
#include "extractor/HeaderGroups.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicVideoParameters.h"
#include "extractor/LookFileSupport.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/HeaderText.h"
#include "metadata/ImageContentInformation.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"

namespace {

// The head has to cover everything taken from it: the target space text ends at 100 + 64 = 164 and
// the video block's size word at 176 + 4 = 180, both within 192.
constexpr size_t kLookHeadSize = 192;
constexpr size_t kLookNameAt = 36;
constexpr size_t kTargetSpaceAt = 100;
constexpr size_t kLookTextSize = 64;
constexpr size_t kVideoBlockOffsetAt = 172;
constexpr size_t kVideoBlockSizeAt = 176;
// Position of the image content section in the converter's result, equal to kImageContent in
// FieldCatalogue.cpp.
constexpr size_t kImageContentGroup = 3;

using VideoRecord = CameraImageCore::VideoParameters;
namespace VideoId = CameraImageCore::ParameterId;

// Display order of the video look parameters with their places in the
// colour core's video record.
constexpr std::pair<const char*, size_t> kVideoEntries[] = {
    {"Video Knee", VideoRecord::valueOffset(VideoId::kKnee)},
    {"Video Black Gamma", VideoRecord::valueOffset(VideoId::kBlackGamma)},
    {"Video Gamma", VideoRecord::valueOffset(VideoId::kVideoGamma)},
    {"Video Saturation", VideoRecord::valueOffset(VideoId::kVideoSaturation)},
    {"Video Saturation Red", VideoRecord::valueOffset(VideoId::kSaturationRed)},
    {"Video Saturation Yellow", VideoRecord::valueOffset(VideoId::kSaturationYellow)},
    {"Video Saturation Green", VideoRecord::valueOffset(VideoId::kSaturationGreen)},
    {"Video Saturation Cyan", VideoRecord::valueOffset(VideoId::kSaturationCyan)},
    {"Video Saturation Blue", VideoRecord::valueOffset(VideoId::kSaturationBlue)},
    {"Video Saturation Magenta", VideoRecord::valueOffset(VideoId::kSaturationMagenta)},
    {"Video Gamma Red", VideoRecord::valueOffset(VideoId::kVideoGammaRed)},
    {"Video Gamma Green", VideoRecord::valueOffset(VideoId::kVideoGammaGreen)},
    {"Video Gamma Blue", VideoRecord::valueOffset(VideoId::kVideoGammaBlue)},
    {"Video Pedestal Red", VideoRecord::valueOffset(VideoId::kVideoPedestalRed)},
    {"Video Pedestal Green", VideoRecord::valueOffset(VideoId::kVideoPedestalGreen)},
    {"Video Pedestal Blue", VideoRecord::valueOffset(VideoId::kVideoPedestalBlue)},
    {"Video Slope Red", VideoRecord::valueOffset(VideoId::kVideoSlopeRed)},
    {"Video Slope Green", VideoRecord::valueOffset(VideoId::kVideoSlopeGreen)},
    {"Video Slope Blue", VideoRecord::valueOffset(VideoId::kVideoSlopeBlue)},
};
static_assert(std::size(kVideoEntries) == VideoRecord::kCount, "an entry for every value of the video record");

// Copying the bytes allows any offset, aligned or not; the word is taken in the machine's own byte
// order.
uint32_t wordAt(const uint8_t* bytes, size_t offset) {
  uint32_t word;
  std::memcpy(&word, bytes + offset, sizeof word);
  return word;
}

// The length stops at the first zero byte or at 64, so a text that fills its whole field needs no
// terminator.
std::string textAt(const uint8_t* bytes, size_t offset) {
  const char* text = reinterpret_cast<const char*>(bytes + offset);
  return std::string(text, strnlen(text, kLookTextSize));
}

MetaDataEntry plainEntry(const std::string& name, const std::string& value) {
  return MetaDataEntry(name, value, "", "", MetaDataEntry::Attributes{});
}

// Reads count bytes at a 64-bit offset from the start of the file.
bool readAt(std::FILE* stream, uint64_t offset, uint8_t* into, size_t count) {
  // off_t is signed, so a larger offset would turn negative in the cast below.
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  if (fseeko(stream, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  // A short read counts as failure, so callers never use a partly filled block.
  return std::fread(into, 1, count, stream) == count;
}

void insertVideoEntries(std::FILE* stream, uint64_t lookOffset, const uint8_t* look, bool hex, MetaDataGroup& group) {
  const uint32_t videoOffset = wordAt(look, kVideoBlockOffsetAt);
  const uint32_t videoSize = wordAt(look, kVideoBlockSizeAt);
  if (!KovaRawMeta::isValidU32(videoOffset) || !KovaRawMeta::isValidU32(videoSize)) return;
  std::array<uint8_t, VideoRecord::kSize> block{};
  // The video offset counts from the start of the look, not of the file: a look at 1000 with a
  // video offset of 192 is read at 1192. The sum is made in 64 bits and cannot wrap at 32.
  if (!readAt(stream, lookOffset + videoOffset, block.data(), block.size())) return;
  uint16_t version;
  std::memcpy(&version, block.data() + 4, sizeof version);
  // The places in kVideoEntries hold for this version only, so another one adds no video entries.
  if (version != VideoRecord::kVersion) return;
  for (const auto& [name, at] : kVideoEntries) {
    float value;
    std::memcpy(&value, block.data() + at, sizeof value);
    MetaDataEntry::Attributes attributes;
    // The attribute carries the same float in hex form and is present only when the owner asks for
    // hex output.
    if (hex) attributes.emplace("Hex", KovaRawMeta::hexTextFloat(value));
    group.insertEntryBefore("Look", MetaDataEntry(name, KovaRawMeta::floatToText(value), "", "", attributes));
  }
}

}  // namespace

void HeaderGroups::frameHeaderToGroups(const KovaRawHeader& holder, std::vector<MetaDataGroup>& groups,
                                       std::FILE* stream) {
  const KovaRawMeta::KovaFileHeaderV3& header = holder.fileHeaderConst();
  std::vector<MetaDataGroup> sections = KovaRawMeta::headerToGroups(header, owner.getHexOutput());
  // A reference into sections, valid because the vector does not change size before its groups are
  // moved out at the end.
  MetaDataGroup& content = sections[kImageContentGroup];
  content.entries.push_back(plainEntry("Image Data CRC", "--"));
  insertLookEntries(header, stream, content);

  MetaDataGroup timecode(KovaRawMeta::kTimeCodeTitle);
  // Taken from the camera device section, and before the loop below moves that section away.
  timecode.entries.push_back(sections[1].getEntry("Master TC"));
  // Groups are appended without clearing, so what the caller already had stays in front.
  groups.push_back(std::move(timecode));
  for (MetaDataGroup& section : sections) groups.push_back(std::move(section));
}

void HeaderGroups::insertLookEntries(const KovaRawMeta::KovaFileHeaderV3& header, std::FILE* stream,
                                     MetaDataGroup& content) {
  const uint32_t lookOffset = header.u32(KovaRawMeta::HeaderField::kLookLutOffset);
  const uint32_t lookSize = header.u32(KovaRawMeta::HeaderField::kLookLutSize);
  if (!hasLookFileSupport(header) || !KovaRawMeta::isValidU32(lookOffset) || !KovaRawMeta::isValidU32(lookSize) ||
      stream == nullptr)
    return;
  std::array<uint8_t, kLookHeadSize> look{};
  if (!readAt(stream, lookOffset, look.data(), look.size())) return;
  const std::string lookName = textAt(look.data(), kLookNameAt);
  content.insertEntryBefore("Look Burned In", plainEntry("Custom LUT File Name", lookName));
  // An empty name means that no custom LUT is in use, shown as "OFF".
  content.insertEntryBefore("Look Burned In", plainEntry("Custom 3D LUT", lookName.empty() ? "OFF" : "ON"));
  insertVideoEntries(stream, lookOffset, look.data(), owner.getHexOutput(), content);
  const std::string target = KovaRawMeta::colorSpaceFromProAppsName(textAt(look.data(), kTargetSpaceAt));
  content.insertEntryBefore("Look Burned In", plainEntry("Look Target Color Space", target));
  // Reached only after the look head was read; on an early return above, the owner keeps the
  // colour space it had.
  owner.setColorSpaceName(target);
}
