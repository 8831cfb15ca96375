/*
 * Turns scanned frame sequences into CSV reports, with look, XMP, checksum and render-settings
 * outputs for the raw formats. Each sequence passes through the same three steps: startSequence
 * names the report and sets the range, readSequenceFrames opens frames and buffers their rows, and
 * finishSequence writes the CSV. The formats differ in the reader callback they give to the middle
 * step. Collectors and settings reached through parts are shared between sequences, so raw
 * processing clears them before the first frame and writes their results after the last.
 */
#include "extractor/SequenceBatch.h"

#include <boost/thread/thread.hpp>
#include <cstdio>
#include <memory>
#include <sstream>

#include "base/ErrorValue.h"
#include "extractor/ChecksumCounters.h"
#include "extractor/ClipScan.h"
#include "extractor/CsvReport.h"
#include "extractor/CygdrivePath.h"
#include "extractor/ExtractorSettings.h"
#include "extractor/ExtractorSignals.h"
#include "extractor/HeaderGroups.h"
#include "extractor/LookCollector.h"
#include "extractor/OpenExrUtil.h"
#include "extractor/SequenceOutputWriter.h"
#include "extractor/XmpSidecars.h"
#include "fileio/SequenceFileName.h"
#include "metadata/KovaRawHeader.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/MetaDataInterface.h"
#include "metadata/OutputSetCatalogue.h"
#include "metadata/RawHeaderReaders.h"

namespace {

// The array order is the processing order, and each entry is used as it stands as the key into the
// scan's sequence lists.
constexpr const char* kRawExtensions[] = {".kov", ".kovmd", ".kox", ".dpx"};

// unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// Turns look exports and checksum reports off while a sidecar sequence is
// read, and restores them after it.
class SettingsRestorer {
 public:
  // Must be constructed before the two flags are changed, because it saves the values it finds at
  // that moment.
  explicit SettingsRestorer(ExtractorSettings& settings)
      : settings(settings), lookWas(settings.lookOutput), crcWas(settings.crcCheck) {}
  // Also runs when an exception, such as a thread interruption, leaves the sequence early, so
  // later sequences get the user's settings back.
  ~SettingsRestorer() {
    settings.lookOutput = lookWas;
    settings.crcCheck = crcWas;
  }
  SettingsRestorer(const SettingsRestorer&) = delete;
  SettingsRestorer& operator=(const SettingsRestorer&) = delete;

 private:
  ExtractorSettings& settings;
  bool lookWas;
  bool crcWas;
};

}  // namespace

// One sequence's report: its files, the frame range read and what the report
// collects while the frames are read.
struct SequenceBatch::SequenceRun {
  std::string base;
  std::string csvName;
  // The sequence name with its range pattern; the length and each frame's file name are derived
  // from it.
  std::string name;
  int frameCount = 0;
  uint32_t start = 0;
  // Exclusive end of the range. Like start it stays 0 until prepareRange is called, which would
  // give an empty loop.
  int32_t stop = 0;
  std::vector<std::string> columns{"Index"};
  // Starts with one placeholder so that it lines up with the "Index" column above.
  std::vector<std::string> keys{"---"};
  std::stringstream rows;
};

// The path stem shared by the sequence's outputs. With folder "/out" and prefix "A001." the stem
// before normalizing is "/out/A001.", and a final dot is then dropped. The counter advances only
// for a sequence without a prefix: at 0 it gives "KovaExtractorOutput_0" and becomes 1.
std::string SequenceBatch::sequenceOutputBase(const ImageBrowserOutput& sequence, int& nameCounter) const {
  std::string base = sequence.getPrefix();
  if (base.empty()) base = "KovaExtractorOutput_" + std::to_string(nameCounter++);
  if (!parts.settings.outputFolder.empty()) base = normalizeCygdrivePath(parts.settings.outputFolder + "/" + base);
  // Without this the prefix "A001." would give "A001..csv".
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
    // An empty path makes openSequenceFrame report the frame and return null, so one bad name does
    // not end the sequence.
    return std::string();
  }
  if (frameCount == 1) {
    // Skips the directory, one separator and the prefix. For directory "/d" and prefix "A_" this
    // is 2 + 1 + 2 = 5, so "/d/A_0-0.dpx" becomes "/d/A_.dpx".
    const size_t at = sequence.getDirectory().size() + 1 + sequence.getPrefix().size();
    if (path.compare(at, 3, "0-0") == 0) path.erase(at, 3);
  }
  return path;
}

// The caller owns the returned file and must close it. Null means the failure has already been
// reported.
std::FILE* SequenceBatch::openSequenceFrame(const std::string& path) {
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    parts.owner.reportMessage(
        4, "\nCannot open file " + path + " (SequenceParser-derived).\nEventually, a sequence naming problem? \n\n");
  return file;
}

// Read errors are reported and not thrown, so the frame still gets a row from whatever the holder
// contains. For DPX the converter settings go to the shared output writer, which
// processRawSequence must have cleared for this sequence.
void SequenceBatch::readSequenceFrameHeader(const std::string& extension, int index, KovaRawHeader& holder,
                                            std::FILE* file) {
  if (extension != ".dpx") {
    const ErrorValue result = readMetadataFromFile(holder, file);
    if (result.isError) parts.owner.reportMessage(4, result.message + "\n");
    return;
  }
  bool found = false;
  RawConverterMetaData block{};
  std::string text;
  const ErrorValue result = readMetadataFromDpxFile(holder, found, block, text, file);
  if (result.isError) parts.owner.reportMessage(4, result.message + "\n");
  if (found)
    parts.sequenceOutputs.addRenderSettings(index, block, text);
  else
    parts.owner.reportMessage(3, "Metadata not found in DPX\n");
}

void SequenceBatch::writeSequenceRow(int index, std::vector<MetaDataGroup>& groups, SequenceRun& run) {
  for (const char* set : {"Primary", "Custom"}) {
    parts.outputSets.fillGroups(groups, set, parts.settings.lensSectionFirst, parts.settings.lensSectionLast);
  }
  // Runs after both output sets have been applied, so it works on the groups that go into the row.
  OutputSetCatalogue::pickMasterTimecode(groups);
  CsvReport(parts).writeFrameValueRow(static_cast<uint32_t>(index), groups, run.rows, run.columns, run.keys);
}

SequenceBatch::SequenceRun SequenceBatch::startSequence(const ImageBrowserOutput& sequence, int& nameCounter) {
  SequenceRun run;
  run.base = sequenceOutputBase(sequence, nameCounter);
  run.csvName = run.base + ".csv";
  run.name = sequence.getNameWithRange("#");
  run.frameCount = getSequenceLength(run.name);
  parts.owner.reportMessage(1, "Extracting: " + run.csvName + " (" + std::to_string(run.frameCount) + " frames)\n");
  // The shared per-clip state is reset before the range is prepared and any frame is read.
  parts.settings.resetClipState();
  parts.signals.clipFrameCount(run.frameCount);
  parts.owner.prepareRange(run.start, run.stop, run.frameCount);
  return run;
}

// The range is half open: start 10 and stop 13 read frames 10, 11 and 12. If 11 cannot be opened,
// the report has rows for 10 and 12, still under their own indices.
void SequenceBatch::readSequenceFrames(const ImageBrowserOutput& sequence, SequenceRun& run,
                                       const FrameReader& readFrame) {
  for (int index = static_cast<int>(run.start); index < run.stop; ++index) {
    // A requested interruption throws from here, so the sequence ends before finishSequence and
    // its CSV is not written.
    boost::this_thread::interruption_point();
    parts.signals.progress(index);
    const std::string path = sequenceFramePath(sequence, run.name, run.frameCount, index);
    const OpenFile file(openSequenceFrame(path));
    if (!file) continue;
    std::vector<MetaDataGroup> groups;
    readFrame(index, path, file.get(), groups);
    writeSequenceRow(index, groups, run);
  }
}

// The rows exist only in memory until this call, so it must follow the frame loop.
void SequenceBatch::finishSequence(SequenceRun& run) {
  parts.signals.framesRead();
  CsvReport(parts).writeCsvReport(run.csvName, run.columns, run.keys, run.rows);
}

void SequenceBatch::processRawSequence(const std::string& extension, const ImageBrowserOutput& sequence,
                                       int& nameCounter) {
  SequenceRun run = startSequence(sequence, nameCounter);
  // These three collectors outlive the sequence; without the resets its outputs would include data
  // from the one before.
  parts.looks.clearCollectedLooks();
  parts.sequenceOutputs.clearRenderSettings();
  parts.checksums.resetCrcCounters();
  // Lives until the function returns, so the checksum test and the look exports below still see
  // the switched-off flags.
  const std::unique_ptr<SettingsRestorer> sidecar =
      extension == ".kovmd" ? std::make_unique<SettingsRestorer>(parts.settings) : nullptr;
  if (sidecar) {
    parts.settings.lookOutput = false;
    parts.settings.crcCheck = false;
  }
  std::vector<LookFileRecord> looks;
  std::map<int, LookNameRecord> lookNames;
  // Derived from the end of the range and not from each index, so the sequence's sidecars all get
  // the same digit count.
  const uint64_t digits = static_cast<uint64_t>(XmpSidecars::countDigits(static_cast<uint64_t>(run.stop)));
  readSequenceFrames(sequence, run,
                     [&](int index, const std::string& path, std::FILE* file, std::vector<MetaDataGroup>& groups) {
                       KovaRawHeader holder;
                       readSequenceFrameHeader(extension, index, holder, file);
                       HeaderGroups(parts.owner).frameHeaderToGroups(holder, groups, file);
                       // When look output is off both containers stay empty, and the two look
                       // writers after the loop then produce nothing.
                       if (parts.settings.lookOutput) {
                         parts.looks.collectLookXml(index, holder, looks);
                         parts.looks.collectLookName(index, holder, lookNames, path);
                       }
                       if (parts.settings.xmpOutput)
                         parts.xmp.writeXmpSidecar(holder.fileHeaderConst(), index, static_cast<int>(run.start),
                                                   run.stop, run.base, digits);
                     });
  if (parts.settings.crcCheck) parts.checksums.reportCrcCheck(static_cast<uint64_t>(run.frameCount));
  finishSequence(run);
  // Looks are complete only once the loop has ended, and exportSequenceLooks opens the recorded
  // frame files again by path.
  parts.sequenceOutputs.writeLookXmlFiles(run.base, looks);
  parts.sequenceOutputs.exportSequenceLooks(run.base, lookNames);
  if (extension == ".dpx") parts.sequenceOutputs.writeRenderSettingsFile(run.base);
}

void SequenceBatch::processSequences() {
  for (const char* extension : kRawExtensions) {
    const auto found = parts.scan.getSequenceLists().find(extension);
    if (found == parts.scan.getSequenceLists().end()) continue;
    int nameCounter = 0;
    for (const ImageBrowserOutput& sequence : found->second) processRawSequence(extension, sequence, nameCounter);
  }
}

// Uses the same three steps as the raw sequences, but with no look, XMP or checksum work. No entry
// for ".exr" in the scan means nothing to do.
void SequenceBatch::processExrSequences() {
  const auto found = parts.scan.getExrSequenceLists().find(".exr");
  if (found == parts.scan.getExrSequenceLists().end()) return;
  int nameCounter = 0;
  for (const ImageBrowserOutput& sequence : found->second) {
    SequenceRun run = startSequence(sequence, nameCounter);
    readSequenceFrames(sequence, run,
                       [&](int, const std::string& path, std::FILE*, std::vector<MetaDataGroup>& groups) {
                         // OpenExrUtil takes the path, so the already open file goes unused here;
                         // opening it still decides whether the frame is skipped.
                         OpenExrUtil(path, &parts.owner, parts.settings.framelineOutput).extractMetaData(groups);
                       });
    finishSequence(run);
  }
}
