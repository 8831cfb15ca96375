/*
 * Turns one frame of an MXF clip into an in-memory raw camera file, and a frame's camera header
 * into metadata groups. readLookData lays out header, picture and look block back to back and
 * records their places in the header before copying it. fillFrameMetadata runs the 4096-byte
 * header through one converter per section, and calls addLookEntries to place the clip-wide look
 * items, fetched from the library, among the image content entries. The header passed to
 * fillFrameMetadata must already be filled, for instance by readFrameHeader.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "clips/containers/ClipLookBlock.h"
#include "clips/mxfmeta/KovaMxfUtil.h"
#include "metadata/CameraDeviceInformation.h"
#include "metadata/CameraInformation.h"
#include "metadata/ClipInformation.h"
#include "metadata/FramelineInformation.h"
#include "metadata/HeaderFormatters.h"
#include "metadata/HeaderSections.h"
#include "metadata/ImageContentInformation.h"
#include "metadata/ImageDataInformation.h"
#include "metadata/LensDataInformation.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"
#include "metadata/NoiseReductionInformation.h"
#include "metadata/RootInformation.h"
#include "metadata/SoundInformation.h"
#include "metadata/VfxInformation.h"

namespace {

using namespace KovaRawMeta;

// Limit for the look block. The frame size check sets this much aside as well, so that header,
// picture and look together fit in 32 bits.
constexpr size_t kLookWorkArea = KovaFileIO::kImportLookBlockLimit;
constexpr uint32_t kRawHeaderSize = 4096;
constexpr uint32_t kLookLutModeBlock = 2;
// "Image Data Offset" and "Image Data Size" of the raw header.
constexpr int kImageDataOffsetField = 68, kImageDataSizeField = 72;

// Fields of the look-file information item and of a LUT item.
constexpr size_t kLookNameLengthAt = 8, kLookNameAt = 10, kLookNameField = 64;
constexpr size_t kLutNameLengthAt = 26, kLutNameAt = 28;

// Copies in the machine's own byte order and does not need the offset to be aligned.
void putWord(uint8_t* header, int offset, uint32_t value) { std::memcpy(header + offset, &value, 4); }

uint16_t hostWord16(const uint8_t* at) {
  uint16_t value;
  std::memcpy(&value, at, 2);
  return value;
}

// The text of a name field cut at its stated length and at a NUL.
std::string statedText(const uint8_t* at, size_t length) {
  // A stated length of 10 with a NUL at position 4 gives 4 characters; without a NUL all 10 are
  // taken.
  const auto* text = reinterpret_cast<const char*>(at);
  return std::string(text, std::find(text, text + length, '\0'));
}

MetaDataEntry plainEntry(const std::string& name, const std::string& value) {
  return MetaDataEntry(name, value, "", "", {});
}

// The 19 video parameters in the order the panel lists them, by their
// place in the clip's video parameter item.
constexpr std::pair<const char*, int> kVideoEntries[] = {
    {"Video Knee", 0},           {"Video Black Gamma", 1},        {"Video Gamma", 2},
    {"Video Saturation", 3},     {"Video Saturation Red", 4},     {"Video Saturation Yellow", 5},
    {"Video Saturation Green", 6}, {"Video Saturation Cyan", 7},  {"Video Saturation Blue", 8},
    {"Video Saturation Magenta", 9}, {"Video Gamma Red", 13},     {"Video Gamma Green", 14},
    {"Video Gamma Blue", 15},    {"Video Pedestal Red", 16},      {"Video Pedestal Green", 17},
    {"Video Pedestal Blue", 18}, {"Video Slope Red", 10},         {"Video Slope Green", 11},
    {"Video Slope Blue", 12}};

template <class Section>
const Section& section(const uint8_t* header) {
  // Overlays the header bytes without a copy, so the result lives only as long as the header,
  // which must reach to the end of the section.
  return *reinterpret_cast<const Section*>(header + Section::kOffset);
}

}  // namespace

// The span is checked before the buffer is allocated, and *buffer is set only once the frame is
// complete. The caller's header is changed in place, and the copy in the buffer carries the same
// values.
int32_t KovaMxfUtil::readLookData(uint64_t frame, uint8_t* header, uint8_t** buffer, uint64_t* size) {
  if (!header || !buffer || !size) return KOVAMXF_ERR_PARAM;
  *buffer = nullptr;
  *size = 0;
  uint64_t offset = 0, frameSize = 0;
  int32_t code = kovamxf_get_video_frame_span(handle, frame, &offset, &frameSize);
  if (code != 0) {
    report(4, "Failed to retrieve span of frame " + std::to_string(frame));
    return code;
  }
  code = kovamxf_get_frame_kova_metadata(handle, frame, header);
  if (code != 0) {
    report(4, "Failed to retrieve header of frame " + std::to_string(frame));
    return code;
  }
  // A span past the end of the file (a cut clip) has no picture to give;
  // nor has a frame too large for a raw camera file's 32-bit sizes.
  struct stat file {};
  // Testing offset first keeps st_size - offset from wrapping below zero.
  if (::fstat(fd, &file) != 0 || offset > uint64_t(file.st_size) || frameSize > uint64_t(file.st_size) - offset ||
      frameSize > UINT32_MAX - kRawHeaderSize - kLookWorkArea) {
    report(4, "Failed to read picture data of frame " + std::to_string(frame));
    return KOVAMXF_ERR_READ;
  }
  putWord(header, kImageDataOffsetField, kRawHeaderSize);
  putWord(header, kImageDataSizeField, uint32_t(frameSize));
  putWord(header, HeaderField::kLookLutMode, kLookLutModeBlock);
  // All ones stands for no look block; a real offset replaces it only when there is a block to
  // append.
  putWord(header, HeaderField::kLookLutOffset, 0xFFFFFFFFu);

  KovaFileIO::ImportLookBlock look = KovaFileIO::buildImportLookBlock(handle);
  bool tooBig = false;
  if (look.block.size() > kLookWorkArea) {
    report(4, "Error reading Look LUT: LUT is too big!");
    // With the block cleared, offset, size and total come out as for a clip without a look, so the
    // picture is still handed back.
    look.block.clear();
    tooBig = true;
  }
  // The block follows the picture: with 1000000 picture bytes it starts at 4096 + 1000000 =
  // 1004096.
  if (!look.block.empty()) putWord(header, HeaderField::kLookLutOffset, uint32_t(kRawHeaderSize + frameSize));
  putWord(header, HeaderField::kLookLutSize, uint32_t(look.block.size()));

  const uint64_t total = kRawHeaderSize + frameSize + look.block.size();
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[total]);
  if (!data) return KOVAMXF_ERR_ALLOC;
  std::memcpy(data.get(), header, kRawHeaderSize);
  // Anything short of the full picture fails here, unlike in readFrameData, which returns what it
  // got.
  if (::pread(fd, data.get() + kRawHeaderSize, frameSize, off_t(offset)) != ssize_t(frameSize)) {
    report(4, "Failed to read picture data of frame " + std::to_string(frame));
    return KOVAMXF_ERR_READ;
  }
  if (!look.block.empty()) std::memcpy(data.get() + kRawHeaderSize + frameSize, look.block.data(), look.block.size());
  *buffer = data.release();
  *size = total;
  // The buffer is already handed over, so a nonzero code from here on comes with a frame the
  // caller still has to delete. A LUT failure is returned ahead of an oversized block, and that
  // ahead of a video parameter failure.
  if (look.lutCode != 0) return look.lutCode;
  // The look is missing from the frame: no success.
  if (tooBig) return KOVAMXF_ERR_NO_SPACE;
  return look.videoCode;
}

void KovaMxfUtil::fillFrameMetadata(const uint8_t* header, std::vector<MetaDataGroup>& groups, uint64_t) {
  const bool hex = extractor && extractor->getHexOutput();
  const auto append = [&](const char* title, const auto& convert) {
    MetaDataGroup group(title);
    convert(group.entries);
    groups.push_back(std::move(group));
  };
  append(kClipInformationTitle, [&](auto& e) { clipInformationToEntries(section<ClipInformation>(header), e, hex); });
  append(kCameraDeviceInformationTitle,
         [&](auto& e) { cameraDeviceInformationToEntries(section<CameraDeviceInformation>(header), e, hex); });
  append(kImageDataInformationTitle,
         [&](auto& e) { imageDataInformationToEntries(section<ImageDataInformation>(header), e, hex); });

  MetaDataGroup imageContent(kImageContentInformationTitle);
  const auto& content = section<ImageContentInformation>(header);
  imageContentInformationToEntries(content, content, imageContent.entries, hex);
  imageContent.entries.push_back(plainEntry("Image Data CRC", "--"));
  // Runs after the converter has filled the group, because the look entries are placed in front of
  // its "Look Burned In" and "Look" entries.
  addLookEntries(imageContent);
  groups.push_back(std::move(imageContent));

  append(kLensDataInformationTitle, [&](auto& e) {
    lensDataInformationToEntries(section<LensDataInformation>(header), e, section<CameraDeviceInformation>(header),
                                 hex);
  });
  append(kVfxInformationTitle, [&](auto& e) { vfxInformationToEntries(section<VfxInformation>(header), e, hex); });
  append(kSoundInformationTitle, [&](auto& e) { soundInformationToEntries(section<SoundInformation>(header), e, hex); });
  append(kCameraInformationTitle,
         [&](auto& e) { cameraInformationToEntries(section<CameraInformation>(header), e, hex); });
  append(kFramelineInformationTitle,
         [&](auto& e) { framelineInformationToEntries(section<FramelineInformation>(header), e, hex); });
  append(kNoiseReductionInformationTitle,
         [&](auto& e) { noiseReductionInformationToEntries(section<NoiseReductionInformation>(header), e, hex); });
  append(kRootInformationTitle, [&](auto& e) {
    rootInformationToEntries(*reinterpret_cast<const KovaFileHeaderV3*>(header), e, hex);
  });

  // Built last, since Master TC is taken from the finished camera device group, and then put in
  // front. Each camera device group in the list adds an entry, so one already there on entry would
  // add a second.
  MetaDataGroup timeCode(kTimeCodeTitle);
  for (const MetaDataGroup& group : groups)
    if (group.name == kCameraDeviceInformationTitle) timeCode.entries.push_back(group.getEntry("Master TC"));
  groups.insert(groups.begin(), std::move(timeCode));
}

// The clip's look items in the image content group: the look file, the
// video parameters and the look's target colour space.
void KovaMxfUtil::addLookEntries(MetaDataGroup& imageContent) {
  const bool hex = extractor && extractor->getHexOutput();
  const uint8_t* look = nullptr;
  // There are three outcomes: no look item leaves "--" in both, an item with an empty name gives
  // "OFF", and a named one gives "ON".
  std::string lookName = "--", customLut = "--";
  if (kovamxf_get_clip_look_information(handle, &look) == 0 && look) {
    lookName = statedText(look + kLookNameAt, std::min<size_t>(hostWord16(look + kLookNameLengthAt), kLookNameField));
    customLut = lookName.empty() ? "OFF" : "ON";
  }
  imageContent.insertEntryBefore("Look Burned In", plainEntry("Custom LUT File Name", lookName));
  imageContent.insertEntryBefore("Look Burned In", plainEntry("Custom 3D LUT", customLut));

  const uint32_t* values = nullptr;
  if (kovamxf_get_clip_video_params(handle, &values) == 0 && values) {
    // Listing order and index differ: "Video Gamma Red" is listed eleventh but read from
    // values[13].
    for (const auto& [name, index] : kVideoEntries) {
      float value;
      // The parameters come as 32-bit words that hold the bits of a float, so they are copied, not
      // converted.
      std::memcpy(&value, values + index, 4);
      MetaDataEntry entry = plainEntry(name, floatToTextWithPrecision(value, 6, 4));
      if (hex) entry.attributes["Hex"] = hexTextFloat(value);
      imageContent.insertEntryBefore("Look", entry);
    }
  }

  int32_t code = KOVAMXF_ERR_NOT_AVAILABLE;
  const uint8_t* lut = nullptr;
  // Tries items 3, 1 and 0 in turn and stops at the first that is not merely unavailable, so
  // another error ends the search too. Such an error adds no entry; "--" is written only when all
  // three are unavailable.
  for (int32_t item : {3, 1, 0}) {
    code = kovamxf_get_clip_lut(handle, item, &lut, nullptr);
    if (code != KOVAMXF_ERR_NOT_AVAILABLE) break;
  }
  if (code == 0 && lut) {
    const std::string colourSpace = colorSpaceFromProAppsName(statedText(lut + kLutNameAt, hostWord16(lut + kLutNameLengthAt)));
    imageContent.insertEntryBefore("Look Burned In", plainEntry("Look Target Color Space", colourSpace));
    if (extractor) extractor->setColorSpaceName(colourSpace);
  } else if (code == KOVAMXF_ERR_NOT_AVAILABLE) {
    imageContent.insertEntryBefore("Look Burned In", plainEntry("Look Target Color Space", "--"));
  }
}
