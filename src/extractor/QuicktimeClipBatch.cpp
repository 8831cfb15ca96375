/*
 * Takes the scanned QuickTime clips one at a time and writes a CSV report, the look files and the
 * frame-line XML for each. processQuicktimeClip reads the metadata of all frames first, corrects
 * each frame's time code groups, then builds the CSV rows and writes the exports. The shared parts
 * object supplies the settings, the scan results, the progress signals, the message owner and the
 * output writer. The reader is opened once per clip and serves all the exports, so it has to stay
 * open until the last one.
 */
#include "extractor/QuicktimeClipBatch.h"

#include <sstream>

#include "base/CaughtFailureMessage.h"
#include "base/LookFileName.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "extractor/ClipScan.h"
#include "extractor/CsvReport.h"
#include "extractor/CygdrivePath.h"
#include "extractor/ExtractorSettings.h"
#include "extractor/ExtractorSignals.h"
#include "extractor/LookExports.h"
#include "extractor/OpenedQuicktimeClip.h"
#include "extractor/OutputFiles.h"
#include "luts/VestaLookFile.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"
#include "metadata/OutputSetCatalogue.h"

namespace {

constexpr const char* kLookNameKey = "com.kova.camera.look.name";
constexpr const char* kAscCdlKey = "com.apple.proapps.color.asc-cdl";
constexpr const char* kVideoParamV2Key = "com.kova.camera.look.video_param_v2";
constexpr const char* kVideoParamTargetKey = "com.kova.camera.look.video_param_with_target_colorspace";
// In order of preference: exportQuicktimeLook uses the first of these the clip has and ignores the
// others.
constexpr const char* kVideoParamKeys[] = {"com.kova.camera.look.video_param", kVideoParamTargetKey, kVideoParamV2Key};
constexpr const char* kLut3dKeys[] = {"com.kova.camera.look.lut3d.master", "com.kova.camera.look.lut3d"};
constexpr const char* kDesignDataKey = "com.kova.camera.look.lut_design_data";
constexpr const char* kLookInformationKey = "com.kova.camera.look.information";
constexpr const char* kFramelineKey = "com.kova.camera.FramelineXml";
// The design-data value starts with a key area the core does not take.
constexpr size_t kDesignDataKeyArea = 64;

// The order of names decides, not the order of the map. A key with an empty value counts as
// present; null means none was found.
const char* firstPresent(const QuicktimeUtil::KeyMap& keys, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (keys.count(name)) return name;
  return nullptr;
}

}  // namespace

// Makes the generated time code the master one: its value goes into the device group's "Master
// TC", and its own entry is renamed. This has to happen before pickMasterTimecode and the CSV
// rows, which work on the corrected groups.
void QuicktimeClipBatch::fixUpQuicktimeFrame(std::vector<MetaDataGroup>& groups) {
  const MetaDataGroup* content = findGroup(groups, "Image Content Information");
  if (content) {
    const int at = content->indexOf("Look Target Color Space");
    // Set again for each frame with this group, so the owner ends up with the last such frame's
    // name, or an empty one if that frame lacks the entry.
    parts.owner.setColorSpaceName(at < 0 ? std::string() : content->entries[static_cast<size_t>(at)].value);
  }
  MetaDataGroup* device = findGroup(groups, "Camera Device Information");
  MetaDataGroup* timecode = findGroup(groups, "Time Code");
  // Both groups are needed; with one missing, neither is changed.
  if (!device || !timecode) return;
  const int generatedAt = timecode->indexOf("Generated TC");
  const std::string generated =
      generatedAt < 0 ? std::string() : timecode->entries[static_cast<size_t>(generatedAt)].value;
  const int masterAt = device->indexOf("Master TC");
  // Without a "Generated TC" entry this empties the device's master time code.
  if (masterAt >= 0) device->entries[static_cast<size_t>(masterAt)].value = generated;
  if (generatedAt >= 0) timecode->entries[static_cast<size_t>(generatedAt)].name = "Master TC";
}

void QuicktimeClipBatch::processQuicktimeClips() {
  parts.owner.reportMessage(1, "Processing quicktime ...\n");
  for (const std::string& path : parts.scan.getQuicktimeClips()) {
    parts.owner.reportMessage(1, path + "\n");
    try {
      processQuicktimeClip(path);
    } catch (...) {
      parts.owner.reportMessage(4, "ERROR. Failed to process quicktime:" + caughtFailureMessage() + "\n");
      parts.outputs.recordFailedClip(path);
    }
  }
}

void QuicktimeClipBatch::processQuicktimeClip(const std::string& path) {
  parts.settings.resetClipState();
  OpenedQuicktimeClip opened(path, &parts.owner);
  QuicktimeUtil& reader = opened.util();
  reader.verbose = parts.settings.hexOutput;
  reader.setMetadataVersion(parts.settings.metadataVersion);
  reader.setUseDynamicMetadata(true);
  reader.setExtendedMetadata(parts.settings.framelineOutput);
  const auto known = parts.scan.getClipFrameCounts().find(path);
  // A clip the scan has no count for is handled as having 0 frames here; the rows below follow the
  // frames actually read.
  const int frameCount = known == parts.scan.getClipFrameCounts().end() ? 0 : known->second;
  parts.signals.clipFrameCount(static_cast<long>(frameCount));
  std::vector<std::vector<MetaDataGroup>> frameGroups;
  std::vector<KovaRawMeta::KovaFileHeaderV3> headers;
  reader.extractMetadata(frameGroups, headers, parts.settings.lookOutput, true);
  // Done for all frames before the first CSV row is built.
  for (std::vector<MetaDataGroup>& groups : frameGroups) fixUpQuicktimeFrame(groups);
  parts.signals.framesRead();

  std::vector<std::string> columns{"Index"};
  std::vector<std::string> keys{"---"};
  std::stringstream rows;
  uint32_t first = 0;
  int32_t end = 0;
  parts.owner.prepareRange(first, end, frameCount);
  for (size_t i = 0; i < frameGroups.size(); ++i) {
    OutputSetCatalogue::pickMasterTimecode(frameGroups[i]);
    // The index column is offset by the start of the range: with first at 10, the third frame is
    // row 12. Columns, keys and rows build up over the loop, so the report can be written only
    // after it.
    CsvReport(parts).writeFrameValueRow(static_cast<uint32_t>(i + first), frameGroups[i], rows, columns, keys);
    parts.signals.progress(static_cast<long>(i));
  }
  const std::string base = parts.settings.clipOutputBase(path);
  parts.signals.framesRead();
  CsvReport(parts).writeCsvReport(base + ".csv", columns, keys, rows);

  writeQuicktimeLookXml(reader);
  // The recorded look XML above depends on the look setting alone; this export also needs a recent
  // camera model.
  if (reader.isRecentCameraModel() && parts.settings.lookOutput) exportQuicktimeLook(reader, base);
  writeFramelineXml(reader, base);
  parts.signals.framesRead();
}

// The look file the camera recorded, re-serialised; its name comes from the
// clip's keys, so it is made one file-name component.
void QuicktimeClipBatch::writeQuicktimeLookXml(const QuicktimeUtil& reader) {
  std::string fileName;
  std::string xml;
  reader.getLookFileNames(fileName, xml);
  // The clip may carry no look at all, which is no error.
  if (xml.empty() || !parts.settings.lookOutput) return;
  VestaLookFile look;
  look.parse(xml);
  const std::string name = safeFileNameComponent(fileName);
  // Without an output folder the bare name is used, relative to the working directory.
  const std::string file =
      parts.settings.outputFolder.empty() ? name : normalizeCygdrivePath(parts.settings.outputFolder + "/" + name);
  parts.outputs.writeTextOutput(file, look.toXml() + "\n", "xml");
}

// The clip's look keys handed to a colour core, then exported from it. The
// video parameters win over a 3D LUT; the design data go with the LUT only.
void QuicktimeClipBatch::exportQuicktimeLook(QuicktimeUtil& reader, const std::string& base) {
  // The core borrows the design data from this copy, so it goes first.
  const QuicktimeUtil::KeyMap keys = reader.getKeyMap();
  CameraImageCore::NoCamImageCore core(1, 3);
  const auto name = keys.find(kLookNameKey);
  // A clip without the name key exports nothing, while one with an empty name is exported under
  // the substitute name.
  if (name == keys.end()) return;
  const std::string lookName = name->second.empty() ? kMissingLookName : name->second;

  std::vector<const char*> lookKeys{kAscCdlKey};
  const char* videoParameters = firstPresent(keys, {kVideoParamKeys[0], kVideoParamKeys[1], kVideoParamKeys[2]});
  if (videoParameters) {
    lookKeys.push_back(videoParameters);
  } else {
    if (const char* lut = firstPresent(keys, {kLut3dKeys[0], kLut3dKeys[1]})) lookKeys.push_back(lut);
    const auto design = keys.find(kDesignDataKey);
    // The size passed below is unsigned, so 63 - 64 would wrap to a huge number. A value that is
    // too short is reported and left out, and the LUT still goes to the core; exactly 64 bytes
    // pass with a size of 0.
    if (design != keys.end() && design->second.size() < kDesignDataKeyArea) {
      parts.owner.reportMessage(4, "KLF2 - Lut design data too short\n");
    } else if (design != keys.end()) {
      core.setLutDesignDataKey(kDesignDataKey, static_cast<unsigned>(std::char_traits<char>::length(kDesignDataKey)));
      core.setLutDesignData(design->second.data(), static_cast<unsigned>(design->second.size() - kDesignDataKeyArea));
    }
  }
  lookKeys.push_back(kLookInformationKey);

  for (const char* key : lookKeys) {
    const auto value = keys.find(key);
    // The list may name keys the clip lacks, such as the CDL; they are skipped without a message.
    if (value == keys.end()) continue;
    // The v2 parameters are handed over under the target colour space key. The std::string makes
    // this a comparison of text, not of pointers.
    const char* atomKey = std::string(key) == kVideoParamV2Key ? kVideoParamTargetKey : key;
    const int code = core.setMetaDataAtom(atomKey, value->second.data(), static_cast<unsigned>(value->second.size()));
    // A refused value is reported, but the remaining keys and the export still follow.
    if (code != 0)
      parts.owner.reportMessage(4, "Could not instrument the camera image core: " + std::to_string(code) + ".");
  }
  if (core.hasUser3DLut()) parts.owner.reportMessage(1, "KLF2 - CIC has User 3D LUT\n");
  LookExports(parts.owner, parts.settings, parts.outputs).exportAll(base, lookName, &core);
}

// Depends on the key alone, not on the look or frame-line settings. It calls writeTextFile, not
// writeTextOutput, because its success message goes out at level 1 with its own wording; a failed
// path is still kept for the summary.
void QuicktimeClipBatch::writeFramelineXml(QuicktimeUtil& reader, const std::string& base) {
  const auto frameline = reader.getKeyMap().find(kFramelineKey);
  if (frameline == reader.getKeyMap().end()) return;
  const std::string file = base + "_Frameline.xml";
  if (!parts.outputs.writeTextFile(file, frameline->second + "\n")) {
    parts.owner.reportMessage(4, "Error while writing (Frameline XML): " + file + "\n");
    return;
  }
  parts.owner.reportMessage(1, "Finished Frameline XML: " + file + "\n");
}
