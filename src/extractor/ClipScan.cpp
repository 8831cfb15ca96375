/*
 * Looks through a path in three steps, QuickTime, MXF and frame sequences, filling the result
 * lists and adding up the clip and frame totals sent with the finish signal. A path naming a
 * QuickTime file with frames, or an MXF file, sets singleClip, which skips the remaining steps.
 * The folder steps share one walk that hands matching entries to a callback and turns its failure
 * into a refused clip; for a single file the failure reaches scanClip and becomes its result. Each
 * scan clears what the last one found.
 */
#include "extractor/ClipScan.h"

#include <boost/thread/thread.hpp>
#include <cctype>
#include <cstring>
#include <exception>
#include <filesystem>
#include <locale>

#include "base/CaughtFailureMessage.h"
#include "base/ErrorValue.h"
#include "clips/mxf/kovamxf.h"
#include "clips/mxfmeta/KovaMxfUtil.h"
#include "clips/mxfmeta/MxfUtil.h"
#include "clips/qtmeta/QuicktimeUtil.h"
#include "clips/reader/ClipReaderRegistry.h"
#include "extractor/CygdrivePath.h"
#include "extractor/ExtractorSettings.h"
#include "extractor/ExtractorSignals.h"
#include "fileio/SequenceFileName.h"
#include "fileio/SequenceList.h"
#include "metadata/MetaDataInterface.h"

namespace {

// Sequence extensions in the order they are looked for; OpenEXR frames are
// kept apart and not counted.
const char* const kSequenceExtensions[] = {".kov", ".kox", ".kovmd", ".dpx", ".exr"};
constexpr const char* kExrExtension = ".exr";

// The null test has to come first: formatOf can give null, which strcmp must not be passed.
bool isBatchClipOf(const std::string& name, const char* format) {
  const char* taken = Clips::ClipReaderRegistry::formatOf(name, Clips::ClipReaderRegistry::kBatch);
  return taken != nullptr && std::strcmp(taken, format) == 0;
}

bool isQuicktimeName(const std::string& name) { return isBatchClipOf(name, "QuickTime"); }

std::string quotedPath(const std::string& path) { return "\"" + path + "\""; }

// A missing list counts as 0, which is the case for each extension when the sequence step was
// skipped.
size_t sequenceCount(const ClipScan::SequenceLists& lists, const char* extension) {
  const auto found = lists.find(extension);
  return found == lists.end() ? 0 : found->second.size();
}

bool isMxfName(const std::string& name) { return isBatchClipOf(name, "MXF"); }

}  // namespace

bool ClipScan::acceptDirectoryEntry(const std::filesystem::directory_entry& entry) {
  std::string path = entry.path().string();
  // Capitals are written into the local copy so that the search ignores case; the skip report
  // therefore shows the path in capitals.
  std::use_facet<std::ctype<char>>(std::locale()).toupper(path.data(), path.data() + path.size());
  if (path.find(".APPLEDOUBLE") == std::string::npos) return true;
  owner.reportMessage(1, "Skipping special file/folder: " + path + "\n");
  return false;
}

ErrorValue ClipScan::scanClip(const std::string& path) {
  signals.scanStarted();
  // The steps below see only the normalized path, so a single clip is listed and keyed in the
  // frame counts under that form, not under the caller's spelling.
  const std::string normalized = normalizeCygdrivePath(path);
  int clips = 0;
  int frames = 0;
  singleClip = false;
  quicktimeClips.clear();
  clipFrameCounts.clear();
  mxfClips.clear();
  sequenceLists.clear();
  exrSequenceLists.clear();
  cameraMxfClips.clear();
  refusedClips.clear();
  ErrorValue result;
  try {
    scanQuicktime(normalized, clips, frames);
    if (!singleClip) scanMxf(normalized, clips, frames);
    if (!singleClip) scanSequences(normalized, clips, frames, result);
    // Recomputes the flag from the lists, so a folder holding exactly one clip also counts as
    // single. ".kovmd" sequences are left out here although they add to the clip total: one ".kov"
    // beside one ".kovmd" gives found = 1. A lone ".exr" sequence also gives 1, while the clip
    // total stays 0.
    size_t found = quicktimeClips.size() + mxfClips.size() + cameraMxfClips.size();
    for (const char* extension : {".kov", ".kox", ".dpx"}) found += sequenceCount(sequenceLists, extension);
    found += sequenceCount(exrSequenceLists, kExrExtension);
    singleClip = found == 1;
  } catch (const ErrorValue& error) {
    result = error;
  } catch (const std::exception& error) {
    result = ErrorValue("%s", error.what());
  }
  // Sent after a caught failure as well, with the totals reached by then.
  signals.scanFinished(static_cast<long>(clips), static_cast<long>(frames));
  return result;
}

void ClipScan::scanFolder(const std::filesystem::path& folder, const std::string& announcement,
                          bool (*isClip)(const std::string&), const std::function<void(const std::string&)>& take,
                          const std::string& failurePrefix) {
  std::error_code code;
  // The error_code overload gives false for a path that does not exist instead of throwing, so a
  // sequence pattern or a plain file passes through without a report.
  if (!std::filesystem::is_directory(folder, code)) return;
  owner.reportMessage(1, announcement);
  try {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      if (!acceptDirectoryEntry(entry)) continue;
      // An interruption throws boost::thread_interrupted, which is no std::exception: it passes
      // the handlers here and in scanClip and ends the whole scan. Inside the inner try a
      // catch-all would turn it into a refused clip.
      boost::this_thread::interruption_point();
      const std::string entryPath = entry.path().string();
      if (!isClip(entryPath)) continue;
      owner.reportMessage(1, "File: " + quotedPath(entryPath) + "\n");
      // The inner try keeps one unreadable clip from ending the walk. Only filesystem errors of
      // the walk itself reach the outer handler, and the clips taken before them stay listed.
      try {
        take(entryPath);
      } catch (const ErrorValue&) {
        refuse(entryPath);
      } catch (const std::exception&) {
        refuse(entryPath);
      }
    }
  } catch (const std::filesystem::filesystem_error& error) {
    owner.reportMessage(4, failurePrefix + error.what() + "\n");
  }
}

// Called while the clip's failure is handled.
void ClipScan::refuse(const std::string& path) {
  refusedClips.push_back({path, caughtFailureMessage()});
  owner.reportMessage(4, "Refused: " + quotedPath(path) + ": " + refusedClips.back().reason + "\n");
}

// A single QuickTime file, or every QuickTime file below a folder. A clip
// without frames is not listed; a folder walk that fails is reported and the
// scan goes on with the other clip kinds.
void ClipScan::scanQuicktime(const std::string& path, int& clips, int& frames) {
  const std::filesystem::path fsPath(path);
  if (isQuicktimeName(fsPath.filename().string())) {
    owner.reportMessage(1, "Single QuickTime file: " + quotedPath(path) + "\n");
    const int64_t n = countQuicktimeFrames(path);
    if (n < 0)
      owner.reportMessage(4, "Could not determine total frame count\n");
    else
      owner.reportMessage(1, "Valid frames: " + std::to_string(n) + "\n");
    // With no frames singleClip stays false, so scanClip goes on to the MXF and sequence steps
    // with the same path.
    if (n > 0) {
      frames += static_cast<int>(n);
      ++clips;
      quicktimeClips.push_back(path);
      singleClip = true;
    }
    return;
  }
  scanFolder(
      fsPath, "Scanning for QuickTime ...", isQuicktimeName,
      [&](const std::string& entryPath) {
        const int64_t n = countQuicktimeFrames(entryPath);
        owner.reportMessage(1, "Valid frames: " + std::to_string(n) + "\n");
        // The totals change only after the count succeeded, so a refused clip adds nothing to
        // them.
        if (n > 0) {
          frames += static_cast<int>(n);
          ++clips;
          quicktimeClips.push_back(entryPath);
        }
      },
      "");
}

// The clip's frame count, with its size and first frame reported; -1 when it
// cannot be counted. A clip that is no QuickTime movie throws.
int64_t ClipScan::countQuicktimeFrames(const std::string& path) {
  try {
    QuicktimeUtil reader(path, &owner);
    reader.setMetadataVersion(settings.metadataVersion);
    // The size is shown in whole units, rounded down: 5000000 bytes / 1048576 gives 4 MByte. The
    // report is left without a line end because the caller completes the line with the valid
    // frames.
    const int64_t size = reader.getFileSize();
    const int64_t firstFrame = reader.findFirstFrameOffset();
    owner.reportMessage(
        1, "Size: " + std::to_string(size / 1048576) + " MByte / 1st Frame at: " + std::to_string(firstFrame) + " / ");
    const int64_t n = reader.getFrameCount();
    // Kept even for a count of 0, so the frame counts can hold paths that are in no clip list.
    clipFrameCounts.emplace(path, static_cast<int>(n));
    return n;
  } catch (int) {
    owner.reportMessage(4, "Cannot access: " + path + "\n");
    return 0;
  }
}

// Every sequence list is kept, empty or not, so that the lists show the
// sequence step ran; the last extension's search gives the result.
void ClipScan::scanSequences(const std::string& path, int& clips, int& frames, ErrorValue& result) {
  owner.reportMessage(1, "Scanning ...\n");
  for (const char* extension : kSequenceExtensions) {
    std::vector<ImageBrowserOutput> found;
    result = getSequenceList(path, found, {extension});
    SequenceLists& lists = std::string(extension) == kExrExtension ? exrSequenceLists : sequenceLists;
    lists.emplace(extension, found);
  }
  for (const auto& entry : sequenceLists) {
    boost::this_thread::interruption_point();
    for (const ImageBrowserOutput& sequence : entry.second) {
      // The length is worked out from the sequence's name with its range, so the form of that name
      // must stay one getSequenceLength can read.
      frames += getSequenceLength(sequence.getNameWithRange("#"));
      ++clips;
    }
  }
}

// A single MXF file, or every MXF file below a folder. A failing folder walk
// is reported and the scan goes on with the sequences.
void ClipScan::scanMxf(const std::string& path, int& clips, int& frames) {
  const std::filesystem::path fsPath(path);
  if (isMxfName(fsPath.filename().string())) {
    // Set before probing, so the sequence step is skipped even if no frames turn up; scanClip then
    // sets the flag back to false, as the lists are empty.
    singleClip = true;
    owner.reportMessage(1, "Single Mxf file: " + quotedPath(path) + "\n");
    detectCameraMxfFrames(path, clips, frames);
    return;
  }
  scanFolder(
      fsPath, "Scanning for Mxf ...\n", isMxfName,
      [&](const std::string& entryPath) { detectCameraMxfFrames(entryPath, clips, frames); }, "ERROR. ");
}

void ClipScan::detectCameraMxfFrames(const std::string& path, int& clips, int& frames) {
  // The camera reader goes first and the pattern search is the fallback. The duration error thrown
  // again below is not caught by the catch-all beside it, since handlers of one try do not cover
  // each other; it leaves the method, to be refused by scanFolder or returned by scanClip.
  try {
    KovaMxfUtil camera(path, &owner);
    const uint64_t n = camera.getDuration();
    clipFrameCounts.emplace(path, static_cast<int>(n));
    owner.reportMessage(1, "Detected KOVARAW frames: " + std::to_string(n) + "\n");
    if (n != 0) {
      frames += static_cast<int>(n);
      ++clips;
      cameraMxfClips.push_back(path);
    }
    // A clip the camera reader could open ends here even with 0 frames, and is not probed by
    // pattern.
    return;
  } catch (const ErrorValue& error) {
    // A camera clip claiming more frames than it holds is damaged, no clip
    // of another tool: probing its frames by pattern would hide that.
    if (error.code == KOVAMXF_ERR_DURATION) throw ErrorValue(error.code, "%s", kovamxf_error_text(error.code));
    owner.reportMessage(4, "Mxf probing KOVARAW: " + error.message + ". No KOVARAW.\n");
  } catch (...) {
    owner.reportMessage(4, "Mxf probing KOVARAW: " + caughtFailureMessage() + ". No KOVARAW.\n");
  }
  MxfUtil pattern(path, &owner);
  const int n = static_cast<int>(pattern.estimateFrameCount());
  clipFrameCounts.emplace(path, n);
  owner.reportMessage(1, "Mxf probing DNxHD: " + std::to_string(n) + " frames\n");
  if (n > 0) {
    frames += n;
    ++clips;
    mxfClips.push_back(path);
  }
}
