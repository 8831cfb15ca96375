#pragma once
// Camera QuickTime ProRes movies, opened and parsed once: the frames through
// the movie reader, the camera keys and per-frame time codes through the
// metadata reader over the same file and moov.
#include <memory>

#include "clips/reader/ClipReader.h"

class QuicktimeUtil;

namespace quicktime {
struct Reader;
}

namespace Clips {

class QuicktimeClipReader : public ClipReader {
 public:
  QuicktimeClipReader();
  ~QuicktimeClipReader() override;

  static constexpr const char* kFormat = "QuickTime";
  static constexpr ClipTraits kTraits{.recordedLook = RecordedLook::kLookKeys};

  const char* formatName() const override { return kFormat; }
  ClipTraits traits() const override { return kTraits; }
  bool validSignature(const unsigned char* bytes, size_t size) const override;
  void open(const std::string& path) override;
  void readFrame(int index, ClipImage& image) override;
  ClipFrameMetadata frameMetadata(int index) override;
  // The movie's metadata reader, over the file and moov opened here; throws
  // before open.
  QuicktimeUtil& metadataReader();

 private:
  struct MovieCloser {
    void operator()(quicktime::Reader* movie) const;
  };

  // The camera keys and, for a camera clip, its time codes; a movie whose
  // metadata cannot be read plays without.
  void readCameraKeys();
  void readEncoding();
  void readAutoRate();

  std::unique_ptr<quicktime::Reader, MovieCloser> mMovie;
};

}  // namespace Clips
