#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/CodePageConversion.h"
#include "base/ErrorValue.h"
#include "extractor/MetaDataExtractor.h"
#include "metadata/KorinMetadataRecord.h"
#include "metadata/RawHeaderReaders.h"

namespace {

// A 32-byte record text up to its first NUL; a full field has none.
template <size_t N>
std::string recordText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

void MetaDataExtractor::getClipMetaData(const std::string& path, std::map<std::string, std::string>& keys) {
  scanClip(path);
  if (!sequenceLists.empty() && path.find('[') == std::string::npos) readDpxSnapshotKeys(path, keys);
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
