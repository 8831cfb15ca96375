/*
 * Runs the batch over the clip lists a scan left, one kind of clip after the other, and forms the
 * base path for a clip's outputs.
 */
#include "extractor/CygdrivePath.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/MxfBatch.h"
#include "extractor/QuicktimeClipBatch.h"
#include "extractor/SequenceBatch.h"

void MetaDataExtractor::processClips() {
  lensSectionFirst = "Lens Focus Distance";
  lensSectionLast = "Lens Linear Iris";
  outputs.clear();
  processingStarted();
  if (!getSequenceLists().empty()) SequenceBatch(*this).processSequences();
  if (!getExrSequenceLists().empty()) SequenceBatch(*this).processExrSequences();
  if (!getQuicktimeClips().empty()) QuicktimeClipBatch(*this).processQuicktimeClips();
  if (!getMxfClips().empty()) MxfBatch(*this).processMxfClips();
  if (!getCameraMxfClips().empty()) MxfBatch(*this).processCameraMxfClips();
  processingFinished();
}

void MetaDataExtractor::processSingleMxf(const std::string& path) {
  lookOutput = true;
  outputs.clear();
  scan.addCameraMxfClip(path);
  MxfBatch(*this).processCameraMxfClips();
}

// Only the file name is kept, with its extension: "/a/b/c.mov" gives "c.mov" without an output
// folder, and with the folder "/out" it gives "/out/c.mov", which is then normalized.
std::string MetaDataExtractor::clipOutputBase(const std::string& path) const {
  const std::string name = std::filesystem::path(path).filename().string();
  return outputFolder.empty() ? name : normalizeCygdrivePath(outputFolder + "/" + name);
}
