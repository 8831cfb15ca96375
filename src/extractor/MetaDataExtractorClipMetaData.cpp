#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "base/CodePageConversion.h"
#include "base/ErrorValue.h"
#include "clips/mxfmeta/KovaMxfUtil.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "clips/reader/ClipReader.h"
#include "clips/reader/ClipReadings.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/OpenedMxfClip.h"
#include "extractor/OpenedQuicktimeClip.h"
#include "metadata/KorinMetadataRecord.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/RawHeaderReaders.h"

namespace {

// A 32-byte record text up to its first NUL; a full field has none.
template <size_t N>
std::string recordText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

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
  } catch (const std::exception& error) {
    reportMessage(4, std::string("Failed to process quicktime:") + error.what() + "\n");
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
