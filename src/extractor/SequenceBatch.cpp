#include "extractor/SequenceBatch.h"

#include <boost/thread/thread.hpp>
#include <cstdio>
#include <memory>
#include <sstream>

#include "base/ErrorValue.h"
#include "extractor/CsvReport.h"
#include "extractor/CygdrivePath.h"
#include "extractor/HeaderGroups.h"
#include "extractor/LookCollector.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/OpenExrUtil.h"
#include "extractor/SequenceOutputWriter.h"
#include "extractor/XmpSidecars.h"
#include "fileio/SequenceFileName.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/RawHeaderReaders.h"

namespace {

constexpr const char* kRawExtensions[] = {".kov", ".kovmd", ".kox", ".dpx"};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// Turns look exports and checksum reports off while a sidecar sequence is
// read, and restores them after it.
class SettingsRestorer {
 public:
  explicit SettingsRestorer(MetaDataExtractor& extractor)
      : extractor(extractor), lookWas(extractor.getLookOutput()), crcWas(extractor.getCrcCheck()) {}
  ~SettingsRestorer() {
    extractor.setLookOutput(lookWas);
    extractor.setCrcCheck(crcWas);
  }
  SettingsRestorer(const SettingsRestorer&) = delete;
  SettingsRestorer& operator=(const SettingsRestorer&) = delete;

 private:
  MetaDataExtractor& extractor;
  bool lookWas;
  bool crcWas;
};

}  // namespace

// One sequence's report: its files, the frame range read and what the report
// collects while the frames are read.
struct SequenceBatch::SequenceRun {
  std::string base;
  std::string csvName;
  std::string name;
  int frameCount = 0;
  uint32_t start = 0;
  int32_t stop = 0;
  std::vector<std::string> columns{"Index"};
  std::vector<std::string> keys{"---"};
  std::stringstream rows;
};

std::string SequenceBatch::sequenceOutputBase(const ImageBrowserOutput& sequence, int& nameCounter) const {
  std::string base = sequence.getPrefix();
  if (base.empty()) base = "KovaExtractorOutput_" + std::to_string(nameCounter++);
  if (!extractor.getOutputFolder().empty()) base = normalizeCygdrivePath(extractor.getOutputFolder() + "/" + base);
  if (!base.empty() && base.back() == '.') base.pop_back();
  return base;
}

// The file of frame index. A single-frame sequence's template carries "0-0"
// after the base name, which its one file does not; only that one is dropped.
std::string SequenceBatch::sequenceFramePath(const ImageBrowserOutput& sequence, const std::string& name,
                                             int frameCount, int index) {
  std::string path;
  try {
    path = getSequenceFileName(name, index, true);
  } catch (const ErrorValue&) {
    return std::string();
  }
  if (frameCount == 1) {
    const size_t at = sequence.getDirectory().size() + 1 + sequence.getPrefix().size();
    if (path.compare(at, 3, "0-0") == 0) path.erase(at, 3);
  }
  return path;
}

std::FILE* SequenceBatch::openSequenceFrame(const std::string& path) {
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    extractor.reportMessage(
        4, "\nCannot open file " + path + " (SequenceParser-derived).\nEventually, a sequence naming problem? \n\n");
  return file;
}

void SequenceBatch::readSequenceFrameHeader(const std::string& extension, int index, KovaRawHeader& holder,
                                            std::FILE* file) {
  if (extension != ".dpx") {
    const ErrorValue result = readMetadataFromFile(holder, file);
    if (result.isError) extractor.reportMessage(4, result.message + "\n");
    return;
  }
  bool found = false;
  RawConverterMetaData block{};
  std::string text;
  const ErrorValue result = readMetadataFromDpxFile(holder, found, block, text, file);
  if (result.isError) extractor.reportMessage(4, result.message + "\n");
  if (found)
    extractor.sequenceOutputs().addRenderSettings(index, block, text);
  else
    extractor.reportMessage(3, "Metadata not found in DPX\n");
}

void SequenceBatch::writeSequenceRow(int index, std::vector<MetaDataGroup>& groups, SequenceRun& run) {
  for (const char* set : {"Primary", "Custom"}) {
    extractor.loadEntryFilter(extractor.getCatalogueGroups(set));
    extractor.filterGroups(groups);
  }
  MetaDataExtractor::pickMasterTimecode(groups);
  CsvReport(extractor).writeFrameValueRow(static_cast<uint32_t>(index), groups, run.rows, run.columns, run.keys);
}

SequenceBatch::SequenceRun SequenceBatch::startSequence(const ImageBrowserOutput& sequence, int& nameCounter) {
  SequenceRun run;
  run.base = sequenceOutputBase(sequence, nameCounter);
  run.csvName = run.base + ".csv";
  run.name = sequence.getNameWithRange("#");
  run.frameCount = getSequenceLength(run.name);
  extractor.reportMessage(1, "Extracting: " + run.csvName + " (" + std::to_string(run.frameCount) + " frames)\n");
  extractor.resetClipState();
  extractor.clipFrameCount(run.frameCount);
  extractor.prepareRange(run.start, run.stop, run.frameCount);
  return run;
}

void SequenceBatch::readSequenceFrames(const ImageBrowserOutput& sequence, SequenceRun& run,
                                       const FrameReader& readFrame) {
  for (int index = static_cast<int>(run.start); index < run.stop; ++index) {
    boost::this_thread::interruption_point();
    extractor.progress(index);
    const std::string path = sequenceFramePath(sequence, run.name, run.frameCount, index);
    const OpenFile file(openSequenceFrame(path));
    if (!file) continue;
    std::vector<MetaDataGroup> groups;
    readFrame(index, path, file.get(), groups);
    writeSequenceRow(index, groups, run);
  }
}

void SequenceBatch::finishSequence(SequenceRun& run) {
  extractor.framesRead();
  CsvReport(extractor).writeCsvReport(run.csvName, run.columns, run.keys, run.rows);
}

void SequenceBatch::processRawSequence(const std::string& extension, const ImageBrowserOutput& sequence,
                                       int& nameCounter) {
  SequenceRun run = startSequence(sequence, nameCounter);
  extractor.lookCollector().clearCollectedLooks();
  extractor.sequenceOutputs().clearRenderSettings();
  extractor.resetCrcCounters();
  const std::unique_ptr<SettingsRestorer> sidecar =
      extension == ".kovmd" ? std::make_unique<SettingsRestorer>(extractor) : nullptr;
  if (sidecar) {
    extractor.setLookOutput(false);
    extractor.setCrcCheck(false);
  }
  std::vector<LookFileRecord> looks;
  std::map<int, LookNameRecord> lookNames;
  const uint64_t digits = static_cast<uint64_t>(MetaDataExtractor::countDigits(static_cast<uint64_t>(run.stop)));
  readSequenceFrames(sequence, run,
                     [&](int index, const std::string& path, std::FILE* file, std::vector<MetaDataGroup>& groups) {
                       KovaRawHeader holder;
                       readSequenceFrameHeader(extension, index, holder, file);
                       HeaderGroups(extractor).frameHeaderToGroups(holder, groups, file);
                       if (extractor.getLookOutput()) {
                         extractor.lookCollector().collectLookXml(index, holder, looks);
                         extractor.lookCollector().collectLookName(index, holder, lookNames, path);
                       }
                       if (extractor.getXmpOutput())
                         extractor.xmpSidecars().writeXmpSidecar(
                             holder.fileHeaderConst(), index, static_cast<int>(run.start), run.stop, run.base, digits);
                     });
  if (extractor.getCrcCheck()) extractor.reportCrcCheck(static_cast<uint64_t>(run.frameCount));
  finishSequence(run);
  extractor.sequenceOutputs().writeLookXmlFiles(run.base, looks);
  extractor.sequenceOutputs().exportSequenceLooks(run.base, lookNames);
  if (extension == ".dpx") extractor.sequenceOutputs().writeRenderSettingsFile(run.base);
}

void SequenceBatch::processSequences() {
  for (const char* extension : kRawExtensions) {
    const auto found = extractor.getSequenceLists().find(extension);
    if (found == extractor.getSequenceLists().end()) continue;
    int nameCounter = 0;
    for (const ImageBrowserOutput& sequence : found->second) processRawSequence(extension, sequence, nameCounter);
  }
}

void SequenceBatch::processExrSequences() {
  const auto found = extractor.getExrSequenceLists().find(".exr");
  if (found == extractor.getExrSequenceLists().end()) return;
  int nameCounter = 0;
  for (const ImageBrowserOutput& sequence : found->second) {
    SequenceRun run = startSequence(sequence, nameCounter);
    readSequenceFrames(sequence, run,
                       [&](int, const std::string& path, std::FILE*, std::vector<MetaDataGroup>& groups) {
                         OpenExrUtil(path, &extractor).extractMetaData(groups);
                       });
    finishSequence(run);
  }
}
