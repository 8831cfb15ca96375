#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KovaRawHeader;
class ThreadPool;
struct ProResDecoderBox;

namespace GuiComponents {
class Image;
}

namespace KovaFileIO {
class MxfContainer;
}

// Decodes the ProRes frames of an MXF clip into 16-bit RGB on the GPU, with
// each frame's camera header. The decoder and both buffers live as long as
// the renderer and serve every clip it opens; one thread uses an instance.
class MxfProResClipRenderer {
 public:
  // The pool is kept for the caller; decoding runs on the decoder's own workers.
  explicit MxfProResClipRenderer(ThreadPool* threadPool);
  MxfProResClipRenderer(const MxfProResClipRenderer&) = delete;
  MxfProResClipRenderer& operator=(const MxfProResClipRenderer&) = delete;
  ~MxfProResClipRenderer();

  // Opens the clip and drops the previous one. Throws the container's ErrorValue.
  void open(const std::string& path);
  // Throws ErrorValue when no clip is open.
  KovaFileIO::MxfContainer& getContainer();
  // Decodes frame into target and writes its camera header (all zero for a
  // clip of another tool, which has none). Throws ErrorValue.
  void renderFrame(int frame, KovaRawHeader& header, GuiComponents::Image& target);

 private:
  struct DecoderCloser {
    void operator()(ProResDecoderBox* decoder) const;
  };

  void readCameraHeader(uint64_t frame, KovaRawHeader& header);
  // Reads frame's picture bytes into the compressed buffer; returns their size.
  uint32_t readPicture(uint64_t frame);
  // Decodes the compressed buffer into the decoded one; returns its row bytes.
  uint32_t decode(int frame, uint32_t size, uint32_t width, uint32_t height);

  [[maybe_unused]] ThreadPool* mThreadPool;
  std::unique_ptr<ProResDecoderBox, DecoderCloser> mDecoder;
  std::vector<uint8_t> mCompressed;
  std::vector<uint8_t> mDecoded;
  std::unique_ptr<KovaFileIO::MxfContainer> mContainer;
  uint64_t mFileSize = 0;
};
