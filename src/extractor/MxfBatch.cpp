#include "extractor/MxfBatch.h"

#include <cstring>
#include <exception>
#include <memory>
#include <sstream>

#include "base/CaughtFailureMessage.h"
#include "base/LookFileName.h"
#include "clips/mxfmeta/KovaMxfUtil.h"
#include "clips/mxfmeta/MxfUtil.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "extractor/CameraMxfFrameLoop.h"
#include "extractor/ClipScan.h"
#include "extractor/CsvReport.h"
#include "extractor/ExtractorSettings.h"
#include "extractor/ExtractorSignals.h"
#include "extractor/LookExports.h"
#include "extractor/OpenedMxfClip.h"
#include "extractor/OutputFiles.h"
#include "extractor/RecordedLook.h"
#include "extractor/XmpSidecars.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"
#include "metadata/OutputSetCatalogue.h"

namespace {

// The picture essence type of ProRes camera clips; every other one is raw.
constexpr int32_t kProResEssence = 4;

// The output sets a camera MXF frame's groups pass, in this order.
constexpr const char* kCameraMxfOutputSets[] = {"Primary", "Custom", "UnwantedForVestaTiko"};

// A header whose look name is empty or unset (its bytes all set) names no look.
std::string headerLookName(const KovaRawMeta::KovaFileHeaderV3& header) {
  const uint8_t* field = header.bytes + KovaRawMeta::HeaderField::kLookName;
  if (field[0] == 0 || field[0] == 0xFF) return kMissingLookName;
  const auto* text = reinterpret_cast<const char*>(field);
  return std::string(text, strnlen(text, KovaRawMeta::HeaderField::kLookNameSize));
}

}  // namespace

void MxfBatch::processMxfClips() {
  parts.owner.reportMessage(1, "Processing Mxf ... \n");
  for (const std::string& path : parts.scan.getMxfClips()) {
    parts.owner.reportMessage(1, path + "\n");
    parts.settings.resetClipState();
    try {
      MxfUtil clip(path, &parts.owner);
      clip.setUseDynamicMetadata(true);
      clip.setExtendedMetadata(parts.settings.framelineOutput);
      const auto known = parts.scan.getClipFrameCounts().find(path);
      parts.signals.clipFrameCount(known == parts.scan.getClipFrameCounts().end() ? 0L
                                                                                  : static_cast<long>(known->second));
      std::vector<std::vector<MetaDataGroup>> frameGroups;
      std::vector<KovaRawMeta::KovaFileHeaderV3> headers;
      clip.readDynamicMetadata(frameGroups, headers, 0, true);
      parts.signals.framesRead();
      std::vector<std::string> columns{"Index"};
      std::vector<std::string> keys{"---"};
      std::stringstream rows;
      for (size_t i = 0; i < frameGroups.size(); ++i) {
        OutputSetCatalogue::pickMasterTimecode(frameGroups[i]);
        CsvReport(parts).writeFrameValueRow(static_cast<uint32_t>(i), frameGroups[i], rows, columns, keys);
        parts.signals.progress(static_cast<long>(i));
      }
      const std::string base = parts.settings.clipOutputBase(path);
      parts.signals.framesRead();
      CsvReport(parts).writeCsvReport(base + ".csv", columns, keys, rows);
      parts.signals.framesRead();
    } catch (const std::exception& error) {
      parts.owner.reportMessage(4, std::string("Failed to process mxf:\n") + error.what() + "\n");
      parts.outputs.recordFailedClip(path);
    }
  }
}

void MxfBatch::processCameraMxfClips() {
  for (const std::string& path : parts.scan.getCameraMxfClips()) {
    try {
      processCameraMxfClip(path);
    } catch (...) {
      parts.owner.reportMessage(4, "Failed to process KOVARAW Mxf:\n" + caughtFailureMessage() + "\n");
      parts.outputs.recordFailedClip(path);
    }
  }
}

void MxfBatch::processCameraMxfClip(const std::string& path) {
  parts.settings.resetClipState();
  const std::string base = parts.settings.clipOutputBase(path);
  OpenedMxfClip opened(path, &parts.owner);
  KovaMxfUtil& clip = opened.util();
  parts.owner.reportMessage(
      1,
      (clip.getPictureEssenceType() == kProResEssence ? "Processing ProRes Mxf: " : "Processing KOVARAW Mxf: ") + path);
  clip.setUseDynamicMetadata(true);
  clip.setExtendedMetadata(parts.settings.framelineOutput);
  std::vector<std::string> columns{"Index"};
  std::vector<std::string> keys{"---"};
  std::stringstream rows;

  const auto known = parts.scan.getClipFrameCounts().find(path);
  parts.signals.clipFrameCount(known == parts.scan.getClipFrameCounts().end() ? 0L : static_cast<long>(known->second));
  CameraMxfFrameLoop frames(parts, clip);
  const int digits = XmpSidecars::countDigits(static_cast<uint64_t>(frames.end()));
  KovaRawMeta::KovaFileHeaderV3 header;
  frames.run([&](uint32_t i) {
    // A frame without a readable header would repeat the last one's values.
    if (clip.readFrameHeader(i, header.bytes) != 0) {
      parts.owner.reportMessage(4, "Could not read the camera header of frame " + std::to_string(i) + "\n");
      return;
    }
    std::vector<MetaDataGroup> groups;
    clip.fillFrameMetadata(header.bytes, groups, i);
    for (const char* outputSet : kCameraMxfOutputSets) {
      parts.outputSets.fillGroups(groups, outputSet, parts.settings.lensSectionFirst, parts.settings.lensSectionLast);
    }
    OutputSetCatalogue::pickMasterTimecode(groups);
    CsvReport(parts).writeFrameValueRow(i, groups, rows, columns, keys);
    if (parts.settings.xmpOutput)
      parts.xmp.writeXmpSidecar(header, static_cast<int>(i), static_cast<int>(frames.first()), frames.end(), base,
                                static_cast<uint64_t>(digits));
  });
  CsvReport(parts).writeCsvReport(base + ".csv", columns, keys, rows);
  if (parts.settings.lookOutput) exportCameraMxfLook(clip, base);
  if (parts.settings.audioExtraction) {
    parts.owner.reportMessage(2, "Extracting Audio ...\n");
    if (clip.extractAudio(base) < 0) parts.outputs.recordFailedOutput(base + ".NN.wav");
  }
}

// Frame 0's look: its block and CDL values into a colour core, then the
// look exports under the header's look name.
void MxfBatch::exportCameraMxfLook(KovaMxfUtil& clip, const std::string& base) {
  CameraImageCore::NoCamImageCore core(1, 3);
  KovaRawMeta::KovaFileHeaderV3 header;
  std::memset(header.bytes, 0xFF, sizeof header.bytes);
  uint8_t* data = nullptr;
  uint64_t dataSize = 0;
  clip.readLookData(0, header.bytes, &data, &dataSize);
  const std::unique_ptr<uint8_t[]> lookData(data);
  if (!RecordedLook(parts).applyRecordedLook(header, lookData.get(), dataSize, core)) return;
  LookExports(parts.owner, parts.settings, parts.outputs).exportAll(base, headerLookName(header), &core);
}
