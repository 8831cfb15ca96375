#include <exception>
#include <sstream>

#include "clips/mxfmeta/MxfUtil.h"
#include "extractor/CygdrivePath.h"
#include "extractor/MetaDataExtractor.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/MetaDataGroup.h"

namespace {

std::string clipOutputBase(const std::string& path, const std::string& outputFolder) {
  const std::string name = std::filesystem::path(path).filename().string();
  return outputFolder.empty() ? name : normalizeCygdrivePath(outputFolder + "/" + name);
}

}  // namespace

void MetaDataExtractor::processMxfClips() {
  reportMessage(1, "Processing Mxf ... \n");
  for (const std::string& path : mxfClips) {
    reportMessage(1, path + "\n");
    try {
      MxfUtil clip(path, this);
      clip.setUseDynamicMetadata(true);
      clip.setExtendedMetadata(framelineOutput);
      const auto known = clipFrameCounts.find(path);
      clipFrameCount(known == clipFrameCounts.end() ? 0L : static_cast<long>(known->second));
      std::vector<std::vector<MetaDataGroup>> frameGroups;
      std::vector<KovaRawMeta::KovaFileHeaderV3> headers;
      clip.readDynamicMetadata(frameGroups, headers, 0, true);
      framesRead();
      std::vector<std::string> columns{"Index"};
      std::vector<std::string> keys{"---"};
      std::stringstream rows;
      for (size_t i = 0; i < frameGroups.size(); ++i) {
        pickMasterTimecode(frameGroups[i]);
        writeFrameValueRow(static_cast<uint32_t>(i), frameGroups[i], rows, columns, keys);
        progress(static_cast<long>(i));
      }
      const std::string base = clipOutputBase(path, outputFolder);
      framesRead();
      writeCsvReport(base + ".csv", columns, keys, rows);
      framesRead();
    } catch (const std::exception& error) {
      reportMessage(4, std::string("Failed to process mxf:\n") + error.what() + "\n");
    }
  }
}

void MetaDataExtractor::processClips() {
  lensSectionFirst = "Lens Focus Distance";
  lensSectionLast = "Lens Linear Iris";
  processingStarted();
  if (!sequenceLists.empty()) processSequences();
  if (!exrSequenceLists.empty()) processExrSequences();
  if (!quicktimeClips.empty() || !cameraMxfClips.empty())
    reportMessage(4, "QuickTime and camera MXF clips are not processed by this batch run\n");
  if (!mxfClips.empty()) processMxfClips();
  processingFinished();
}
