#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace AppTest {

// The folder under which generated fixtures are kept for the build (see
// TestSupport::generatedFolder).
std::string fixtureCache();

// A 4096-byte camera header with the project rate (frames per 1000 s) at 420
// and the master timecode word at 424.
std::string cameraHeader(uint32_t projectRate, uint32_t masterTimecode);

// A 232-byte snapshot record naming the colour gamma.
std::string snapshotRecord(const std::string& gamma);

struct DpxFixture {
  int width = 8;
  int height = 4;
  // Every sample of every plane.
  uint16_t grey = 0;
  // The DPX header's frame rate; 0 leaves the field 0.
  float frameRate = 0.0f;
  std::vector<std::pair<std::string, std::string>> chunks;
};

// A 16-bit RGB DPX written by our DPX writer.
void writeDpx(const std::string& path, const DpxFixture& fixture);

// A DPX that ImageMagick writes from numpy's random 16-bit RGB at the depth.
void writeImageMagickDpx(const std::string& path, int width, int height, int depth);

// A .cube of 33 points per axis that warms and lifts the picture: red up,
// blue down, a square-root curve on green. Far from the identity, so that
// a video look on top of it shows.
void writeWarmCube(const std::string& path);
// A .cube of 33 points per axis whose every channel falls from full scale
// at black to zero at mid grey and rises again (out = |2 in - 1|): a LUT
// the program warns about.
void writeVShapedCube(const std::string& path);
// A look file of the .cube as its user 3D LUT, with the bad-LUT flag set and
// the design data of another tool under that tool's key.
void writeFlaggedLutLook(const std::string& path, const std::string& cube, const std::string& design);

// ImageMagick's decode of a DPX: interleaved 16-bit RGB.
std::vector<uint16_t> imageMagickDecode(const std::string& path);

}  // namespace AppTest
