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

// What one sequence's report collects while its frames are read.
struct ReportBuffers {
  std::vector<std::string> columns{"Index"};
  std::vector<std::string> keys{"---"};
  std::stringstream rows;
};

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

void SequenceBatch::writeSequenceRow(int index, std::vector<MetaDataGroup>& groups, std::stringstream& rows,
                                     std::vector<std::string>& columns, std::vector<std::string>& keys) {
  for (const char* set : {"Primary", "Custom"}) {
    extractor.loadEntryFilter(extractor.getCatalogueGroups(set));
    extractor.filterGroups(groups);
  }
  MetaDataExtractor::pickMasterTimecode(groups);
  CsvReport(extractor).writeFrameValueRow(static_cast<uint32_t>(index), groups, rows, columns, keys);
}

void SequenceBatch::processRawSequence(const std::string& extension, const ImageBrowserOutput& sequence,
                                       int& nameCounter) {
  const std::string base = sequenceOutputBase(sequence, nameCounter);
  const std::string csvName = base + ".csv";
  const std::string name = sequence.getNameWithRange("#");
  const int frameCount = getSequenceLength(name);
  extractor.reportMessage(1, "Extracting: " + csvName + " (" + std::to_string(frameCount) + " frames)\n");
  ReportBuffers report;
  extractor.resetClipState();
  extractor.lookCollector().clearCollectedLooks();
  extractor.sequenceOutputs().clearRenderSettings();
  std::vector<LookFileRecord> looks;
  std::map<int, LookNameRecord> lookNames;
  extractor.clipFrameCount(frameCount);
  extractor.resetCrcCounters();
  const std::unique_ptr<SettingsRestorer> sidecar =
      extension == ".kovmd" ? std::make_unique<SettingsRestorer>(extractor) : nullptr;
  if (sidecar) {
    extractor.setLookOutput(false);
    extractor.setCrcCheck(false);
  }
  uint32_t start = 0;
  int32_t stop = frameCount;
  extractor.prepareRange(start, stop, frameCount);
  const uint64_t digits = static_cast<uint64_t>(MetaDataExtractor::countDigits(static_cast<uint64_t>(stop)));
  for (int index = static_cast<int>(start); index < stop; ++index) {
    boost::this_thread::interruption_point();
    extractor.progress(index);
    const std::string path = sequenceFramePath(sequence, name, frameCount, index);
    const OpenFile file(openSequenceFrame(path));
    if (!file) continue;
    KovaRawHeader holder;
    readSequenceFrameHeader(extension, index, holder, file.get());
    std::vector<MetaDataGroup> groups;
    HeaderGroups(extractor).frameHeaderToGroups(holder, groups, file.get());
    if (extractor.getLookOutput()) {
      extractor.lookCollector().collectLookXml(index, holder, looks);
      extractor.lookCollector().collectLookName(index, holder, lookNames, path);
    }
    if (extractor.getXmpOutput())
      extractor.xmpSidecars().writeXmpSidecar(holder.fileHeaderConst(), index, static_cast<int>(start), stop, base,
                                              digits);
    writeSequenceRow(index, groups, report.rows, report.columns, report.keys);
  }
  if (extractor.getCrcCheck()) extractor.reportCrcCheck(static_cast<uint64_t>(frameCount));
  extractor.framesRead();
  CsvReport(extractor).writeCsvReport(csvName, report.columns, report.keys, report.rows);
  extractor.sequenceOutputs().writeLookXmlFiles(base, looks);
  extractor.sequenceOutputs().exportSequenceLooks(base, lookNames);
  if (extension == ".dpx") extractor.sequenceOutputs().writeRenderSettingsFile(base);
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
    const std::string base = sequenceOutputBase(sequence, nameCounter);
    const std::string csvName = base + ".csv";
    const std::string name = sequence.getNameWithRange("#");
    const int frameCount = getSequenceLength(name);
    extractor.reportMessage(1, "Extracting: " + csvName + " (" + std::to_string(frameCount) + " frames)\n");
    ReportBuffers report;
    extractor.resetClipState();
    extractor.clipFrameCount(frameCount);
    uint32_t start = 0;
    int32_t stop = frameCount;
    extractor.prepareRange(start, stop, frameCount);
    for (int index = static_cast<int>(start); index < stop; ++index) {
      boost::this_thread::interruption_point();
      extractor.progress(index);
      const std::string path = sequenceFramePath(sequence, name, frameCount, index);
      if (!OpenFile(openSequenceFrame(path))) continue;
      std::vector<MetaDataGroup> groups;
      OpenExrUtil(path, &extractor).extractMetaData(groups);
      writeSequenceRow(index, groups, report.rows, report.columns, report.keys);
    }
    extractor.framesRead();
    CsvReport(extractor).writeCsvReport(csvName, report.columns, report.keys, report.rows);
  }
}
