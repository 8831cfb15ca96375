#include "extractor/MetaDataExtractor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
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
#include "extractor/LutFormatTables.h"
#include "extractor/MxfBatch.h"
#include "extractor/OpenedMxfClip.h"
#include "extractor/OpenedQuicktimeClip.h"
#include "extractor/QuicktimeClipBatch.h"
#include "extractor/SequenceBatch.h"
#include "metadata/CameraDeviceInformation.h"
#include "metadata/KorinMetadataRecord.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"
#include "metadata/RawHeaderReaders.h"

namespace {

constexpr int kMaxLagOverplus = 5;
constexpr const char* kDefaultColorSpace = "REC-709";

// A 32-byte record text up to its first NUL; a full field has none.
template <size_t N>
std::string recordText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

constexpr int kCameraProduct = 780;
constexpr int kSupName = 736;
constexpr uint32_t kNotSet32 = 0xFFFFFFFFu;
constexpr uint16_t kNotSet16 = 0xFFFFu;

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Creates path as a new empty file; false only when an entry of that name
// (a link included, never followed) is there already. Any other failure
// leaves the name to the write, which reports it.
bool claimName(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno != EEXIST;
  ::close(fd);
  return true;
}

}  // namespace

MetaDataExtractor::MetaDataExtractor() {
  initLutFormats();
  initColorSpaces();
  const auto iridas = lutFormatTable().find("Iridas");
  if (iridas != lutFormatTable().end()) lutSettings = iridas->second;
  const auto rec709 = colorSpaceTable().find(kDefaultColorSpace);
  lutSettings.colorSpaceId = rec709 != colorSpaceTable().end() ? rec709->second : 0;
  lutSettings.lutSize = 33;
  lutSettings.includeCdl = false;
  colorSpaceName = kDefaultColorSpace;
}

MetaDataExtractor::~MetaDataExtractor() = default;

void MetaDataExtractor::initLutFormats() { fillLutFormatTable(); }

void MetaDataExtractor::initColorSpaces() { fillColorSpaceTable(); }

std::string MetaDataExtractor::colorSpaceNameForId(int id) {
  for (const auto& [name, value] : colorSpaceTable())
    if (value == id) return name;
  return std::string();
}

int MetaDataExtractor::countDigits(uint64_t n) { return n <= 9 ? 1 : 1 + countDigits(n / 10); }

std::vector<std::string> MetaDataExtractor::listColorSpaces() const {
  std::vector<std::string> names;
  for (const auto& entry : colorSpaceTable()) names.push_back(entry.first);
  return names;
}

std::vector<std::string> MetaDataExtractor::listLutFormats() const {
  std::vector<std::string> lines;
  for (const auto& [name, row] : lutFormatTable()) {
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

void MetaDataExtractor::resetClipState() {
  lagOverplus = 0;
  colorSpaceName = kDefaultColorSpace;
}

// The lag frames belong to this range alone: a range without spare frames
// has none, whatever an earlier range had.
void MetaDataExtractor::prepareRange(uint32_t& first, int32_t& end, int32_t frameCount) {
  first = 0;
  end = frameCount;
  lagOverplus = 0;
  if (rangeEnd >= 0 && rangeEnd < frameCount) end = rangeEnd + 1;
  if (rangeStart >= 0 && rangeStart < end)
    first = static_cast<uint32_t>(rangeStart);
  else if (rangeStart >= frameCount)
    first = static_cast<uint32_t>(frameCount - 1);
  rangeFirst = first;
  reportMessage(1, formatString("Preparing range : %u-%u\n", first, static_cast<uint32_t>(end - 1)));
  if (!lensLag) return;
  const int spare = frameCount - end - 1;
  if (spare <= 0) return;
  lagOverplus = std::min(spare, kMaxLagOverplus);
  end += lagOverplus;
  reportMessage(1, formatString("Lag overplus: %u-%u, actual overplus: %d\n", first, static_cast<uint32_t>(end - 1),
                                lagOverplus));
}

void MetaDataExtractor::setLutSettings(const LutExportSettings& settings) {
  lutSettings = settings;
  lutSettingsGiven = true;
}

void MetaDataExtractor::setCsvSeparator(const std::string& text) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (text == "\\t" || lower == "tab")
    csvSeparator = "\t";
  else
    csvSeparator = text.substr(0, 1);
}

void MetaDataExtractor::setOutputFolder(const std::string& folder) { outputFolder = normalizeCygdrivePath(folder); }

void MetaDataExtractor::setLensSectionBorders(const std::string& first, const std::string& last) {
  lensSectionFirst = first;
  lensSectionLast = last;
}

int MetaDataExtractor::setRangeStart(int frame) {
  rangeStart = std::max(frame, 0);
  return 0;
}

int MetaDataExtractor::setRangeEnd(int frame) {
  rangeEnd = std::max(frame, 0);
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
  outputSets.filterGroups(groups, lensSectionFirst, lensSectionLast);
}

void MetaDataExtractor::fillGroups(std::vector<MetaDataGroup>& groups, const std::string& outputSet) {
  outputSets.fillGroups(groups, outputSet, lensSectionFirst, lensSectionLast);
}

void MetaDataExtractor::pickMasterTimecode(std::vector<MetaDataGroup>& groups) {
  OutputSetCatalogue::pickMasterTimecode(groups);
}

ErrorValue MetaDataExtractor::scanClip(const std::string& path) { return scan.scanClip(path); }

void MetaDataExtractor::getClipMetaData(const std::string& path, std::map<std::string, std::string>& keys) {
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
    reportMessage(4, "Failed to process quicktime:" + caughtFailureMessage() + "\n");
  }
}

// Only a regular file is read: a folder or a device is no DPX frame.
void MetaDataExtractor::readDpxSnapshotKeys(const std::string& path, std::map<std::string, std::string>& keys) {
  try {
    const std::string fileName = utf8Paths ? fromUtf8(path) : path;
    bool found = false;
    KorinMetadataRecord record{};
    std::error_code ignored;
    if (std::filesystem::is_regular_file(fileName, ignored)) {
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
  if (getCameraMxfClips().size() != 1) return;
  OpenedMxfClip clip(path, this);
  if (!readFirstCameraHeader(clip.util(), header)) std::memset(header, 0xFF, KovaRawMeta::KovaFileHeaderV3::kSize);
}

bool MetaDataExtractor::readFirstCameraHeader(KovaMxfUtil& camera, uint8_t* header) {
  const int32_t code = camera.readFrameHeader(0, header);
  if (code == 0) return true;
  reportMessage(
      4, "Failed to read the camera header of frame 0 of " + camera.getPath() + ": " + kovamxf_error_text(code) + "\n");
  return false;
}

void MetaDataExtractor::reportCrcCheck(uint64_t total) {
  if (crcVerifiedCount == 0 && crcMismatchCount == 0) return;
  reportMessage(2, "Finished (CRC Check): Verified " + std::to_string(crcVerifiedCount) + "/" + std::to_string(total) +
                       ". Mismatch: " + std::to_string(crcMismatchCount) + "\n");
  if (crcMismatchCount != 0) reportMessage(4, " Checksum Error in: " + std::to_string(crcMismatchCount) + " frames\n");
}

int MetaDataExtractor::resetCrcCounters() {
  crcVerifiedCount = 0;
  crcMismatchCount = 0;
  return 0;
}

bool MetaDataExtractor::hasLookFileSupport(const KovaRawMeta::KovaFileHeaderV3& header) {
  const uint32_t familyWord = header.u32(KovaRawMeta::HeaderField::kCameraTypeId);
  const uint16_t typeWord = header.u16(KovaRawMeta::HeaderField::kCameraSubProduct);
  if (familyWord == kNotSet32 || typeWord == kNotSet16) return false;
  const std::string family = KovaRawMeta::cameraFamilyToText(familyWord);
  const std::string type = KovaRawMeta::cameraTypeToText(typeWord, header.u16(kCameraProduct), header.bytes + kSupName);
  if (contains(family, "VESTA") && (contains(type, "ZQJ") || contains(type, "ZQV"))) return true;
  if (contains(family, "JZ") && (contains(type, "4:3") || contains(type, "W") || contains(type, "ZQJ"))) return true;
  return contains(family, "KORIN") || contains(family, "VESTA TIKO");
}

std::string MetaDataExtractor::claimUniqueFileName(const std::string& path) {
  if (claimName(path)) return path;
  const std::filesystem::path original(path);
  const std::filesystem::path folder = original.has_parent_path() ? original.parent_path() : ".";
  const std::string stem = original.stem().string();
  const std::string extension = original.extension().string();
  for (unsigned n = 1;; ++n) {
    const std::string candidate = folder.string() + "/" + stem + " copy (" + std::to_string(n) + ")" + extension;
    if (claimName(candidate)) return candidate;
  }
}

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

std::string MetaDataExtractor::clipOutputBase(const std::string& path) const {
  const std::string name = std::filesystem::path(path).filename().string();
  return outputFolder.empty() ? name : normalizeCygdrivePath(outputFolder + "/" + name);
}
