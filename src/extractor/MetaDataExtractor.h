#pragma once

#include <boost/signals2/signal.hpp>
#include <array>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "extractor/LookRecords.h"
#include "extractor/LutExportSettings.h"
#include "extractor/RenderSettingsRecord.h"
#include "metadata/MetaDataInterface.h"
#include "fileio/ImageBrowserOutput.h"
#include "metadata/OutputSetCatalogue.h"

class ErrorValue;
class KovaMxfUtil;
class KovaRawHeader;
class QuicktimeUtil;
struct kovamxf_file_t;

namespace CameraImageCore {
class Kova2ImageCore;
}

namespace KovaRawMeta {
struct KovaFileHeaderV3;
}

namespace Kmc {
class XmpToolkitScope;
}

namespace Clips {
struct ClipInfo;
}

// Reads what the application needs of a clip path: which clips and frame
// sequences it denotes (scanClip) and a clip's basic metadata as camera keys
// (getClipMetaData). Clip readers report through it and read its output
// settings. One thread uses an instance at a time; every caller makes its own.
class MetaDataExtractor : public MetaDataInterface {
 public:
  using SequenceLists = std::map<std::string, std::vector<ImageBrowserOutput>>;

  MetaDataExtractor();
  ~MetaDataExtractor() override;
  MetaDataExtractor(const MetaDataExtractor&) = delete;
  MetaDataExtractor& operator=(const MetaDataExtractor&) = delete;

  // The part of a clip of frameCount frames that the range settings select,
  // widened at the end by up to five frames for the lens-data lag.
  void prepareRange(uint32_t& first, int32_t& end, int32_t frameCount) override;
  void setColorSpaceName(const std::string& name) override { colorSpaceName = name; }
  // Emits message; level 1 information, 2 results, 3 frame notices, 4
  // warnings and errors.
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
  // False, with a report, for the resource-fork entries some servers keep
  // beside media files (".APPLEDOUBLE" in the path, in any case).
  bool acceptDirectoryEntry(const std::filesystem::directory_entry& entry);

  // Sorts an MXF file into the camera clips (read through the camera clip
  // utility) or the other MXF clips (a frame count estimated by pattern
  // search), and counts it.
  void detectCameraMxfFrames(const std::string& path, int& clips, int& frames);
  // Frame 0's camera header of a path that denotes exactly one camera MXF
  // clip; all 0xFF (nothing set) when the header cannot be read. Otherwise
  // the buffer is left as it is.
  void readMxfFileHeader(const std::string& path, uint8_t* header);

  // The look a camera recorded in an MXF clip: every frame header of the
  // range is read first (progress per frame, then framesRead), then frame
  // 0's look block goes to the core under "com.kova.kovaraw.lut3d" and the
  // header's ten CDL values become its parameters.
  void readLookFromMxf(const std::string& path, CameraImageCore::Kova2ImageCore& core);
  // What readLookFromMxf does with frame 0's header and look data: "KLF2 -
  // No Look found" when the header places no block, else the block (see
  // applyLookBlock) and the header's ten CDL values go to the core. True
  // when the core took a block.
  bool applyRecordedLook(const KovaRawMeta::KovaFileHeaderV3& header, const uint8_t* data, uint64_t dataSize,
                         CameraImageCore::Kova2ImageCore& core);
  // The same with the look an open clip's reader holds: its first camera
  // header and recorded look block.
  bool applyRecordedLook(const Clips::ClipInfo& info, CameraImageCore::Kova2ImageCore& core);
  // The look-block step of readLookFromMxf: the block at offset and size in
  // the look data, with its video item versioned, handed to the core. A
  // block outside the data, under its 192-byte head or with a video item
  // outside it is refused with a report and the core is not touched (false).
  bool applyLookBlock(const uint8_t* data, uint64_t dataSize, uint32_t offset, uint32_t size,
                      CameraImageCore::Kova2ImageCore& core);

  // The looks of a sequence's raw frame headers, first frame of each look
  // only. collectLookXml rebuilds the XML look of cameras before KLF2 looks
  // (with the packed tone map when the holder read it);
  // collectLookName gathers the look names of KLF2 cameras.
  void collectLookXml(int frameIndex, const KovaRawHeader& holder, std::vector<LookFileRecord>& out);
  void collectLookName(int frameIndex, const KovaRawHeader& holder, std::map<int, LookNameRecord>& out,
                       const std::string& framePath);
  // Forgets the looks seen, at the start of a sequence.
  void clearCollectedLooks();
  // Two 12-bit values from every three bytes (whole steps only), each in
  // decimal followed by a blank.
  static std::string unpackToneMapLut(const uint8_t* bytes, size_t count);

  // The look of an opened camera MXF clip from its metadata: the KLF2 look
  // LUT of the user-acquisition track item and the RDD 18 ASC CDL values,
  // built in a colour core of its own, which reports and is discarded. Only
  // with look output on. Throws ErrorValue "No rdd18cam track block found"
  // or "No asc cdl values found".
  void loadMxfLookIntoCore(kovamxf_file_t* clip);
  // Its two reads: the 215814-byte KLF2 block of the first look-LUT set of
  // kind 1 (empty when there is none or an item it needs is missing, the
  // LUT data short among them), and the ten ASC CDL values (slope, offset,
  // power red to blue, saturation), which throw as above.
  static std::vector<uint8_t> lookLutBlockFromMxf(kovamxf_file_t* clip);
  static std::array<double, 10> ascCdlFromMxf(kovamxf_file_t* clip);

  // One report row of a frame: the index right-aligned in eight characters,
  // then per group a separator and its values between separators (each with
  // " [hex]" when hex output is on). On the range's first frame the entry
  // names, and with frame-line output their QuickTime keys ("None" without),
  // are appended to names and keys.
  void writeFrameValueRow(uint32_t frameIndex, const std::vector<MetaDataGroup>& groups, std::ostream& out,
                          std::vector<std::string>& names, std::vector<std::string>& keys);
  // The report of a clip or sequence under a unique name made from fileName:
  // the header row, the key row (frame-line output and two keys or more) and
  // the non-empty rows of the data text, less the lag overplus at the end;
  // with lens lag on the lens data are realigned first.
  void writeCsvReport(const std::string& fileName, const std::vector<std::string>& columns,
                      const std::vector<std::string>& keys, std::istream& data);
  // Writes the rows to path, or in table mode prints them aligned on
  // standard output.
  void writeCsvFile(const std::vector<std::string>& rows, const std::string& header, const std::string& keyRow,
                    const std::string& path);
  // Shifts the lens-data columns of every row of a report up by the lag the
  // report's middle row names and sets their lag values to 0, then writes it.
  void realignLensData(const std::string& path, std::istream& report, const std::vector<std::string>& keys);

  // A raw frame's header as report groups: "Time Code" (a copy of "Master
  // TC") first, then the eleven header sections. "Image Content
  // Information" ends with "Image Data CRC" and, for cameras with look
  // files whose header places a look block readable in the frame file,
  // gets the look's file name, video parameters and target colour space
  // (which becomes the extractor's colour-space name).
  void frameHeaderToGroups(const KovaRawHeader& holder, std::vector<MetaDataGroup>& groups, std::FILE* stream);

  // Every field of the camera header the extractor knows, one group per
  // section with "VESTA_SUPPORT" and "KORIN_SUPPORT" tags ("YES"/"NO") on
  // the groups and most entries. The extended form has twelve groups with
  // the technical and validity fields; the reduced one nine. The header
  // only decides the version-dependent fields; the first form uses one
  // with nothing set.
  std::vector<MetaDataGroup> buildCatalogue(bool extendedMetadata) const;
  std::vector<MetaDataGroup> buildCatalogue(bool extendedMetadata, const KovaRawMeta::KovaFileHeaderV3& header) const;
  // The extended catalogue without the named entries.
  void buildFilteredCatalogue(std::vector<MetaDataGroup>& groups, const std::set<std::string>& names) const;

  // A custom metadata theme: each named "MetaDataTheme" of the root's
  // "MetaDataStripSet" becomes a group of its named "MetaDataEntry" rows
  // (names trimmed, values empty). source is a file path when fromFile is
  // set, else the XML text. On failure, reported at level 4, groups stay
  // empty and ok is false.
  void readCustomTheme(std::vector<MetaDataGroup>& groups, const std::string& source, bool fromFile, bool& ok);
  void readCustomTheme(std::vector<MetaDataGroup>& groups, const std::string& source, bool fromFile);

  // Checksum counters: nothing in the extractor verifies checksums, so the
  // report stays silent unless a reader counts.
  void reportCrcCheck(uint64_t total);
  int resetCrcCounters();
  // Whether the header's camera records KLF2 looks.
  static bool hasLookFileSupport(const KovaRawMeta::KovaFileHeaderV3& header);
  // The path, or the first "<stem> copy (n)<extension>" beside it that does
  // not exist yet.
  static std::string makeUniqueFileName(const std::string& path);

  // One frame's camera header as an XMP sidecar "<base>_<frame>.xmp" (the
  // frame padded to digits; no number when digits is 0). Per clip only the
  // first frame of the range writes; otherwise every frame but the lag
  // frames. Headers recorded in other colour spaces than REC-709 and the
  // camera's wide gamut (0 and 2) get a report and no file.
  void writeXmpSidecar(const KovaRawMeta::KovaFileHeaderV3& header, int frameIndex, int first, int end,
                       const std::string& base, uint64_t digits);
  static std::string xmpSidecarName(const std::string& base, int frameIndex, uint64_t digits);

  // The outputs of a raw or DPX sequence after its frames: one XML look
  // file per collected look, the KLF2 look exports (look file, ASC CDL, 3D
  // LUT) of each collected look name from its first frame, and the DPX
  // render-settings changes as a text. Look names become one safe file-name
  // component; look blocks and design data are read only where they lie
  // inside the frame file.
  void writeLookXmlFiles(const std::string& base, const std::vector<LookFileRecord>& looks);
  void exportSequenceLooks(const std::string& base, const std::map<int, LookNameRecord>& names);
  void writeRenderSettingsFile(const std::string& base);
  // Keeps a DPX frame's renderer settings when they differ from the last
  // ones kept.
  void addRenderSettings(int frameIndex, const RawConverterMetaData& block, const std::string& text);
  const std::vector<RenderSettingsRecord>& getRendererSettings() const { return rendererSettings; }

  // The batch run over the scanned frame sequences: raw, sidecar and DPX
  // sequences (".kov", ".kovmd", ".kox", ".dpx" in this order), then OpenEXR
  // ones. Each gives "<base>.csv", one row per frame of the range, and the
  // raw and DPX ones their look, XMP and render-settings outputs. A sidecar
  // sequence turns look output and checksum reports off for itself only.
  void processSequences();
  void processExrSequences();
  // The pattern-scanned MXF clips: each gives "<file name>.csv", one row per
  // frame whose dynamic metadata the scan finds. A clip that fails is
  // reported at level 4 and the next one follows.
  void processMxfClips();
  // The QuickTime clips: each gives "<file name>.csv", one row per frame of
  // the range, and by the settings the camera's XML look, the KLF2 look
  // exports of its look keys and its frame-line XML. A clip that fails is
  // reported at level 4 and the next one follows.
  void processQuicktimeClips();
  // The camera MXF clips: each gives "<file name>.csv" and by the settings
  // XMP sidecars, a checksum report, the KLF2 look exports of the recorded
  // look and one WAV file per sound channel.
  void processCameraMxfClips();
  // One camera MXF clip with look output on, after whatever camera clips an
  // earlier scan left.
  void processSingleMxf(const std::string& path);
  // The batch run over the clip lists a scan left: frame sequences, OpenEXR
  // sequences, QuickTime clips, then MXF and camera MXF clips, between
  // processingStarted and processingFinished.
  void processClips();
  // The outputs of the last processClips or processSingleMxf that could not
  // be written, in the order they failed; each was also reported at level 4.
  const std::vector<std::string>& getFailedOutputs() const { return failedOutputs; }
  // What a QuickTime frame's report takes from its groups: the look target
  // colour space becomes the extractor's colour-space name, and the
  // generated timecode becomes the frame's "Master TC".
  void fixUpQuicktimeFrame(std::vector<MetaDataGroup>& groups);

  // The look of a clip as the camera's look file, ASC CDL XML and 3D LUT,
  // each named "<prefix>_<look name>..." (a trailing ".kvl" dropped). The
  // look name becomes one file-name component, so the files stay beside the
  // prefix. Without a core nothing happens.
  void exportLookFile(const std::string& prefix, const std::string& lookName, CameraImageCore::Kova2ImageCore* core);
  void exportAscCdl(const std::string& prefix, const std::string& lookName, CameraImageCore::Kova2ImageCore* core);
  void exportLut3d(const std::string& prefix, const std::string& lookName, CameraImageCore::Kova2ImageCore* core);

  // The offered LUT formats, one line each: the display name right-aligned in
  // 25 characters, two blanks, then each size in two characters and a blank.
  std::vector<std::string> listLutFormats() const;
  std::vector<std::string> listColorSpaces() const;
  static void initLutFormats();
  static void initColorSpaces();
  // Empty for an id that no colour space has.
  static std::string colorSpaceNameForId(int id);
  static int countDigits(uint64_t n);

  const LutExportSettings& getLutSettings() const { return lutSettings; }
  void setLutSettings(const LutExportSettings& settings);
  const std::string& getColorSpaceName() const { return colorSpaceName; }
  // "\t" (backslash, t) and "tab" in any case give a tab; otherwise the
  // first character of the text.
  void setCsvSeparator(const std::string& text);
  const std::string& getCsvSeparator() const { return csvSeparator; }
  void setOutputFolder(const std::string& folder);
  const std::string& getOutputFolder() const { return outputFolder; }
  void setLookOutput(bool on) { lookOutput = on; }
  void setMetadataVersion(int version) { metadataVersion = version; }
  void setUtf8Paths(bool on) { utf8Paths = on; }
  void setHexOutput(bool on) { hexOutput = on; }
  bool getHexOutput() const override { return hexOutput; }
  void setLensLag(bool on) { lensLag = on; }
  bool getLensLag() const { return lensLag; }
  void setLensSectionBorders(const std::string& first, const std::string& last);
  std::pair<std::string, std::string> getLensSectionBorders() const { return {lensSectionFirst, lensSectionLast}; }
  void setFramelineOutput(bool on) { framelineOutput = on; }
  bool getFramelineOutput() const { return framelineOutput; }
  void setCrcCheck(bool on) { crcCheck = on; }
  bool getCrcCheck() const { return crcCheck; }
  void setAudioExtraction(bool on) { audioExtraction = on; }
  bool getAudioExtraction() const { return audioExtraction; }
  void setAudioChannelMask(int mask) { audioChannelMask = mask; }
  int getAudioChannelMask() const override { return audioChannelMask; }
  void setTableOutput(bool on) { tableOutput = on; }
  bool getTableOutput() const { return tableOutput; }
  void setXmpOutput(bool on) { xmpOutput = on; }
  bool getXmpOutput() const { return xmpOutput; }
  void setXmpPerClip(bool on) { xmpPerClip = on; }
  bool getXmpPerClip() const { return xmpPerClip; }
  // A negative frame is stored as 0.
  int setRangeStart(int frame);
  int getRangeStart() const { return rangeStart; }
  int setRangeEnd(int frame);
  int getRangeEnd() const { return rangeEnd; }

  // What the last scan found.
  const std::vector<std::string>& getQuicktimeClips() const { return quicktimeClips; }
  const std::vector<std::string>& getMxfClips() const { return mxfClips; }
  const std::vector<std::string>& getCameraMxfClips() const { return cameraMxfClips; }
  const SequenceLists& getSequenceLists() const { return sequenceLists; }
  const SequenceLists& getExrSequenceLists() const { return exrSequenceLists; }
  const std::map<std::string, int>& getClipFrameCounts() const { return clipFrameCounts; }
  bool isSingleClip() const { return singleClip; }

  boost::signals2::signal<void()> scanStarted;
  boost::signals2::signal<void()> processingStarted;
  boost::signals2::signal<void()> processingFinished;
  // Clips and frames found.
  boost::signals2::signal<void(long const&, long const&)> scanFinished;
  boost::signals2::signal<void(unsigned, std::string const&)> message;
  boost::signals2::signal<void(long const&)> progress;
  // After the frame loop of a clip or sequence.
  boost::signals2::signal<void()> framesRead;
  // The frame count of each clip or sequence as its processing starts.
  boost::signals2::signal<void(long const&)> clipFrameCount;
  // A single clip's report: its path, the data rows written, the columns and
  // the separator.
  boost::signals2::signal<void(std::string const&, long const&, long const&, char)> reportWritten;

 private:
  void scanQuicktime(const std::string& path, int& clips, int& frames);
  int64_t countQuicktimeFrames(const std::string& path);
  void readQuicktimeKeys(const std::string& path, std::map<std::string, std::string>& keys);
  void scanSequences(const std::string& path, int& clips, int& frames, ErrorValue& result);
  void readDpxSnapshotKeys(const std::string& path, std::map<std::string, std::string>& keys);
  void scanMxf(const std::string& path, int& clips, int& frames);
  void readMxfKeys(const std::string& path, std::map<std::string, std::string>& keys);
  // Frame 0's camera header of an open camera MXF clip; false, with a
  // report, when it cannot be read.
  bool readFirstCameraHeader(KovaMxfUtil& camera, uint8_t* header);
  std::string sequenceOutputBase(const ImageBrowserOutput& sequence, int& nameCounter) const;
  static std::string sequenceFramePath(const ImageBrowserOutput& sequence, const std::string& name, int frameCount,
                                       int index);
  std::FILE* openSequenceFrame(const std::string& path);
  void readSequenceFrameHeader(const std::string& extension, int index, KovaRawHeader& holder, std::FILE* file);
  void writeSequenceRow(int index, std::vector<MetaDataGroup>& groups, std::stringstream& rows,
                        std::vector<std::string>& columns, std::vector<std::string>& keys);
  void processRawSequence(const std::string& extension, const ImageBrowserOutput& sequence, int& nameCounter);
  // The look-LUT block of a raw frame file into the core, with its reports.
  bool loadFrameLookBlock(std::FILE* file, const KovaRawMeta::KovaFileHeaderV3& header,
                          CameraImageCore::Kova2ImageCore& core);
  static bool readFileRange(std::FILE* file, uint64_t offset, uint64_t size, std::vector<uint8_t>& bytes);
  // Writes a text output and reports it finished at level 2, or its failure
  // at level 4.
  bool writeTextOutput(const std::string& path, const std::string& text, const char* kind);
  // Writes bytes as the whole of path; an earlier file there stays as it was
  // unless every byte reached the disk. A failure is kept for the run's
  // summary; the caller reports it.
  bool writeTextFile(const std::string& path, const std::string& bytes);
  void recordFailedOutput(const std::string& path) { failedOutputs.push_back(path); }
  // What every clip and sequence starts from: no lag frames of an earlier
  // range, the default look target colour space.
  void resetClipState();
  // "<file name of path>" under the output folder, when one is set.
  std::string clipOutputBase(const std::string& path) const;
  void processQuicktimeClip(const std::string& path);
  void writeQuicktimeLookXml(const QuicktimeUtil& reader);
  void exportQuicktimeLook(QuicktimeUtil& reader, const std::string& base);
  void writeFramelineXml(QuicktimeUtil& reader, const std::string& base);
  void processCameraMxfClip(const std::string& path);
  void exportCameraMxfLook(KovaMxfUtil& clip, const std::string& base);
  void insertLookEntries(const KovaRawMeta::KovaFileHeaderV3& header, std::FILE* stream, MetaDataGroup& content);
  void forEachDataRow(std::istream& data, const std::function<void(std::string_view)>& take);
  std::vector<std::string> splitDataRows(std::istream& data);
  // Writes the plain CSV report as its rows are read; the number of rows.
  size_t streamCsvFile(std::istream& data, const std::string& header, const std::string& keyRow,
                       const std::string& path);
  void writeCsvTable(const std::vector<std::string>& rows, const std::string& header, const std::string& keyRow);
  size_t rowsWithoutOverplus(size_t rows) const;
  char separatorChar() const;
  // Writes a look export's file; false, with a level-4 report naming what,
  // when it cannot be opened, written or closed.
  bool writeExportFile(const std::string& path, const std::string& bytes, const std::string& what);

  OutputSetCatalogue outputSets;
  LutExportSettings lutSettings;
  std::string colorSpaceName;
  SequenceLists sequenceLists;
  SequenceLists exrSequenceLists;
  std::vector<std::string> quicktimeClips;
  std::vector<std::string> mxfClips;
  std::vector<std::string> cameraMxfClips;
  std::map<std::string, int> clipFrameCounts;
  std::string csvSeparator = ",";
  std::string outputFolder;
  bool lookOutput = false;
  int metadataVersion = -1;
  bool utf8Paths = false;
  bool hexOutput = false;
  bool lensLag = false;
  std::string lensSectionFirst;
  std::string lensSectionLast;
  bool singleClip = false;
  bool framelineOutput = false;
  bool crcCheck = false;
  bool audioExtraction = false;
  int audioChannelMask = -1;
  int rangeStart = -1;
  int rangeEnd = -1;
  bool lutSettingsGiven = false;
  uint32_t rangeFirst = 0;
  int lagOverplus = 0;
  // Started by the first XMP sidecar, ended with the extractor.
  std::unique_ptr<Kmc::XmpToolkitScope> xmpToolkit;
  bool tableOutput = false;
  bool xmpOutput = false;
  bool xmpPerClip = false;
  uint32_t crcMismatchCount = 0;
  uint32_t crcVerifiedCount = 0;
  std::multimap<std::string, LookFileRecord> collectedLooks;
  std::set<std::string> collectedLookNames;
  std::vector<RenderSettingsRecord> rendererSettings;
  std::string clipLookName;
  std::vector<std::string> failedOutputs;
};
