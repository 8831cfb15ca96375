#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "extractor/ExtractorParts.h"

class ImageBrowserOutput;
class KovaRawHeader;
class MetaDataGroup;

// The batch run over the frame sequences the last scan found.
class SequenceBatch {
 public:
  explicit SequenceBatch(const ExtractorParts& parts) : parts(parts) {}

  // Raw, sidecar and DPX sequences (".kov", ".kovmd", ".kox", ".dpx" in this
  // order). Each gives "<base>.csv", one row per frame of the range, and its
  // look, XMP and render-settings outputs. A sidecar sequence turns look
  // output and checksum reports off for itself only.
  void processSequences();
  // The OpenEXR sequences, each giving "<base>.csv".
  void processExrSequences();

 private:
  struct SequenceRun;
  // A format's step for one frame: the metadata groups of the frame at path,
  // which is open as file.
  using FrameReader =
      std::function<void(int index, const std::string& path, std::FILE* file, std::vector<MetaDataGroup>& groups)>;

  std::string sequenceOutputBase(const ImageBrowserOutput& sequence, int& nameCounter) const;
  // Names the sequence's report, announces it and sets its frame range.
  SequenceRun startSequence(const ImageBrowserOutput& sequence, int& nameCounter);
  // Each frame of the range that opens becomes one row of the report, with
  // the groups readFrame gives it.
  void readSequenceFrames(const ImageBrowserOutput& sequence, SequenceRun& run, const FrameReader& readFrame);
  // Reports the frames read and writes the report.
  void finishSequence(SequenceRun& run);
  static std::string sequenceFramePath(const ImageBrowserOutput& sequence, const std::string& name, int frameCount,
                                       int index);
  std::FILE* openSequenceFrame(const std::string& path);
  void readSequenceFrameHeader(const std::string& extension, int index, KovaRawHeader& holder, std::FILE* file);
  void writeSequenceRow(int index, std::vector<MetaDataGroup>& groups, SequenceRun& run);
  void processRawSequence(const std::string& extension, const ImageBrowserOutput& sequence, int& nameCounter);

  ExtractorParts parts;
};
