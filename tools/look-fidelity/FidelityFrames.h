#pragma once

#include <string>

namespace LookFidelity {

// The program's own test frames, RGB DPX files: "photo", a scene of sky,
// foliage, skin and deep shadows in a camera-log encoding with a little
// grain, at 16 bits; "saturated", hue sweeps at full and falling saturation
// with pure primaries, secondaries and the code extremes, at 10 bits;
// "ramps", grey, primaries and secondaries rising from black to full across
// the frame, at 16 bits; "mixed", the photo above the saturated frame at 10
// bits, for small frames that must show both.
class FidelityFrames {
 public:
  // Throws ErrorValue for an unknown kind, a size below 2x2 or a failed write.
  static void write(const std::string& kind, int width, int height, const std::string& path);

 private:
  // One pixel of a width x height frame, 0 to 1.
  static void photo(int x, int y, int width, int height, double rgb[3]);
  static void saturated(int x, int y, int width, int height, double rgb[3]);
  static void ramps(int x, int y, int width, int height, double rgb[3]);
};

}  // namespace LookFidelity
