#include "extractor/CygdrivePath.h"
#include "extractor/MetaDataExtractor.h"

void MetaDataExtractor::processClips() {
  lensSectionFirst = "Lens Focus Distance";
  lensSectionLast = "Lens Linear Iris";
  failedOutputs.clear();
  processingStarted();
  if (!sequenceLists.empty()) processSequences();
  if (!exrSequenceLists.empty()) processExrSequences();
  if (!quicktimeClips.empty()) processQuicktimeClips();
  if (!mxfClips.empty()) processMxfClips();
  if (!cameraMxfClips.empty()) processCameraMxfClips();
  processingFinished();
}

void MetaDataExtractor::processSingleMxf(const std::string& path) {
  lookOutput = true;
  failedOutputs.clear();
  cameraMxfClips.push_back(path);
  processCameraMxfClips();
}

std::string MetaDataExtractor::clipOutputBase(const std::string& path) const {
  const std::string name = std::filesystem::path(path).filename().string();
  return outputFolder.empty() ? name : normalizeCygdrivePath(outputFolder + "/" + name);
}
