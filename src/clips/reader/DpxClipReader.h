#pragma once
// DPX frames: one file, or a sequence given by its sequence name
// ("shot_1-100####.dpx"), each frame a file of its own.
#include "clips/reader/ClipReader.h"

class MetaDatumMap;

namespace Kova::Trelo {
struct ImageInfo;
}

namespace Clips {

class DpxClipReader : public ClipReader {
 public:
  const char* formatName() const override { return "DPX"; }
  bool stillFrames() const override { return true; }
  bool validSignature(const unsigned char* bytes, size_t size) const override;
  // The first frame's file of a sequence name.
  std::string signatureFile(const std::string& path) const override;
  void open(const std::string& path) override;
  void readFrame(int index, ClipImage& image) override;
  ClipFrameMetadata frameMetadata(int index) override;
  // The file of frame index.
  std::string frameFile(int index) const;

 private:
  // Reads frame index's header (and its pixels into image when given);
  // the frame's size.
  Kova::Trelo::ImageInfo readFile(int index, MetaDatumMap& meta, Tobel::img<unsigned short>* image) const;
  void readFirstHeader();
  void readEncoding();
};

}  // namespace Clips
