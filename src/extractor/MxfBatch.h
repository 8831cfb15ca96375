#pragma once

#include <string>

#include "extractor/ExtractorParts.h"

class KovaMxfUtil;

// The batch run over the MXF clips the last scan found.
class MxfBatch {
 public:
  explicit MxfBatch(const ExtractorParts& parts) : parts(parts) {}

  // The pattern-scanned MXF clips: each gives "<file name>.csv", one row per
  // frame whose dynamic metadata the scan finds. A clip that fails is
  // reported at level 4 and the next one follows.
  void processMxfClips();
  // The camera MXF clips: each gives "<file name>.csv" and by the settings
  // XMP sidecars, a checksum report, the KLF2 look exports of the recorded
  // look and one WAV file per sound channel.
  void processCameraMxfClips();

 private:
  void processCameraMxfClip(const std::string& path);
  void exportCameraMxfLook(KovaMxfUtil& clip, const std::string& base);

  ExtractorParts parts;
};
