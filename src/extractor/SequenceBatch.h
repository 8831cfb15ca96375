#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

class ImageBrowserOutput;
class KovaRawHeader;
class MetaDataExtractor;
class MetaDataGroup;

// The batch run over the frame sequences the extractor's last scan found.
class SequenceBatch {
 public:
  explicit SequenceBatch(MetaDataExtractor& extractor) : extractor(extractor) {}

  // Raw, sidecar and DPX sequences (".kov", ".kovmd", ".kox", ".dpx" in this
  // order). Each gives "<base>.csv", one row per frame of the range, and its
  // look, XMP and render-settings outputs. A sidecar sequence turns look
  // output and checksum reports off for itself only.
  void processSequences();
  // The OpenEXR sequences, each giving "<base>.csv".
  void processExrSequences();

 private:
  std::string sequenceOutputBase(const ImageBrowserOutput& sequence, int& nameCounter) const;
  static std::string sequenceFramePath(const ImageBrowserOutput& sequence, const std::string& name, int frameCount,
                                       int index);
  std::FILE* openSequenceFrame(const std::string& path);
  void readSequenceFrameHeader(const std::string& extension, int index, KovaRawHeader& holder, std::FILE* file);
  void writeSequenceRow(int index, std::vector<MetaDataGroup>& groups, std::stringstream& rows,
                        std::vector<std::string>& columns, std::vector<std::string>& keys);
  void processRawSequence(const std::string& extension, const ImageBrowserOutput& sequence, int& nameCounter);

  MetaDataExtractor& extractor;
};
