#pragma once

#include <string>
#include <utility>
#include <vector>

namespace AppTest {

// A look in the values a camera records: slope, offset and power (red to
// blue), CDL saturation; knee, black gamma, video gamma, video saturation
// and the six saturations red, yellow, green, cyan, blue, magenta.
struct ClipLook {
  double slope[3] = {1.25, 0.875, 1.125};
  double offset[3] = {0.015625, -0.03125, 0.0};
  double power[3] = {1.0625, 0.9375, 1.0};
  double saturation = 0.75;
  double knee = 0.625;
  double blackGamma = 0.375;
  double gamma = 1.125;
  double videoSaturation = 1.25;
  double saturations[6] = {1.5, 0.875, 1.125, 0.75, 1.375, 0.625};
  // Registry index of the target colour space; the master LUT keys exist
  // only for targets other than Rec. 709 (0).
  int target = 0;
  // The note of the look information key; empty for none.
  std::string note;
};

// The look atom a colour core holding the look writes under key, in
// hexadecimal.
std::string lookAtomHex(const std::string& key, const ClipLook& look);

// A camera QuickTime movie of two placeholder frames with the static keys given
// as (name, "TYPE:VALUE"), TYPE 0 hexadecimal bytes and 1 text; with a number
// of frames, that many real ones instead, which play.
void writeLookMovie(const std::string& path, const std::vector<std::pair<std::string, std::string>>& keys,
                    int frames = 0);

// A camera MXF clip of the generator, configured by the JSON object, whose
// camera header carries the look's CDL values.
void writeLookMxf(const std::string& path, const std::string& json, const ClipLook& look);

}  // namespace AppTest
