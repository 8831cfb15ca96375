/*
 * Turns the scanned frame sequences into CSV reports, with looks, XMP sidecars and render settings
 * besides for raw sequences. processSequences and processExrSequences walk the scan's lists. For
 * each sequence, a loop builds a frame's path, opens the file, reads its metadata into groups and
 * lets writeSequenceRow filter them and add a row. A frame that cannot be opened is reported and
 * skipped, so a report can have fewer rows than the range has frames. The report is written after
 * the loop, once the rows are complete.
 */
#include <boost/thread/thread.hpp>
#include <cstdio>
#include <memory>
#include <sstream>

#include "base/ErrorValue.h"
#include "extractor/CygdrivePath.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/OpenExrUtil.h"
#include "fileio/SequenceFileName.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/RawHeaderReaders.h"

namespace {

constexpr const char* kRawExtensions[] = {".kov", ".kovmd", ".kox", ".dpx"};

struct FileCloser {
  // unique_ptr calls its deleter only for a pointer that is not null, so a failed open does not
  // reach fclose.
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// What one sequence's report collects while its frames are read.
struct ReportBuffers {
  // Both lists begin with the entry for the index column. writeCsvReport relies on this when it
  // takes two or more keys as a sign of real ones.
  std::vector<std::string> columns{"Index"};
  std::vector<std::string> keys{"---"};
  std::stringstream rows;
};

// Turns look exports and checksum reports off while a sidecar sequence is
// read, and restores them after it.
class SettingsRestorer {
 public:
  // Only remembers the two values; the caller switches the settings off afterwards. Built later
  // than that, it would restore false.
  SettingsRestorer(bool& look, bool& crc) : look(look), crc(crc), lookWas(look), crcWas(crc) {}
  // Runs as well when an exception or an interruption leaves the frame loop, so the settings do
  // not stay off for the next sequence.
  ~SettingsRestorer() {
    look = lookWas;
    crc = crcWas;
  }
  // A copy would write the old values back a second time, at the end of its own life.
  SettingsRestorer(const SettingsRestorer&) = delete;
  SettingsRestorer& operator=(const SettingsRestorer&) = delete;

 private:
  bool& look;
  bool& crc;
  bool lookWas;
  bool crcWas;
};

}  // namespace

std::string MetaDataExtractor::sequenceOutputBase(const ImageBrowserOutput& sequence, int& nameCounter) const {
  std::string base = sequence.getPrefix();
  // The counter moves on only for sequences without a prefix, which become KovaExtractorOutput_0,
  // KovaExtractorOutput_1 and so on.
  if (base.empty()) base = "KovaExtractorOutput_" + std::to_string(nameCounter++);
  if (!outputFolder.empty()) base = normalizeCygdrivePath(outputFolder + "/" + base);
  // One trailing dot goes, so that shot. gives shot.csv and not shot..csv.
  if (!base.empty() && base.back() == '.') base.pop_back();
  return base;
}

// The file of frame index. A single-frame sequence's template carries "0-0"
// after the base name, which its one file does not; only that one is dropped.
std::string MetaDataExtractor::sequenceFramePath(const ImageBrowserOutput& sequence, const std::string& name,
                                                 int frameCount, int index) {
  std::string path;
  try {
    path = getSequenceFileName(name, index, true);
  } catch (const ErrorValue&) {
    // The empty path makes openSequenceFrame report the frame and return null, so the caller skips
    // it.
    return std::string();
  }
  if (frameCount == 1) {
    // The position after directory, slash and prefix: for /a/shot0-0.kov with directory /a and
    // prefix shot it is 2 + 1 + 4 = 7, where 0-0 starts, and the path becomes /a/shot.kov.
    const size_t at = sequence.getDirectory().size() + 1 + sequence.getPrefix().size();
    if (path.compare(at, 3, "0-0") == 0) path.erase(at, 3);
  }
  return path;
}

// The caller owns the returned file and has to close it; both callers wrap it in OpenFile at once.
// Null means that the failure has been reported.
std::FILE* MetaDataExtractor::openSequenceFrame(const std::string& path) {
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    reportMessage(4, "\nCannot open file " + path +
                         " (SequenceParser-derived).\nEventually, a sequence naming problem? \n\n");
  return file;
}

// A read error is reported but not returned, so the frame still gets a row from whatever holder
// contains. DPX files take their own route because they can also carry render settings.
void MetaDataExtractor::readSequenceFrameHeader(const std::string& extension, int index, KovaRawHeader& holder,
                                                std::FILE* file) {
  if (extension != ".dpx") {
    const ErrorValue result = readMetadataFromFile(holder, file);
    if (result.isError) reportMessage(4, result.message + "\n");
    return;
  }
  bool found = false;
  RawConverterMetaData block{};
  std::string text;
  const ErrorValue result = readMetadataFromDpxFile(holder, found, block, text, file);
  if (result.isError) reportMessage(4, result.message + "\n");
  if (found)
    addRenderSettings(index, block, text);
  else
    reportMessage(3, "Metadata not found in DPX\n");
}

void MetaDataExtractor::writeSequenceRow(int index, std::vector<MetaDataGroup>& groups, std::stringstream& rows,
                                         std::vector<std::string>& columns, std::vector<std::string>& keys) {
  // Both sets filter the same groups in turn, so an entry has to get through both. Each load has
  // to come right before its filterGroups call, which works with the filter loaded last.
  for (const char* set : {"Primary", "Custom"}) {
    loadEntryFilter(getCatalogueGroups(set));
    filterGroups(groups);
  }
  // Picked after filtering, so the choice is made among the entries that are left.
  pickMasterTimecode(groups);
  writeFrameValueRow(static_cast<uint32_t>(index), groups, rows, columns, keys);
}

void MetaDataExtractor::processRawSequence(const std::string& extension, const ImageBrowserOutput& sequence,
                                           int& nameCounter) {
  const std::string base = sequenceOutputBase(sequence, nameCounter);
  const std::string csvName = base + ".csv";
  const std::string name = sequence.getNameWithRange("#");
  const int frameCount = getSequenceLength(name);
  reportMessage(1, "Extracting: " + csvName + " (" + std::to_string(frameCount) + " frames)\n");
  ReportBuffers report;
  // State from the sequence before is dropped here, so that its looks and render settings do not
  // end up in this one's files.
  resetClipState();
  clearCollectedLooks();
  rendererSettings.clear();
  std::vector<LookFileRecord> looks;
  std::map<int, LookNameRecord> lookNames;
  clipFrameCount(frameCount);
  resetCrcCounters();
  // Null except for .kovmd. It lives until the method returns, so the settings stay off while the
  // files after the loop are written too.
  const std::unique_ptr<SettingsRestorer> sidecar =
      extension == ".kovmd" ? std::make_unique<SettingsRestorer>(lookOutput, crcCheck) : nullptr;
  if (sidecar) lookOutput = crcCheck = false;
  uint32_t start = 0;
  int32_t stop = frameCount;
  prepareRange(start, stop, frameCount);
  const uint64_t digits = static_cast<uint64_t>(countDigits(static_cast<uint64_t>(stop)));
  for (int index = static_cast<int>(start); index < stop; ++index) {
    boost::this_thread::interruption_point();
    progress(index);
    const std::string path = sequenceFramePath(sequence, name, frameCount, index);
    // Closed at the end of each pass, so a long sequence does not pile up open files. It has to
    // stay open until frameHeaderToGroups has run, which reads from it as well.
    const OpenFile file(openSequenceFrame(path));
    if (!file) continue;
    KovaRawHeader holder;
    readSequenceFrameHeader(extension, index, holder, file.get());
    std::vector<MetaDataGroup> groups;
    frameHeaderToGroups(holder, groups, file.get());
    // Looks are only collected here; their files follow after the loop. For a .kovmd sequence
    // lookOutput is off, so both collections stay empty.
    if (lookOutput) {
      collectLookXml(index, holder, looks);
      collectLookName(index, holder, lookNames, path);
    }
    if (xmpOutput) writeXmpSidecar(holder.fileHeaderConst(), index, static_cast<int>(start), stop, base, digits);
    writeSequenceRow(index, groups, report.rows, report.columns, report.keys);
  }
  if (crcCheck) reportCrcCheck(static_cast<uint64_t>(frameCount));
  framesRead();
  writeCsvReport(csvName, report.columns, report.keys, report.rows);
  writeLookXmlFiles(base, looks);
  exportSequenceLooks(base, lookNames);
  // Render settings are gathered in the DPX branch of readSequenceFrameHeader, so the other
  // extensions have none to write.
  if (extension == ".dpx") writeRenderSettingsFile(base);
}

void MetaDataExtractor::processSequences() {
  for (const char* extension : kRawExtensions) {
    const auto found = sequenceLists.find(extension);
    // The lists hold an entry per searched extension, so a missing one means that no search for it
    // has run.
    if (found == sequenceLists.end()) continue;
    int nameCounter = 0;
    for (const ImageBrowserOutput& sequence : found->second) processRawSequence(extension, sequence, nameCounter);
  }
}

// Follows the same frame loop as processRawSequence, but without looks, checksums or sidecars, and
// with OpenExrUtil reading the groups.
void MetaDataExtractor::processExrSequences() {
  const auto found = exrSequenceLists.find(".exr");
  if (found == exrSequenceLists.end()) return;
  int nameCounter = 0;
  for (const ImageBrowserOutput& sequence : found->second) {
    const std::string base = sequenceOutputBase(sequence, nameCounter);
    const std::string csvName = base + ".csv";
    const std::string name = sequence.getNameWithRange("#");
    const int frameCount = getSequenceLength(name);
    reportMessage(1, "Extracting: " + csvName + " (" + std::to_string(frameCount) + " frames)\n");
    ReportBuffers report;
    resetClipState();
    clipFrameCount(frameCount);
    uint32_t start = 0;
    int32_t stop = frameCount;
    prepareRange(start, stop, frameCount);
    for (int index = static_cast<int>(start); index < stop; ++index) {
      boost::this_thread::interruption_point();
      progress(index);
      const std::string path = sequenceFramePath(sequence, name, frameCount, index);
      // Opening only tests that the file can be read. The temporary closes it again at the end of
      // the condition, before OpenExrUtil gets the path.
      if (!OpenFile(openSequenceFrame(path))) continue;
      std::vector<MetaDataGroup> groups;
      OpenExrUtil(path, this).extractMetaData(groups);
      writeSequenceRow(index, groups, report.rows, report.columns, report.keys);
    }
    framesRead();
    writeCsvReport(csvName, report.columns, report.keys, report.rows);
  }
}
