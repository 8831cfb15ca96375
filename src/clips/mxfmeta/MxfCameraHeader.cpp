/*
 * Rebuilds the camera header and metadata groups for one frame of an MXF clip from the clip's text
 * keys and the frame's dynamic record. build takes the sections in a fixed order, and addSection
 * fills each one, converts it to entries, refines these and copies the bytes into the header. Part
 * of the filling is shared with QuickTime clips through QtCameraHeader; the fill methods here
 * cover image content, lens and framelines. Order matters: the lens section reads the camera
 * device section out of the header, and the time code comes from the finished camera device group.
 */
#include "clips/mxfmeta/MxfCameraHeader.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/lexical_cast.hpp>
#include <cstring>
#include <sstream>

#include "base/ByteOrder.h"
#include "clips/qtmeta/KeyConversions.h"
#include "clips/qtmeta/QtCameraHeader.h"
#include "clips/qtmeta/QtKeyTables.h"
#include "metadata/CameraDeviceInformation.h"
#include "metadata/CameraInformation.h"
#include "metadata/ClipInformation.h"
#include "metadata/DynamicMetadataRecord.h"
#include "metadata/FramelineInformation.h"
#include "metadata/HeaderSections.h"
#include "metadata/ImageContentInformation.h"
#include "metadata/ImageDataInformation.h"
#include "metadata/LensDataInformation.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"
#include "metadata/RootInformation.h"
#include "metadata/SoundInformation.h"
#include "metadata/VfxInformation.h"

namespace {

using namespace KeyConversions;
using namespace KovaRawMeta;

// Rectangle and size names are joined into keys such as com.kova.camera.FramelineRect1A.Left.
// Their order is also the storage order in the frameline section, so moving a name moves its
// field.
constexpr const char* kRectangles[] = {"1A", "1B", "1C", "2A", "2B", "2C"};
constexpr const char* kRectangleSizes[] = {"Left", "Top", "Width", "Height", "HorLength", "VerLength"};

void storeWord(unsigned char* field, uint32_t value) { Kova::storeLittle32(field, value); }

std::string trimmedUpper(const std::string& text) {
  return boost::algorithm::to_upper_copy(boost::algorithm::trim_copy(text));
}

// One section of the header: filled in a block of 0xFF, turned into its
// group's entries by its converter, refined by the key tables, then
// appended and copied into the header.
template <class Section, class Fill, class Convert, class Refine>
void addSection(const char* title, KovaFileHeaderV3& header, std::vector<MetaDataGroup>& groups, Fill&& fill,
                Convert&& convert, Refine&& refine) {
  Section block;
  // A field the fill step does not touch keeps its 0xFF bytes, which mark it as unset. A fill that
  // does nothing, as for the image data section, therefore still gives a group.
  std::memset(block.bytes, 0xFF, sizeof block.bytes);
  fill(block.bytes);
  MetaDataGroup group(title);
  convert(block, group.entries);
  refine(group);
  groups.push_back(std::move(group));
  // Only now do the bytes enter the header, so a later section can read an earlier one there, but
  // not the reverse.
  std::memcpy(header.bytes + Section::kOffset, block.bytes, sizeof block.bytes);
}

}  // namespace

// Takes the first word of the model in upper case: "Model X Mini" gives "MODEL". A run of spaces
// counts as one separator.
std::string mxfCameraFamily(const std::string& model) {
  const std::string upper = boost::algorithm::to_upper_copy(model);
  std::vector<std::string> parts;
  boost::algorithm::split(parts, upper, boost::algorithm::is_any_of(" "), boost::algorithm::token_compress_on);
  return parts.empty() ? upper : parts.front();
}

MxfCameraHeader::MxfCameraHeader(const QtHeaderSource& source) : source(source) {}

void MxfCameraHeader::build(const DynamicMetadataRecord& record, std::vector<MetaDataGroup>& groups,
                            KovaFileHeaderV3& header) const {
  const QtCameraHeader shared(source);
  QtKeyTables tables(source);
  const auto& keys = source.keyMap;
  const bool hex = source.owner && source.owner->getHexOutput();
  // Covers the ranges no section writes, such as the lens section when dynamic metadata is off.
  std::memset(header.bytes, 0xFF, sizeof header.bytes);

  addSection<ClipInformation>(
      kClipInformationTitle, header, groups,
      [&](unsigned char* block) {
        // The shared filler goes first, so that the name stored below is the one that stays in the
        // 24-byte field.
        shared.fillClipSection(block);
        // MXF clip names are kept whole, a ".mov" in them too.
        withStaticKey(keys, "com.kova.camera.CameraClipName", [&](const std::string& v) { storeText(v, block + 424, 24); });
      },
      [&](const ClipInformation& s, auto& entries) { clipInformationToEntries(s, entries, hex); },
      [&](MetaDataGroup& g) { tables.attachClipKeys(g); });
  addSection<CameraDeviceInformation>(
      kCameraDeviceInformationTitle, header, groups,
      [&](unsigned char* block) {
        shared.fillCameraDeviceSection(block);
        // The frame's values go over the clip's static ones, so the frame wins where both set a
        // field.
        shared.applyFrameToCameraDevice(record, block, false);
      },
      [&](const CameraDeviceInformation& s, auto& entries) { cameraDeviceInformationToEntries(s, entries, hex); },
      [&](MetaDataGroup& g) {
        tables.setCameraDeviceTexts(g);
        // Comes after setCameraDeviceTexts so that this family text is the one kept; without a
        // model key the entry is left alone.
        if (const std::string* model = source.find("com.kova.camera.CameraModel"))
          g.setEntryValue("Camera Family", mxfCameraFamily(*model));
        tables.attachCameraDeviceKeys(g);
      });
  addSection<ImageDataInformation>(
      kImageDataInformationTitle, header, groups, [](unsigned char*) {},
      [&](const ImageDataInformation& s, auto& entries) { imageDataInformationToEntries(s, entries, hex); },
      [](MetaDataGroup&) {});
  addSection<ImageContentInformation>(
      kImageContentInformationTitle, header, groups, [&](unsigned char* block) { fillImageContentSection(block); },
      [&](const ImageContentInformation& s, auto& entries) { imageContentInformationToEntries(s, s, entries, hex); },
      [&](MetaDataGroup& g) { tables.addImageContentKeys(g); });
  if (source.useDynamicMetadata) {
    // Refers to the header itself and is usable as input because the camera device section was
    // copied there above.
    const auto& cameraDevice = sectionOf<CameraDeviceInformation>(header);
    addSection<LensDataInformation>(
        kLensDataInformationTitle, header, groups,
        [&](unsigned char* block) {
          fillLensSection(block);
          shared.applyFrameToLens(record, block);
          // Version 2 has no lag values, whatever the record's last word says.
          if (source.dynamicMetadataVersion == 2) std::memset(block + 108, 0xFF, 4);
        },
        [&](const LensDataInformation& s, auto& entries) { lensDataInformationToEntries(s, entries, cameraDevice, hex); },
        [&](MetaDataGroup& g) { tables.attachLensKeys(g); });
  }
  addSection<VfxInformation>(
      kVfxInformationTitle, header, groups, [&](unsigned char* block) { QtCameraHeader::applyFrameToVfx(record, block); },
      [&](const VfxInformation& s, auto& entries) { vfxInformationToEntries(s, entries, hex); },
      [&](MetaDataGroup& g) { tables.addVfxKeys(g); });
  addSection<SoundInformation>(
      kSoundInformationTitle, header, groups, [&](unsigned char* block) { shared.fillSoundSection(block); },
      [&](const SoundInformation& s, auto& entries) { soundInformationToEntries(s, entries, hex); },
      [&](MetaDataGroup& g) { tables.addSoundKeys(g); });
  addSection<CameraInformation>(
      kCameraInformationTitle, header, groups,
      [&](unsigned char* block) {
        shared.fillCameraSection(block);
        // Pixel masking other than ON or OFF leaves its field unset.
        withStaticKey(keys, "com.kova.camera.UserPixelMasking", [&](const std::string& v) {
          // Case and outer blanks do not count, so " on " passes as ON. The reset has to follow
          // the shared filler, which could otherwise write the field again.
          const std::string masking = trimmedUpper(v);
          if (masking != "ON" && masking != "OFF") storeWord(block + 40, 0xFFFFFFFFu);
        });
      },
      [&](const CameraInformation& s, auto& entries) { cameraInformationToEntries(s, entries, hex); },
      [&](MetaDataGroup& g) { tables.addCameraKeys(g); });
  addSection<FramelineInformation>(
      kFramelineInformationTitle, header, groups, [&](unsigned char* block) { fillFramelineSection(block); },
      [&](const FramelineInformation& s, auto& entries) { framelineInformationToEntries(s, entries, hex); },
      [&](MetaDataGroup& g) { tables.addFrameLineKeys(g); });
  // Converted from the whole header, so it comes after the sections have been copied in; it adds a
  // group but changes no header bytes.
  MetaDataGroup root(kRootInformationTitle);
  rootInformationToEntries(header, root.entries, hex);
  groups.push_back(std::move(root));

  MetaDataGroup timeCode(kTimeCodeTitle);
  MetaDataEntry masterTc("Master TC", "", "", "", {});
  // The last match wins, so the group built in this call is used even when the caller's list
  // already held an earlier one.
  for (const MetaDataGroup& group : groups)
    if (group.name == kCameraDeviceInformationTitle) masterTc = group.getEntry("Master TC");
  timeCode.entries.push_back(masterTc);
  groups.insert(groups.begin(), std::move(timeCode));
}

// Each key fills its own field at a fixed byte offset in the section, independently of the others;
// a key the clip lacks leaves its field at 0xFF.
void MxfCameraHeader::fillImageContentSection(unsigned char* block) const {
  const auto& keys = source.keyMap;
  withStaticKey(keys, "com.kova.camera.WhiteBalanceKelvin", [&](const std::string& v) { storeDecimal(v, block + 8, 4); });
  // A real number, as QuickTime clips hold it: a tint of 1.5 stays 1.5.
  withStaticKey(keys, "com.kova.camera.WhiteBalanceTintCc", [&](const std::string& v) { storeReal(v, block + 12); });
  withStaticKey(keys, "com.kova.camera.ExposureIndexAsa", [&](const std::string& v) { storeDecimal(v, block + 32, 4); });
  withStaticKey(keys, "com.kova.camera.CdlApplicationMode", [&](const std::string& v) {
    // A mode's place in this list is the number stored: KOVA_LOOK_CDL_VIDEO gives 2. The match is
    // exact, case included, and other text leaves the field unset.
    const char* modes[] = {"KOVA_LOOK_NONE", "KOVA_LOOK_VESTA_VIDEO", "KOVA_LOOK_CDL_VIDEO", "KOVA_LOOK_CDL_NACRE"};
    for (uint32_t mode = 0; mode < std::size(modes); ++mode)
      if (v == modes[mode]) storeWord(block + 220, mode);
  });
  withStaticKey(keys, "com.kova.camera.LookFileActive", [&](const std::string& v) { storeText(v, block + 120, 32); });
  withStaticKey(keys, "com.kova.camera.ImageOrientation", [&](const std::string& v) { storeAutoBase(v, block + 116, 4); });
  withStaticKey(keys, "com.kova.camera.PixelAspectRatio", [&](const std::string& v) { storeReal(v, block + 112); });
}

void MxfCameraHeader::fillLensSection(unsigned char* block) const {
  const auto& keys = source.keyMap;
  withStaticKey(keys, "com.kova.camera.LensSerialNumber", [&](const std::string& v) {
    // The stream takes the leading number and ignores what follows: "12345-A" stores 12345. A
    // value beyond the signed 32-bit range fails and stays unset.
    std::istringstream in(v);
    int32_t serial = 0;
    // A serial that is no number stays unset.
    if (in >> serial) storeWord(block + 16, static_cast<uint32_t>(serial));
  });
  withStaticKey(keys, "com.kova.camera.UnitPreference", [&](const std::string& v) {
    const std::string unit = trimmedUpper(v);
    // Metric units store 1 and imperial ones 0; other text leaves the field at 0xFF, so unset can
    // be told from 0.
    if (unit == "METER" || unit == "METRIC") storeWord(block + 4, 1);
    if (unit == "FEET" || unit == "IMPERIAL") storeWord(block + 4, 0);
  });
  withStaticKey(keys, "com.kova.camera.LensType", [&](const std::string& v) { storeText(v, block + 40, 32); });
  // Slot n lands at byte 84 + 2 * n, so slot 3 fills bytes 90 and 91. A key's position in lensKeys
  // therefore decides its field.
  for (size_t slot = 0; slot < source.lensKeys.size(); ++slot)
    withStaticKey(keys, source.lensKeys[slot], [&](const std::string& v) { storeDecimal(v, block + 84 + 2 * slot, 2); });
  withStaticKey(keys, "com.kova.camera.NdFilterType", [&](const std::string& v) { storeAutoBase(v, block + 24, 2); });
  withStaticKey(keys, "com.kova.camera.NdFilterDensity", [&](const std::string& v) { storeAutoBase(v, block + 26, 2); });
}

void MxfCameraHeader::fillFramelineSection(unsigned char* block) const {
  const auto& keys = source.keyMap;
  withStaticKey(keys, "com.kova.camera.FramelineFileName1", [&](const std::string& v) { storeText(v, block + 8, 32); });
  withStaticKey(keys, "com.kova.camera.FramelineFileName2", [&](const std::string& v) { storeText(v, block + 40, 32); });
  // Each rectangle takes 48 bytes: 4 for the type, 32 for the name and six sizes of 2. Rectangle
  // 2A has k = 3 and starts at 72 + 144 = 216.
  for (int k = 0; k < 6; ++k) {
    unsigned char* rectangle = block + 72 + 48 * k;
    const std::string prefix = std::string("com.kova.camera.FramelineRect") + kRectangles[k] + ".";
    withStaticKey(keys, prefix + "Type", [&](const std::string& v) { storeDecimal(v, rectangle, 4); });
    withStaticKey(keys, prefix + "Name", [&](const std::string& v) { storeText(v, rectangle + 4, 32); });
    // The six sizes of a rectangle stand together: the first one that is no
    // 16-bit number ends the rectangle.
    for (int i = 0; i < 6; ++i) {
      const std::string* text = source.find(prefix + kRectangleSizes[i]);
      // A missing size leaves only its own field unset and the loop goes on, unlike for a bad
      // number.
      if (!text) continue;
      uint16_t value;
      // The whole text has to convert: "1920 px" and "70000" are refused. Sizes stored before the
      // bad one stay, and the next rectangle is still read.
      if (!boost::conversion::try_lexical_convert(*text, value)) {
        if (source.owner) source.owner->reportMessage(4, "Could not extract frameline data: " + prefix + "Name\n");
        break;
      }
      // Low byte first: 1920 is 0x0780 and is stored as 0x80, then 0x07.
      rectangle[36 + 2 * i] = static_cast<unsigned char>(value);
      rectangle[37 + 2 * i] = static_cast<unsigned char>(value >> 8);
    }
  }
}
