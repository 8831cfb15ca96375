#pragma once
// What a clip reader knows of its clip once it is open.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "clips/reader/ClipReadings.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataEntry.h"

namespace Clips {

// Where a clip keeps the look the camera recorded with it.
enum class RecordedLook {
  // Nowhere: a still, or a file no reader opened.
  kNone,
  // In the clip's look keys: the CDL, the video parameters or a LUT, the
  // note.
  kLookKeys,
  // In the first frame's camera header and the look block it places
  // (recordedLookBlock).
  kFrameHeaders,
};

// What a format says of every clip of it.
struct ClipTraits {
  // Frames of a still-image format: a frame alone may be the reference
  // image, and it records no look.
  bool stillFrames = false;
  // Each frame carries its own camera header (the recorded look with it),
  // for the metadata panel.
  bool frameHeaders = false;
  RecordedLook recordedLook = RecordedLook::kNone;
};

struct ClipInfo {
  // The format's name as messages and the metadata panel give it:
  // "QuickTime", "MXF" or "DPX".
  std::string format;
  ClipTraits traits;
  uint32_t width = 0;
  uint32_t height = 0;
  int frameCount = 0;
  // Frames per second as the container states it; 0 when it states none.
  double frameRate = 0.0;
  // The rate "Auto" plays at, from the camera's project rate (24 without one).
  double autoRate = 24.0;
  // What the user is told about the clip when it opens (a project rate that
  // could not be read); empty when nothing.
  std::string notice;
  // Per-frame time code texts; empty when the clip has none.
  std::vector<std::string> relativeTimecodes;
  std::vector<std::string> absoluteTimecodes;
  // Log or Rec. 709, and the exposure index (800 when the clip gives none).
  ClipEncoding encoding;
  ClipSqueeze squeeze;
  // The camera keys the clip records ("com.kova.camera.…"); a QuickTime clip
  // with a camera model holds its whole static key set.
  ClipKeyMap keys;
  bool hasCameraKeys = false;
  // The first frame's camera header, for clips whose frames carry one
  // (traits.frameHeaders); all zero otherwise. DPX frames give theirs with each
  // frame's metadata.
  bool hasCameraHeader = false;
  KovaRawMeta::KovaFileHeaderV3 cameraHeader{};
  // The look the camera recorded with the clip, as metadata rows.
  std::vector<MetaDataEntry> recordedLook;
  // The same look as one "KOVLUT3D" block, laid out as the look import of a
  // single frame takes it, for clips whose frames carry camera headers:
  // with the first camera header's CDL values it is the whole recorded
  // look. Empty when the clip records none.
  std::vector<uint8_t> recordedLookBlock;
};

// One frame's own metadata.
struct ClipFrameMetadata {
  // All zero when the clip has no camera header.
  KovaRawMeta::KovaFileHeaderV3 header{};
  bool hasHeader = false;
  // The rate "Auto" plays this frame at.
  double autoRate = 24.0;
};

}  // namespace Clips
