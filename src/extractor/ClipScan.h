#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fileio/ImageBrowserOutput.h"

class ErrorValue;
class MetaDataInterface;
struct ExtractorSettings;
struct ExtractorSignals;

// What a clip path holds: its QuickTime clips, camera and other MXF clips and
// frame sequences, each with its frame count. The clip readers it opens are
// given the owner, which takes the reports; the scan's start and end go to
// the signals.
class ClipScan {
 public:
  using SequenceLists = std::map<std::string, std::vector<ImageBrowserOutput>>;
  // A clip of a folder that could not be read, and why.
  struct RefusedClip {
    std::string path;
    std::string reason;
  };

  ClipScan(MetaDataInterface& owner, const ExtractorSettings& settings, ExtractorSignals& signals)
      : owner(owner), settings(settings), signals(signals) {}
  ClipScan(const ClipScan&) = delete;
  ClipScan& operator=(const ClipScan&) = delete;

  // Finds the clips and frame sequences of a path and counts their frames:
  // the ".kov", ".kox", ".kovmd" and ".dpx" sequences go to the sequence
  // lists, ".exr" sequences to their own.
  ErrorValue scanClip(const std::string& path);
  // False, with a report, for the resource-fork entries some servers keep
  // beside media files (".APPLEDOUBLE" in the path, in any case).
  bool acceptDirectoryEntry(const std::filesystem::directory_entry& entry);
  // Sorts an MXF file into the camera clips (read through the camera clip
  // utility) or the other MXF clips (a frame count estimated by pattern
  // search), and counts it. A camera clip claiming more frames than it
  // holds throws.
  void detectCameraMxfFrames(const std::string& path, int& clips, int& frames);
  // Adds a camera MXF clip to those the last scan found.
  void addCameraMxfClip(const std::string& path) { cameraMxfClips.push_back(path); }

  // What the last scan found.
  const std::vector<std::string>& getQuicktimeClips() const { return quicktimeClips; }
  const std::vector<std::string>& getMxfClips() const { return mxfClips; }
  const std::vector<std::string>& getCameraMxfClips() const { return cameraMxfClips; }
  const SequenceLists& getSequenceLists() const { return sequenceLists; }
  const SequenceLists& getExrSequenceLists() const { return exrSequenceLists; }
  const std::map<std::string, int>& getClipFrameCounts() const { return clipFrameCounts; }
  // The clips of a folder that could not be read: the scan goes on without
  // them, each reported at level 4 with its reason.
  const std::vector<RefusedClip>& getRefusedClips() const { return refusedClips; }
  bool isSingleClip() const { return singleClip; }

 private:
  // Every file below folder whose name isClip, each reported and given to
  // take; nothing when folder is no folder. A clip take cannot read is
  // refused and the walk goes on; a failing walk is reported, after
  // failurePrefix, and ends the walk.
  void scanFolder(const std::filesystem::path& folder, const std::string& announcement,
                  bool (*isClip)(const std::string&), const std::function<void(const std::string&)>& take,
                  const std::string& failurePrefix);
  // Lists the clip whose failure is being handled as refused, with its
  // reason, and reports it.
  void refuse(const std::string& path);
  void scanQuicktime(const std::string& path, int& clips, int& frames);
  int64_t countQuicktimeFrames(const std::string& path);
  void scanSequences(const std::string& path, int& clips, int& frames, ErrorValue& result);
  void scanMxf(const std::string& path, int& clips, int& frames);

  MetaDataInterface& owner;
  const ExtractorSettings& settings;
  ExtractorSignals& signals;
  SequenceLists sequenceLists;
  SequenceLists exrSequenceLists;
  std::vector<std::string> quicktimeClips;
  std::vector<std::string> mxfClips;
  std::vector<std::string> cameraMxfClips;
  std::map<std::string, int> clipFrameCounts;
  std::vector<RefusedClip> refusedClips;
  bool singleClip = false;
};
