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

struct ClipInfo {
  // The format's name as messages and the metadata panel give it:
  // "QuickTime", "MXF" or "DPX".
  std::string format;
  uint32_t width = 0;
  uint32_t height = 0;
  int frameCount = 0;
  // Frames per second as the container states it; 0 when it states none.
  double frameRate = 0.0;
  // The rate "Auto" plays at, from the camera's project rate (24 without one).
  double autoRate = 24.0;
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
  // (frameHeaders); all zero otherwise. DPX frames give theirs with each
  // frame's metadata.
  bool hasCameraHeader = false;
  KovaRawMeta::KovaFileHeaderV3 cameraHeader{};
  // The look the camera recorded with the clip, as metadata rows.
  std::vector<MetaDataEntry> recordedLook;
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
