#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace AppTest {

// The camera clips of camera_clips.py: testsrc2 at 360 × 200, 48 frames at
// 24 fps, timecode 01:00:00:00, frames encoded by ffmpeg.
struct CameraClips {
  static constexpr int kWidth = 360;
  static constexpr int kHeight = 200;
  static constexpr int kFrames = 48;

  std::string cameraMov;   // camera layout, ProRes 422 HQ, text keys
  std::string cameraMxf;   // camera layout, ProRes 4444, camera header
  std::string foreignMxf;  // ffmpeg's own ProRes MXF, no maker's metadata
};

// Every set of clips is made once per build and kept (see cachedClipFolder);
// test programs share it and must not change its files.
const CameraClips& cameraClips();

// The folder holding the set camera_clips.py makes with these options (a
// subset of the clips, fewer frames, further movie keys, damaged MXF
// descriptions), made on first use. Throws std::runtime_error when the
// generator fails.
std::string cachedClipFolder(const std::vector<std::string>& options = {});
// The same under another cache folder.
std::string cachedClipFolderIn(const std::string& root, const std::vector<std::string>& options);

// A copy of such a set in folder, for tests that change the files or want
// them beside their own.
CameraClips makeCameraClips(const std::string& folder, const std::vector<std::string>& options = {});

// ffmpeg's decode of every frame of a clip as full-range 16-bit RGB, frame
// after frame, rows packed, samples in host order; decoded once per program
// and path.
const std::vector<uint16_t>& ffmpegFrames(const std::string& path);

// Peak signal-to-noise ratio in dB of two runs of 16-bit samples (infinity
// when they are equal).
double psnr16(const uint16_t* a, const uint16_t* b, size_t count);

}  // namespace AppTest
