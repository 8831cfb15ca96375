#include "extractor/MetaDataExtractor.h"

void MetaDataExtractor::processClips() {
  lensSectionFirst = "Lens Focus Distance";
  lensSectionLast = "Lens Linear Iris";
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
  cameraMxfClips.push_back(path);
  processCameraMxfClips();
}
