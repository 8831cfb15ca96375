#pragma once
// What the metadata extractor reads of one MXF clip without the player's
// container: frame count, per-frame camera headers, picture bytes, a frame
// with the clip's look as an in-memory raw camera file, a frame's metadata
// groups and the sound channels as mono WAV files. The clip is read through
// its own read-only descriptor, or through the descriptor and library handle
// of a clip container that opened it.
#include <cstdint>
#include <string>
#include <vector>

#include "clips/mxf/kovamxf.h"

class MetaDataGroup;
class MetaDataInterface;

namespace KovaFileIO {
class MxfContainer;
}

class KovaMxfUtil {
 public:
  // Throws ErrorValue when the file cannot be opened or is not a
  // finished MXF clip the library reads; a refusal of the library carries
  // its code (KOVAMXF_ERR_...).
  KovaMxfUtil(const std::string& path, MetaDataInterface* extractor);
  // Over a clip the container opened: the container keeps its file and
  // handle and outlives this, and nothing else reads it meanwhile.
  KovaMxfUtil(KovaFileIO::MxfContainer& clip, MetaDataInterface* extractor);
  virtual ~KovaMxfUtil();
  KovaMxfUtil(const KovaMxfUtil&) = delete;
  KovaMxfUtil& operator=(const KovaMxfUtil&) = delete;

  // The picture essence type the library reports (4: ProRes).
  int32_t getPictureEssenceType() const { return videoType; }
  // Frame count; 0 when the library cannot tell.
  uint64_t getDuration();
  // The frame's 4096-byte camera header with its per-frame values.
  int32_t readFrameHeader(uint64_t frame, uint8_t* header);
  // The frame as an in-memory raw camera file: the header (with the frame's
  // image data and look fields set), the picture bytes and the clip's look
  // block, in a new buffer the caller deletes with delete[]. 0 when the
  // block was built with video parameters, else the code of the LUT or
  // video parameter lookup that failed; the frame is assembled then too. A
  // look block over 1 MiB is left out and reported (KOVAMXF_ERR_NO_SPACE);
  // a frame cut by the end of the file gives no buffer.
  int32_t readLookData(uint64_t frame, uint8_t* header, uint8_t** buffer, uint64_t* size);
  // Appends the metadata groups of a frame's 4096-byte camera header, the
  // clip's look items and colour space among them, "Time Code" in front.
  void fillFrameMetadata(const uint8_t* header, std::vector<MetaDataGroup>& groups, uint64_t frame);
  // The frame's picture bytes in a new buffer (the caller deletes it with
  // delete[]); offset and size are the frame's place in the file.
  int32_t readFrameData(uint64_t frame, uint8_t** buffer, uint64_t* offset, uint64_t* size);
  // One mono WAV file per selected sound channel, "<base>.NN.wav".
  int32_t extractAudio(const std::string& basePath);
  int32_t loadTrackMetadata();
  void setUseDynamicMetadata(bool on) { useDynamicMetadata = on; }
  void setExtendedMetadata(bool on) { extendedMetadata = on; }

  const std::string& getPath() const { return path; }

 private:
  static int64_t readCallback(kovamxf_media_buffer_t* buffer, uint64_t offset, const kovamxf_position_t* position,
                              uint64_t size, void* user);
  void report(int level, const std::string& text);
  void addLookEntries(MetaDataGroup& imageContent);
  int32_t writeChannel(const std::string& basePath, uint32_t channel, uint64_t lastFrame);

  kovamxf_file_t* handle = nullptr;
  int32_t videoType = 0;
  int32_t audioType = 0;
  int fd = -1;
  std::string path;
  MetaDataInterface* extractor;
  bool useDynamicMetadata = true;
  bool extendedMetadata = false;
  // False over a container's clip: the container closes it.
  bool ownsClip = true;
};
