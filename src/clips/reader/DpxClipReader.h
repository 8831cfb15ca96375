#pragma once
// DPX frames: one file, or a sequence given by its sequence name
// ("shot_1-100####.dpx"), each frame a file of its own.
#include "clips/reader/ClipReader.h"

#include "metadata/KorinMetadataRecord.h"

class MetaDatumMap;

namespace Clips {

class DpxClipReader : public ClipReader {
 public:
  static constexpr const char* kFormat = "DPX";
  static constexpr ClipTraits kTraits{.stillFrames = true};

  const char* formatName() const override { return kFormat; }
  ClipTraits traits() const override { return kTraits; }
  bool validSignature(const unsigned char* bytes, size_t size) const override;
  // The first frame's file of a sequence name.
  std::string signatureFile(const std::string& path) const override;
  void open(const std::string& path) override;
  void readFrame(int index, ClipImage& image) override;
  ClipFrameMetadata frameMetadata(int index) override;
  // The file of frame index.
  std::string frameFile(int index) const;
  // The same, throwing kFrameMissing when a sequence's frame file is gone.
  std::string presentFrameFile(int index) const;

 private:
  // What a frame file says of itself, read without its pixels.
  struct FrameFacts {
    uint32_t width = 0;
    uint32_t height = 0;
    // The television header's rate; 0 when unset or no rate.
    double rate = 0.0;
    // Whether the reader decodes the pixels of the first image element.
    bool decodable = true;
    // The first image element's bits a sample; 0 when the header is too short.
    int bitSize = 0;
    bool snapshotFound = false;
    KorinMetadataRecord snapshot{};
  };

  // False when the file cannot be read or is no DPX.
  bool readFacts(const std::string& file, FrameFacts& facts) const;
  void readEncoding(const FrameFacts& facts);
  static ErrorValue undecodable(const FrameFacts& facts);
  static void confirmReadable(const std::string& file);
  static ClipFrameMetadata metadataOf(const MetaDatumMap& meta);

  int mLastIndex = -1;
  ClipFrameMetadata mLastFrame;
};

}  // namespace Clips
