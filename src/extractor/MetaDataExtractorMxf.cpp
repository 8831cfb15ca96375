#include <boost/thread/thread.hpp>
#include <cstring>
#include <exception>
#include <filesystem>

#include "base/ErrorValue.h"
#include "clips/mxfmeta/KovaMxfUtil.h"
#include "clips/mxfmeta/MxfUtil.h"
#include "extractor/ClipFileName.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/OpenedMxfClip.h"
#include "metadata/KovaFileHeaderV3.h"

namespace {

bool isMxfName(const std::string& name) { return hasClipExtension(name, "mxf"); }

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

// A single MXF file, or every MXF file below a folder. A failing folder walk
// is reported and the scan goes on with the sequences.
void MetaDataExtractor::scanMxf(const std::string& path, int& clips, int& frames) {
  const std::filesystem::path fsPath(path);
  if (isMxfName(fsPath.filename().string())) {
    singleClip = true;
    reportMessage(1, "Single Mxf file: " + quoted(path) + "\n");
    detectCameraMxfFrames(path, clips, frames);
    return;
  }
  std::error_code code;
  if (!std::filesystem::is_directory(fsPath, code)) return;
  reportMessage(1, "Scanning for Mxf ...\n");
  try {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(fsPath)) {
      if (!acceptDirectoryEntry(entry)) continue;
      boost::this_thread::interruption_point();
      const std::string entryPath = entry.path().string();
      if (!isMxfName(entryPath)) continue;
      reportMessage(1, "File: " + quoted(entryPath) + "\n");
      detectCameraMxfFrames(entryPath, clips, frames);
    }
  } catch (const std::filesystem::filesystem_error& error) {
    reportMessage(4, std::string("ERROR. ") + error.what() + "\n");
  }
}

void MetaDataExtractor::detectCameraMxfFrames(const std::string& path, int& clips, int& frames) {
  try {
    KovaMxfUtil camera(path, this);
    const uint64_t n = camera.getDuration();
    clipFrameCounts.emplace(path, static_cast<int>(n));
    reportMessage(1, "Detected KOVARAW frames: " + std::to_string(n) + "\n");
    if (n != 0) {
      frames += static_cast<int>(n);
      ++clips;
      cameraMxfClips.push_back(path);
    }
    return;
  } catch (const std::exception& error) {
    reportMessage(4, std::string("Mxf probing KOVARAW: ") + error.what() + ". No KOVARAW.\n");
  }
  MxfUtil pattern(path, this);
  const int n = static_cast<int>(pattern.estimateFrameCount());
  clipFrameCounts.emplace(path, n);
  reportMessage(1, "Mxf probing DNxHD: " + std::to_string(n) + " frames\n");
  if (n > 0) {
    frames += n;
    ++clips;
    mxfClips.push_back(path);
  }
}

// The playback thread takes the header for the clip's metadata rows and its
// colour-space tests, so a header that could not be read must not look like
// one: every field then reads as not set.
void MetaDataExtractor::readMxfFileHeader(const std::string& path, uint8_t* header) {
  scanClip(path);
  if (cameraMxfClips.size() != 1) return;
  OpenedMxfClip clip(path, this);
  if (!readFirstCameraHeader(clip.util(), header)) std::memset(header, 0xFF, KovaRawMeta::KovaFileHeaderV3::kSize);
}

bool MetaDataExtractor::readFirstCameraHeader(KovaMxfUtil& camera, uint8_t* header) {
  const int32_t code = camera.readFrameHeader(0, header);
  if (code == 0) return true;
  reportMessage(4, "Failed to read the camera header of frame 0 of " + camera.getPath() + ": " + kovamxf_error_text(code) +
                       "\n");
  return false;
}
