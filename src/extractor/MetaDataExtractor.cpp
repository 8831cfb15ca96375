/*
 * Turns a clip path into camera keys or a raw camera header, and runs the batch over what a scan
 * found. getClipMetaData and readMxfFileHeader call scanClip themselves, and the lists it leaves
 * in scan decide which reader opens the clip. processClips works on lists that are already there,
 * so a scan has to come before it. The setters write to one settings object, which prepareRange
 * updates for each range and parts hands to the batch objects. Calls about output sets go on to
 * outputSets, some with the lens-section borders from settings.
 */
#include "extractor/MetaDataExtractor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "base/CaughtFailureMessage.h"
#include "base/CodePageConversion.h"
#include "base/ErrorValue.h"
#include "base/StringFunctions.h"
#include "clips/mxfmeta/KovaMxfUtil.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "clips/reader/ClipReader.h"
#include "clips/reader/ClipReadings.h"
#include "extractor/CygdrivePath.h"
#include "extractor/LookFileSupport.h"
#include "extractor/LutFormatTables.h"
#include "extractor/MxfBatch.h"
#include "extractor/OpenedMxfClip.h"
#include "extractor/OpenedQuicktimeClip.h"
#include "extractor/QuicktimeClipBatch.h"
#include "extractor/SequenceBatch.h"
#include "metadata/KorinMetadataRecord.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/RawHeaderReaders.h"

namespace {

constexpr int kMaxLagOverplus = 5;

// A 32-byte record text up to its first NUL; a full field has none.
template <size_t N>
std::string recordText(const char (&field)[N]) {
  // strnlen stops at N, so a full field gives all its characters and no byte behind it is read.
  return std::string(field, strnlen(field, N));
}

}  // namespace

MetaDataExtractor::MetaDataExtractor() {
  // The lookups below need filled tables, so both fills come first; for a later extractor the
  // tables are filled already.
  initLutFormats();
  initColorSpaces();
  const auto iridas = lutFormatTable().find("Iridas");
  // Without an "Iridas" row the settings keep the values they were built with, and the fields set
  // below apply in either case. lutSettingsGiven is not touched, so this preset does not count as
  // settings given through setLutSettings.
  if (iridas != lutFormatTable().end()) settings.lutSettings = iridas->second;
  const auto rec709 = colorSpaceTable().find(ExtractorSettings::kDefaultColorSpace);
  settings.lutSettings.colorSpaceId = rec709 != colorSpaceTable().end() ? rec709->second : 0;
  settings.lutSettings.lutSize = 33;
  settings.lutSettings.includeCdl = false;
}

MetaDataExtractor::~MetaDataExtractor() = default;

void MetaDataExtractor::initLutFormats() { fillLutFormatTable(); }

void MetaDataExtractor::initColorSpaces() { fillColorSpaceTable(); }

// The leading :: picks the free function; without it the name would find this member, which would
// call itself without end.
std::string MetaDataExtractor::colorSpaceNameForId(int id) { return ::colorSpaceNameForId(id); }

int MetaDataExtractor::countDigits(uint64_t n) { return XmpSidecars::countDigits(n); }

std::vector<std::string> MetaDataExtractor::listColorSpaces() const {
  std::vector<std::string> names;
  for (const auto& entry : colorSpaceTable()) names.push_back(entry.first);
  return names;
}

std::vector<std::string> MetaDataExtractor::listLutFormats() const {
  std::vector<std::string> lines;
  for (const auto& [name, row] : lutFormatTable()) {
    // The widths are minimums: "Iridas" gets 19 blanks in front, while a name over 25 characters
    // or a size over 99 pushes the rest of its line to the right.
    std::string line = formatString("%25s  ", name.c_str());
    for (int size : row.lutSizes) line += formatString("%2d ", size);
    lines.push_back(line);
  }
  return lines;
}

void MetaDataExtractor::reportMessage(int level, const std::string& text) {
  message(static_cast<unsigned>(level), text);
}

void MetaDataExtractor::reportProgress(int32_t frameIndex) { progress(static_cast<long>(frameIndex)); }

// The lag frames belong to this range alone: a range without spare frames
// has none, whatever an earlier range had.
void MetaDataExtractor::prepareRange(uint32_t& first, int32_t& end, int32_t frameCount) {
  first = 0;
  end = frameCount;
  settings.lagOverplus = 0;
  // end is exclusive but rangeEnd is the last frame wanted, hence the + 1: with 100 frames, a
  // rangeEnd of 49 gives end 50. A negative rangeEnd, or one past the clip, leaves end at
  // frameCount.
  if (settings.rangeEnd >= 0 && settings.rangeEnd < frameCount) end = settings.rangeEnd + 1;
  // The end is settled first because the start is tested against it. A start behind the range but
  // still inside the clip leaves first at 0: with 100 frames, start 60 and rangeEnd 49 select
  // frames 0 to 49.
  if (settings.rangeStart >= 0 && settings.rangeStart < end)
    first = static_cast<uint32_t>(settings.rangeStart);
  else if (settings.rangeStart >= frameCount)
    first = static_cast<uint32_t>(frameCount - 1);
  settings.rangeFirst = first;
  reportMessage(1, formatString("Preparing range : %u-%u\n", first, static_cast<uint32_t>(end - 1)));
  if (!settings.lensLag) return;
  // The clip's last frame does not count as spare. With 100 frames, end 50 leaves 49 spare frames,
  // cut to 5, so end becomes 55; end 98 leaves one, and end 99 leaves none.
  const int spare = frameCount - end - 1;
  if (spare <= 0) return;
  settings.lagOverplus = std::min(spare, kMaxLagOverplus);
  // The caller receives the widened end and has to subtract getLagOverplus to find where the
  // selected range stops.
  end += settings.lagOverplus;
  reportMessage(1, formatString("Lag overplus: %u-%u, actual overplus: %d\n", first, static_cast<uint32_t>(end - 1),
                                settings.lagOverplus));
}

void MetaDataExtractor::setLutSettings(const LutExportSettings& given) {
  settings.lutSettings = given;
  settings.lutSettingsGiven = true;
}

void MetaDataExtractor::setCsvSeparator(const std::string& text) {
  std::string lower = text;
  // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative numbers,
  // for which its behaviour is undefined.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // "TAB" gives a tab, but "tabs" gives "t" and "; " gives ";". An empty text gives an empty
  // separator, as substr(0, 1) does not throw on it.
  if (text == "\\t" || lower == "tab")
    settings.csvSeparator = "\t";
  else
    settings.csvSeparator = text.substr(0, 1);
}

void MetaDataExtractor::setOutputFolder(const std::string& folder) {
  settings.outputFolder = normalizeCygdrivePath(folder);
}

void MetaDataExtractor::setLensSectionBorders(const std::string& first, const std::string& last) {
  settings.lensSectionFirst = first;
  settings.lensSectionLast = last;
}

int MetaDataExtractor::setRangeStart(int frame) {
  // prepareRange ignores only negative values, so once a start is stored here no later call can
  // unset it; 0 has the same effect as no start.
  settings.rangeStart = std::max(frame, 0);
  return 0;
}

int MetaDataExtractor::setRangeEnd(int frame) {
  // A negative end becomes 0, which makes prepareRange stop after frame 0 rather than take the
  // whole clip.
  settings.rangeEnd = std::max(frame, 0);
  return 0;
}

std::vector<MetaDataGroup> MetaDataExtractor::getCatalogueGroups(const std::string& outputSet) const {
  return outputSets.getCatalogueGroups(outputSet);
}

void MetaDataExtractor::storeCatalogueGroups(const std::string& outputSet, const std::vector<MetaDataGroup>& groups) {
  outputSets.storeCatalogueGroups(outputSet, groups);
}

void MetaDataExtractor::removeCatalogueGroups(const std::string& outputSet) {
  outputSets.removeCatalogueGroups(outputSet);
}

void MetaDataExtractor::loadEntryFilter(const std::vector<MetaDataGroup>& groups) {
  outputSets.loadEntryFilter(groups);
}

void MetaDataExtractor::filterGroups(std::vector<MetaDataGroup>& groups) {
  outputSets.filterGroups(groups, settings.lensSectionFirst, settings.lensSectionLast);
}

void MetaDataExtractor::fillGroups(std::vector<MetaDataGroup>& groups, const std::string& outputSet) {
  outputSets.fillGroups(groups, outputSet, settings.lensSectionFirst, settings.lensSectionLast);
}

void MetaDataExtractor::pickMasterTimecode(std::vector<MetaDataGroup>& groups) {
  OutputSetCatalogue::pickMasterTimecode(groups);
}

ErrorValue MetaDataExtractor::scanClip(const std::string& path) { return scan.scanClip(path); }

void MetaDataExtractor::getClipMetaData(const std::string& path, std::map<std::string, std::string>& keys) {
  // The lists are tested in a fixed order: QuickTime, sequences, camera MXF. The QuickTime reader
  // gets the path the scan listed, the other two the caller's own path. When no test fits, keys
  // stays as it was.
  scanClip(path);
  if (getQuicktimeClips().size() == 1)
    readQuicktimeKeys(getQuicktimeClips().front(), keys);
  else if (!getSequenceLists().empty() && path.find('[') == std::string::npos)
    readDpxSnapshotKeys(path, keys);
  else if (!getCameraMxfClips().empty())
    readMxfKeys(path, keys);
}

// The clip is opened once: the camera clip utility reads its track metadata,
// which changes no key, and frame 0's camera header. A snapshot of an MXF
// clip records its exposure index and white balance as a QuickTime clip's
// keys give them; here they come from that header, a field the camera left
// unset giving no key. A file the utility refuses throws to the caller.
void MetaDataExtractor::readMxfKeys(const std::string& path, std::map<std::string, std::string>& keys) {
  OpenedMxfClip clip(path, this);
  clip.util().loadTrackMetadata();
  KovaRawMeta::KovaFileHeaderV3 header;
  if (readFirstCameraHeader(clip.util(), header.bytes)) Clips::addCameraHeaderKeys(header, keys);
}

// A movie the clip reader opened has its keys read with the same settings.
void MetaDataExtractor::readQuicktimeKeys(const std::string& path, std::map<std::string, std::string>& keys) {
  try {
    OpenedQuicktimeClip clip(path, this);
    if (const Clips::ClipReader* movie = clip.clipReader()) {
      // The assignment replaces the whole map, whereas readDpxSnapshotKeys only adds keys that are
      // not there yet.
      keys = movie->info().keys;
      return;
    }
    QuicktimeUtil& reader = clip.util();
    reader.setMetadataVersion(3);
    reader.setUseDynamicMetadata(true);
    reader.setExtendedMetadata(false);
    reader.readStaticKeys(false);
    keys = reader.getKeyMap();
    Clips::checkPixelAspectRatio(keys);
  } catch (...) {
    // An exception of any type ends here as a level 4 report, whereas readMxfKeys lets it through
    // to the caller.
    reportMessage(4, "Failed to process quicktime:" + caughtFailureMessage() + "\n");
  }
}

// Only a regular file is read: a folder or a device is no DPX frame.
void MetaDataExtractor::readDpxSnapshotKeys(const std::string& path, std::map<std::string, std::string>& keys) {
  try {
    const std::string fileName = settings.utf8Paths ? fromUtf8(path) : path;
    bool found = false;
    KorinMetadataRecord record{};
    std::error_code ignored;
    // The error_code overload answers false instead of throwing when the path cannot be examined,
    // so that case ends in the "not found" report below.
    if (std::filesystem::is_regular_file(fileName, ignored)) {
      // The pointer closes the file on every way out, also when the reader throws, and does not
      // call fclose when fopen returned null.
      const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"), &std::fclose);
      if (file) {
        const ErrorValue result = readMetadataFromDpxFile(found, record, file.get());
        if (result.isError) reportMessage(4, result.message);
      }
    }
    if (!found) {
      reportMessage(1, "Metadata not found in DPX\n");
      return;
    }
    keys.emplace("com.kova.camera.look.name", recordText(record.lookName));
    keys.emplace("com.kova.camera.ExposureIndexAsa", recordText(record.exposureIndex));
    keys.emplace("com.kova.camera.WhiteBalanceKelvin", recordText(record.whiteBalance));
    keys.emplace("com.kova.camera.ColorGammaSxS", recordText(record.colorGamma));
  } catch (const std::exception& error) {
    reportMessage(4, std::string("Failed to read metadata from KORIN fpx file:") + error.what() + "\n");
  }
}

// The playback thread takes the header for the clip's metadata rows and its
// colour-space tests, so a header that could not be read must not look like
// one: every field then reads as not set.
void MetaDataExtractor::readMxfFileHeader(const std::string& path, uint8_t* header) {
  scanClip(path);
  // With no camera clip, or with several, nothing is written to header, so the caller has to set
  // the buffer beforehand to recognise this case.
  if (getCameraMxfClips().size() != 1) return;
  OpenedMxfClip clip(path, this);
  // The fill writes kSize bytes, so the caller's buffer must be at least that long.
  if (!readFirstCameraHeader(clip.util(), header)) std::memset(header, 0xFF, KovaRawMeta::KovaFileHeaderV3::kSize);
}

bool MetaDataExtractor::readFirstCameraHeader(KovaMxfUtil& camera, uint8_t* header) {
  const int32_t code = camera.readFrameHeader(0, header);
  if (code == 0) return true;
  reportMessage(
      4, "Failed to read the camera header of frame 0 of " + camera.getPath() + ": " + kovamxf_error_text(code) + "\n");
  return false;
}

bool MetaDataExtractor::hasLookFileSupport(const KovaRawMeta::KovaFileHeaderV3& header) {
  // As in colorSpaceNameForId, the :: keeps this member from calling itself.
  return ::hasLookFileSupport(header);
}

ExtractorParts MetaDataExtractor::parts() {
  return ExtractorParts{*this, settings, *this, outputs, scan, outputSets, checksums, looks, xmp, sequenceOutput};
}

void MetaDataExtractor::processClips() {
  // Filtering moves the borders along with the rows it drops, so each run starts again from the
  // full section. This also replaces whatever setLensSectionBorders stored before.
  settings.lensSectionFirst = "Lens Focus Distance";
  settings.lensSectionLast = "Lens Linear Iris";
  // Failures of an earlier run go first, so that getFailedOutputs and getFailedClips speak of this
  // run alone.
  outputs.clear();
  processingStarted();
  if (!getSequenceLists().empty()) SequenceBatch(parts()).processSequences();
  if (!getExrSequenceLists().empty()) SequenceBatch(parts()).processExrSequences();
  if (!getQuicktimeClips().empty()) QuicktimeClipBatch(parts()).processQuicktimeClips();
  if (!getMxfClips().empty()) MxfBatch(parts()).processMxfClips();
  if (!getCameraMxfClips().empty()) MxfBatch(parts()).processCameraMxfClips();
  processingFinished();
}

void MetaDataExtractor::processSingleMxf(const std::string& path) {
  // Look output stays on after the call and so applies to later runs too, until setLookOutput
  // turns it off.
  settings.lookOutput = true;
  outputs.clear();
  scan.addCameraMxfClip(path);
  MxfBatch(parts()).processCameraMxfClips();
}
