#pragma once
// ProRes MXF clips, the camera's and other tools', on the MXF clip
// container. The decoder and both buffers live as long as the reader.
#include <cstdint>
#include <memory>
#include <vector>

#include "clips/reader/ClipReader.h"
#include "clips/reader/DecodedFrameSize.h"

struct ProResDecoderBox;
struct ProResPixelBuffer;

namespace KovaFileIO {
class MxfContainer;
}

namespace Clips {

class MxfClipReader : public ClipReader {
 public:
  MxfClipReader();
  ~MxfClipReader() override;

  static constexpr const char* kFormat = "MXF";
  static constexpr ClipTraits kTraits{.frameHeaders = true, .recordedLook = RecordedLook::kFrameHeaders};

  const char* formatName() const override { return kFormat; }
  ClipTraits traits() const override { return kTraits; }
  bool validSignature(const unsigned char* bytes, size_t size) const override;
  void open(const std::string& path) override;
  void readFrame(int index, ClipImage& image) override;
  ClipFrameMetadata frameMetadata(int index) override;
  // The container the clip was opened with; throws before open.
  KovaFileIO::MxfContainer& container();

 private:
  struct DecoderCloser {
    void operator()(ProResDecoderBox* decoder) const;
  };

  void readFirstHeader();
  // The per-frame time code texts from the timecode component's start; a
  // clip without a usable one plays without them.
  void readTimecodes();
  // Reads frame's picture bytes into the compressed buffer (unless they are
  // there from the last read); returns their size.
  uint32_t readPicture(int index);
  void decodeInto(int index, uint32_t size, const ProResPixelBuffer& pixels);
  // The size frame index decodes at, its picture bytes read: its own
  // header's, checked against the container's.
  FrameSize pictureSize(int index, uint32_t size);
  // The first frame's own size when it agrees with the container's; one
  // that cannot be decoded leaves the container's, and says why when read.
  void readFirstPictureSize();

  std::unique_ptr<KovaFileIO::MxfContainer> mContainer;
  std::unique_ptr<ProResDecoderBox, DecoderCloser> mDecoder;
  std::vector<uint8_t> mCompressed;
  int mCompressedIndex = -1;
  uint32_t mCompressedSize = 0;
  uint64_t mFileSize = 0;
};

}  // namespace Clips
