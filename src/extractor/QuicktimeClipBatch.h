#pragma once

#include <string>
#include <vector>

#include "extractor/ExtractorParts.h"

class MetaDataGroup;
class QuicktimeUtil;

// The batch run over the QuickTime clips the last scan found.
class QuicktimeClipBatch {
 public:
  explicit QuicktimeClipBatch(const ExtractorParts& parts) : parts(parts) {}

  // Each clip gives "<file name>.csv", one row per frame of the range, and
  // by the settings the camera's XML look, the KLF2 look exports of its look
  // keys and its frame-line XML. A clip that fails is reported at level 4 and
  // the next one follows.
  void processQuicktimeClips();
  // What a QuickTime frame's report takes from its groups: the look target
  // colour space becomes the owner's colour-space name, and the
  // generated timecode becomes the frame's "Master TC".
  void fixUpQuicktimeFrame(std::vector<MetaDataGroup>& groups);

 private:
  void processQuicktimeClip(const std::string& path);
  void writeQuicktimeLookXml(const QuicktimeUtil& reader);
  void exportQuicktimeLook(QuicktimeUtil& reader, const std::string& base);
  void writeFramelineXml(QuicktimeUtil& reader, const std::string& base);

  ExtractorParts parts;
};
