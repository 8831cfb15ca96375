/*
 * Processes the scanned QuickTime clips one after another: the frames' metadata becomes a CSV
 * report, and the look and frameline data in the clip's keys become separate files.
 * processQuicktimeClip sets up a reader, extracts the metadata in one call, corrects each frame's
 * groups and then writes the rows. For the look, a NoCamImageCore is loaded from the clip's keys
 * and passed to the look file, CDL and LUT exports. The colour space name picked up while
 * correcting the frames is what the LUT export uses when it has no settings of its own.
 */
#include <exception>
#include <sstream>

#include "clips/qtmeta/QuicktimeUtil.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "extractor/CygdrivePath.h"
#include "extractor/LookFileName.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/OpenedQuicktimeClip.h"
#include "luts/VestaLookFile.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"

namespace {

constexpr const char* kLookNameKey = "com.kova.camera.look.name";
constexpr const char* kAscCdlKey = "com.apple.proapps.color.asc-cdl";
constexpr const char* kVideoParamV2Key = "com.kova.camera.look.video_param_v2";
constexpr const char* kVideoParamTargetKey = "com.kova.camera.look.video_param_with_target_colorspace";
constexpr const char* kVideoParamKeys[] = {"com.kova.camera.look.video_param", kVideoParamTargetKey,
                                           kVideoParamV2Key};
constexpr const char* kLut3dKeys[] = {"com.kova.camera.look.lut3d.master", "com.kova.camera.look.lut3d"};
constexpr const char* kDesignDataKey = "com.kova.camera.look.lut_design_data";
constexpr const char* kLookInformationKey = "com.kova.camera.look.information";
constexpr const char* kFramelineKey = "com.kova.camera.FramelineXml";
// The design-data value starts with a key area the core does not take.
constexpr size_t kDesignDataKeyArea = 64;

// The first match wins. The pointer leads into the vector and holds only until groups are added or
// removed.
MetaDataGroup* findGroup(std::vector<MetaDataGroup>& groups, const char* name) {
  for (MetaDataGroup& group : groups)
    if (group.name == name) return &group;
  return nullptr;
}

// The order of names is the priority: the first one found in the clip is returned, and null if
// there is none.
const char* firstPresent(const QuicktimeUtil::KeyMap& keys, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (keys.count(name)) return name;
  return nullptr;
}

}  // namespace

void MetaDataExtractor::fixUpQuicktimeFrame(std::vector<MetaDataGroup>& groups) {
  const MetaDataGroup* content = findGroup(groups, "Image Content Information");
  if (content) {
    // This is a member, so the last frame with the group decides. A frame whose group lacks the
    // entry clears the name, while a frame without the group leaves it as it was.
    const int at = content->indexOf("Look Target Color Space");
    colorSpaceName = at < 0 ? std::string() : content->entries[static_cast<size_t>(at)].value;
  }
  MetaDataGroup* device = findGroup(groups, "Camera Device Information");
  MetaDataGroup* timecode = findGroup(groups, "Time Code");
  // The timecode change needs both groups; with one missing, neither is altered.
  if (!device || !timecode) return;
  const int generatedAt = timecode->indexOf("Generated TC");
  const std::string generated =
      generatedAt < 0 ? std::string() : timecode->entries[static_cast<size_t>(generatedAt)].value;
  const int masterAt = device->indexOf("Master TC");
  // With a Generated TC of 01:00:00:00, the device's Master TC takes that value and the timecode
  // entry is then renamed to Master TC. Without a Generated TC the device's value becomes empty.
  if (masterAt >= 0) device->entries[static_cast<size_t>(masterAt)].value = generated;
  if (generatedAt >= 0) timecode->entries[static_cast<size_t>(generatedAt)].name = "Master TC";
}

void MetaDataExtractor::processQuicktimeClips() {
  reportMessage(1, "Processing quicktime ...\n");
  for (const std::string& path : quicktimeClips) {
    reportMessage(1, path + "\n");
    // Caught per clip, so that one failing clip does not keep the following ones from being
    // processed.
    try {
      processQuicktimeClip(path);
    } catch (const std::exception& error) {
      reportMessage(4, std::string("ERROR. Failed to process quicktime:") + error.what() + "\n");
    }
  }
}

void MetaDataExtractor::processQuicktimeClip(const std::string& path) {
  resetClipState();
  OpenedQuicktimeClip opened(path, this);
  // Borrowed from opened, which therefore has to stay in scope until the last export below.
  QuicktimeUtil& reader = opened.util();
  // The reader's options have to be in place before extractMetadata runs.
  reader.verbose = hexOutput;
  reader.setMetadataVersion(metadataVersion);
  reader.setUseDynamicMetadata(true);
  reader.setExtendedMetadata(framelineOutput);
  const auto known = clipFrameCounts.find(path);
  // A path the scan has not recorded counts as 0 frames.
  const int frameCount = known == clipFrameCounts.end() ? 0 : known->second;
  clipFrameCount(static_cast<long>(frameCount));
  std::vector<std::vector<MetaDataGroup>> frameGroups;
  std::vector<KovaRawMeta::KovaFileHeaderV3> headers;
  reader.extractMetadata(frameGroups, headers, lookOutput, true);
  // Has to run before the rows are written, because it changes timecode values and names, and
  // before the LUT export, which reads colorSpaceName.
  for (std::vector<MetaDataGroup>& groups : frameGroups) fixUpQuicktimeFrame(groups);
  framesRead();

  std::vector<std::string> columns{"Index"};
  std::vector<std::string> keys{"---"};
  std::stringstream rows;
  uint32_t first = 0;
  int32_t end = 0;
  prepareRange(first, end, frameCount);
  for (size_t i = 0; i < frameGroups.size(); ++i) {
    pickMasterTimecode(frameGroups[i]);
    // Group i belongs to frame first + i: with first at 100, the third row gets index 102.
    writeFrameValueRow(static_cast<uint32_t>(i + first), frameGroups[i], rows, columns, keys);
    progress(static_cast<long>(i));
  }
  const std::string base = clipOutputBase(path);
  framesRead();
  writeCsvReport(base + ".csv", columns, keys, rows);

  writeQuicktimeLookXml(reader);
  // The look needs a recent model and lookOutput; the frameline file below depends on its key
  // alone.
  if (reader.isRecentCameraModel() && lookOutput) exportQuicktimeLook(reader, base);
  writeFramelineXml(reader, base);
  framesRead();
}

// The look file the camera recorded, re-serialised; its name comes from the
// clip's keys, so it is made one file-name component.
void MetaDataExtractor::writeQuicktimeLookXml(const QuicktimeUtil& reader) {
  std::string fileName;
  std::string xml;
  reader.getLookFileNames(fileName, xml);
  if (xml.empty() || !lookOutput) return;
  VestaLookFile look;
  look.parse(xml);
  const std::string name = safeFileNameComponent(fileName);
  // Without an output folder the bare name is used, which places the file in the working
  // directory.
  const std::string file = outputFolder.empty() ? name : normalizeCygdrivePath(outputFolder + "/" + name);
  writeTextOutput(file, look.toXml() + "\n", "xml");
}

// The clip's look keys handed to a colour core, then exported from it. The
// video parameters win over a 3D LUT; the design data go with the LUT only.
void MetaDataExtractor::exportQuicktimeLook(QuicktimeUtil& reader, const std::string& base) {
  // The core borrows the design data from this copy, so it goes first.
  const QuicktimeUtil::KeyMap keys = reader.getKeyMap();
  CameraImageCore::NoCamImageCore core(1, 3);
  const auto name = keys.find(kLookNameKey);
  // Without a name key there is no export at all. An empty name still exports, under a substitute,
  // since the files need a name.
  if (name == keys.end()) return;
  const std::string lookName = name->second.empty() ? "_MISSING_LOOKFILE_NAME_" : name->second;

  // The loop below hands the keys over in list order: CDL, then video parameters or LUT, then look
  // information. The CDL key is listed untested, as the loop skips keys the clip lacks.
  std::vector<const char*> lookKeys{kAscCdlKey};
  const char* videoParameters = firstPresent(keys, {kVideoParamKeys[0], kVideoParamKeys[1], kVideoParamKeys[2]});
  if (videoParameters) {
    lookKeys.push_back(videoParameters);
  } else {
    if (const char* lut = firstPresent(keys, {kLut3dKeys[0], kLut3dKeys[1]})) lookKeys.push_back(lut);
    const auto design = keys.find(kDesignDataKey);
    // The length is tested first because the unsigned subtraction in the other branch would wrap
    // for a shorter value.
    if (design != keys.end() && design->second.size() < kDesignDataKeyArea) {
      reportMessage(4, "KLF2 - Lut design data too short\n");
    } else if (design != keys.end()) {
      core.setLutDesignDataKey(kDesignDataKey, static_cast<unsigned>(std::char_traits<char>::length(kDesignDataKey)));
      core.setLutDesignData(design->second.data(), static_cast<unsigned>(design->second.size() - kDesignDataKeyArea));
    }
  }
  lookKeys.push_back(kLookInformationKey);

  for (const char* key : lookKeys) {
    const auto value = keys.find(key);
    if (value == keys.end()) continue;
    // The v2 value is handed over under the target colour space key; the other keys go in under
    // their own names.
    const char* atomKey = std::string(key) == kVideoParamV2Key ? kVideoParamTargetKey : key;
    const int code = core.setMetaDataAtom(atomKey, value->second.data(), static_cast<unsigned>(value->second.size()));
    // A refused atom is reported and the loop goes on, so the exports below work with what the
    // core has accepted.
    if (code != 0) reportMessage(4, "Could not instrument the camera image core: " + std::to_string(code) + ".");
  }
  if (core.hasUser3DLut()) reportMessage(1, "KLF2 - CIC has User 3D LUT\n");
  exportLookFile(base, lookName, &core);
  exportAscCdl(base, lookName, &core);
  exportLut3d(base, lookName, &core);
}

void MetaDataExtractor::writeFramelineXml(QuicktimeUtil& reader, const std::string& base) {
  // The iterator is compared with the end from a second getKeyMap call, so both calls have to
  // refer to the same map.
  const auto frameline = reader.getKeyMap().find(kFramelineKey);
  if (frameline == reader.getKeyMap().end()) return;
  const std::string file = base + "_Frameline.xml";
  if (!writeTextFile(file, frameline->second + "\n")) {
    reportMessage(4, "Error while writing (Frameline XML): " + file + "\n");
    return;
  }
  reportMessage(1, "Finished Frameline XML: " + file + "\n");
}
