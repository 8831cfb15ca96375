// Every moov parser query on a moov made of the input, the moov being the
// whole file.
#include "clips/qtmeta/MoovParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The second argument is the file size, here equal to the moov's own length.
  MoovParser parser(std::vector<char>(data, data + size), size);
  // Messages go to an empty handler.
  parser.messageSignal.connect([](unsigned, const std::string&) {});
  // The queries' results are dropped on purpose: each runs even after an earlier one failed, so a
  // broken track does not hide the parsers behind it.
  MoovAtomInfo info{};
  parser.readAtomHeader(0, info);
  uint64_t frames = 0;
  parser.getVideoFrameCount(frames);
  uint32_t width = 0, height = 0;
  parser.getVideoDimensions(width, height);
  VideoCodecInfo codec;
  parser.getVideoCodecInfo(codec);
  unsigned char fields[2];
  parser.readFieldInfo(fields);
  uint32_t offset = 0;
  bool drop = false;
  parser.findTimecodeSample(offset, drop);
  StaticKeyMap keys;
  parser.readStaticKeys(keys);
  FrameOffsetMap offsets;
  parser.getFrameOffsets(offsets);
  std::string reason;
  QtVideoTrack video;
  parser.readVideoTrack(video, reason);
  QtTimecodeTrack timecode;
  parser.readTimecodeTrack(timecode, reason);
  QtSoundTrack sound;
  // The sound track is read only when the parser reports one.
  if (parser.hasSoundTrack()) parser.readSoundTrack(sound, reason);
  return 0;
}
