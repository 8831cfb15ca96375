#pragma once

#include <string>

namespace LookFidelity {

// The program's own test frames, 10-bit RGB DPX files: "photo", a scene of
// sky, foliage, skin and deep shadows in a camera-log encoding with a little
// grain; "saturated", hue sweeps at full and falling saturation with pure
// primaries, secondaries and the code extremes; "mixed", the photo above
// the saturated one, for small frames that must show both.
class FidelityFrames {
 public:
  // Throws ErrorValue for an unknown kind, a size below 2x2 or a failed write.
  static void write(const std::string& kind, int width, int height, const std::string& path);

 private:
  // 10-bit codes of one pixel of a width x height frame.
  static void photo(int x, int y, int width, int height, double rgb[3]);
  static void saturated(int x, int y, int width, int height, double rgb[3]);
};

}  // namespace LookFidelity
