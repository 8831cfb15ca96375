#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "extractor/ChecksumCounters.h"
#include "extractor/ClipScan.h"
#include "extractor/ExtractorParts.h"
#include "extractor/ExtractorSettings.h"
#include "extractor/ExtractorSignals.h"
#include "extractor/LookCollector.h"
#include "extractor/LutExportSettings.h"
#include "extractor/OutputFiles.h"
#include "extractor/SequenceOutputWriter.h"
#include "extractor/XmpSidecars.h"
#include "fileio/ImageBrowserOutput.h"
#include "metadata/MetaDataInterface.h"
#include "metadata/OutputSetCatalogue.h"

class ErrorValue;
class KovaMxfUtil;

namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

// Reads what the application needs of a clip path: which clips and frame
// sequences it denotes (scanClip, through its ClipScan) and a clip's basic
// metadata as camera keys (getClipMetaData). Clip readers report through it
// and read its output settings. It owns the parts of the batch run over what
// a scan found (processClips) and wires them: each is given the settings,
// the signals and the other parts it uses (ExtractorParts). SequenceBatch,
// QuicktimeClipBatch and MxfBatch read the clips, CsvReport writes their
// reports, XmpSidecars, SequenceOutputWriter and LookExports their other
// outputs, and OutputFiles keeps the ones that failed. RecordedLook and
// MxfMetadataLook read the looks cameras recorded in MXF clips. One thread
// uses an instance at a time; every caller makes its own.
class MetaDataExtractor : public MetaDataInterface, public ExtractorSignals {
 public:
  using SequenceLists = ClipScan::SequenceLists;

  MetaDataExtractor();
  ~MetaDataExtractor() override;
  MetaDataExtractor(const MetaDataExtractor&) = delete;
  MetaDataExtractor& operator=(const MetaDataExtractor&) = delete;

  // The part of a clip of frameCount frames that the range settings select,
  // widened at the end by up to five frames for the lens-data lag.
  void prepareRange(uint32_t& first, int32_t& end, int32_t frameCount) override;
  void setColorSpaceName(const std::string& name) override { settings.colorSpaceName = name; }
  // Emits message (its levels are those of the signal).
  void reportMessage(int level, const std::string& text) override;
  void reportProgress(int32_t frameIndex) override;

  // Output sets ("Primary", "Custom", "UnwantedForVestaTiko",
  // "UnwantedForKorin") and the entry filter of the report being written;
  // filtering moves the lens-section borders with the rows it drops.
  std::vector<MetaDataGroup> getCatalogueGroups(const std::string& outputSet) const;
  void storeCatalogueGroups(const std::string& outputSet, const std::vector<MetaDataGroup>& groups);
  void removeCatalogueGroups(const std::string& outputSet);
  void loadEntryFilter(const std::vector<MetaDataGroup>& groups);
  void filterGroups(std::vector<MetaDataGroup>& groups);
  void fillGroups(std::vector<MetaDataGroup>& groups, const std::string& outputSet) override;
  static void pickMasterTimecode(std::vector<MetaDataGroup>& groups);

  // Finds the clips and frame sequences of a path and counts their frames:
  // the ".kov", ".kox", ".kovmd" and ".dpx" sequences go to the sequence
  // lists, ".exr" sequences to their own.
  ErrorValue scanClip(const std::string& path);
  // The camera keys of a clip: for a single DPX frame the four values of its
  // snapshot record, for a camera MXF clip the exposure index and white
  // balance of its first frame's camera header. Keys already in the map keep
  // their values.
  void getClipMetaData(const std::string& path, std::map<std::string, std::string>& keys);

  // Frame 0's camera header of a path that denotes exactly one camera MXF
  // clip; all 0xFF (nothing set) when the header cannot be read. Otherwise
  // the buffer is left as it is.
  void readMxfFileHeader(const std::string& path, uint8_t* header);

  // Checksum counters: nothing in the extractor verifies checksums, so the
  // report stays silent unless a reader counts.
  void reportCrcCheck(uint64_t total) { checksums.reportCrcCheck(total); }
  int resetCrcCounters() { return checksums.resetCrcCounters(); }
  // Whether the header's camera records KLF2 looks.
  static bool hasLookFileSupport(const KovaRawMeta::KovaFileHeaderV3& header);

  // One camera MXF clip with look output on, after whatever camera clips an
  // earlier scan left.
  void processSingleMxf(const std::string& path);
  // The batch run over the clip lists a scan left: frame sequences, OpenEXR
  // sequences, QuickTime clips, then MXF and camera MXF clips, between
  // processingStarted and processingFinished.
  void processClips();
  // The outputs of the last processClips or processSingleMxf that could not
  // be written, in the order they failed; each was also reported at level 4.
  const std::vector<std::string>& getFailedOutputs() const { return outputs.getFailedOutputs(); }
  // The clips of the last run whose processing failed; each was also
  // reported at level 4.
  const std::vector<std::string>& getFailedClips() const { return outputs.getFailedClips(); }
  // What every clip and sequence starts from: no lag frames of an earlier
  // range, the default look target colour space.
  void resetClipState() { settings.resetClipState(); }
  // "<file name of path>" under the output folder, when one is set.
  std::string clipOutputBase(const std::string& path) const { return settings.clipOutputBase(path); }

  // The parts that keep state for the extractor's runs.
  ClipScan& clipScan() { return scan; }
  OutputFiles& outputFiles() { return outputs; }
  LookCollector& lookCollector() { return looks; }
  XmpSidecars& xmpSidecars() { return xmp; }
  SequenceOutputWriter& sequenceOutputs() { return sequenceOutput; }
  // The options and what the clip in hand set of them, as the parts read them.
  const ExtractorSettings& getSettings() const { return settings; }
  // What the parts of a batch run are given.
  ExtractorParts parts();

  // The offered LUT formats, one line each: the display name right-aligned in
  // 25 characters, two blanks, then each size in two characters and a blank.
  std::vector<std::string> listLutFormats() const;
  std::vector<std::string> listColorSpaces() const;
  static void initLutFormats();
  static void initColorSpaces();
  // Empty for an id that no colour space has.
  static std::string colorSpaceNameForId(int id);
  static int countDigits(uint64_t n);

  const LutExportSettings& getLutSettings() const { return settings.lutSettings; }
  void setLutSettings(const LutExportSettings& given);
  // Whether LUT settings were given; without them a LUT takes the clip's
  // look target colour space.
  bool hasLutSettings() const { return settings.lutSettingsGiven; }
  const std::string& getColorSpaceName() const { return settings.colorSpaceName; }
  // "\t" (backslash, t) and "tab" in any case give a tab; otherwise the
  // first character of the text.
  void setCsvSeparator(const std::string& text);
  const std::string& getCsvSeparator() const { return settings.csvSeparator; }
  void setOutputFolder(const std::string& folder);
  const std::string& getOutputFolder() const { return settings.outputFolder; }
  void setLookOutput(bool on) { settings.lookOutput = on; }
  bool getLookOutput() const { return settings.lookOutput; }
  void setMetadataVersion(int version) { settings.metadataVersion = version; }
  int getMetadataVersion() const { return settings.metadataVersion; }
  void setUtf8Paths(bool on) { settings.utf8Paths = on; }
  void setHexOutput(bool on) { settings.hexOutput = on; }
  bool getHexOutput() const override { return settings.hexOutput; }
  void setLensLag(bool on) { settings.lensLag = on; }
  bool getLensLag() const { return settings.lensLag; }
  void setLensSectionBorders(const std::string& first, const std::string& last);
  std::pair<std::string, std::string> getLensSectionBorders() const {
    return {settings.lensSectionFirst, settings.lensSectionLast};
  }
  void setFramelineOutput(bool on) { settings.framelineOutput = on; }
  bool getFramelineOutput() const { return settings.framelineOutput; }
  void setCrcCheck(bool on) { settings.crcCheck = on; }
  bool getCrcCheck() const { return settings.crcCheck; }
  void setAudioExtraction(bool on) { settings.audioExtraction = on; }
  bool getAudioExtraction() const { return settings.audioExtraction; }
  void setAudioChannelMask(int mask) { settings.audioChannelMask = mask; }
  int getAudioChannelMask() const override { return settings.audioChannelMask; }
  void setTableOutput(bool on) { settings.tableOutput = on; }
  bool getTableOutput() const { return settings.tableOutput; }
  void setXmpOutput(bool on) { settings.xmpOutput = on; }
  bool getXmpOutput() const { return settings.xmpOutput; }
  void setXmpPerClip(bool on) { settings.xmpPerClip = on; }
  bool getXmpPerClip() const { return settings.xmpPerClip; }
  // A negative frame is stored as 0.
  int setRangeStart(int frame);
  int getRangeStart() const { return settings.rangeStart; }
  int setRangeEnd(int frame);
  int getRangeEnd() const { return settings.rangeEnd; }
  // What the last prepareRange chose: the first frame, and the lag frames
  // added at the end.
  uint32_t getRangeFirst() const { return settings.rangeFirst; }
  int getLagOverplus() const { return settings.lagOverplus; }

  // What the last scan found.
  const std::vector<std::string>& getQuicktimeClips() const { return scan.getQuicktimeClips(); }
  const std::vector<std::string>& getMxfClips() const { return scan.getMxfClips(); }
  const std::vector<std::string>& getCameraMxfClips() const { return scan.getCameraMxfClips(); }
  const SequenceLists& getSequenceLists() const { return scan.getSequenceLists(); }
  const SequenceLists& getExrSequenceLists() const { return scan.getExrSequenceLists(); }
  const std::map<std::string, int>& getClipFrameCounts() const { return scan.getClipFrameCounts(); }
  const std::vector<ClipScan::RefusedClip>& getRefusedClips() const { return scan.getRefusedClips(); }
  bool isSingleClip() const { return scan.isSingleClip(); }

 private:
  void readQuicktimeKeys(const std::string& path, std::map<std::string, std::string>& keys);
  void readDpxSnapshotKeys(const std::string& path, std::map<std::string, std::string>& keys);
  void readMxfKeys(const std::string& path, std::map<std::string, std::string>& keys);
  // Frame 0's camera header of an open camera MXF clip; false, with a
  // report, when it cannot be read.
  bool readFirstCameraHeader(KovaMxfUtil& camera, uint8_t* header);

  OutputSetCatalogue outputSets;
  ExtractorSettings settings;
  ChecksumCounters checksums{*this};
  ClipScan scan{*this, settings, *this};
  OutputFiles outputs{*this};
  LookCollector looks;
  XmpSidecars xmp{*this, settings, outputs};
  SequenceOutputWriter sequenceOutput{*this, settings, outputs};
};
