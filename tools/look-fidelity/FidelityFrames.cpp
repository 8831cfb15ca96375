#include "FidelityFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/ErrorValue.h"
#include "fileio/CDPX.h"
#include "metadata/DpxMetaData.h"

namespace LookFidelity {

namespace {

constexpr int kLowTenBits = 100;
constexpr int kRgbOrder = 0;
// The photo's grain: two 10-bit codes.
constexpr double kGrain = 2.0 / 1023.0;

// A camera-log encoding of scene-linear light (18 % grey near 0.39).
double logSignal(double linear) {
  return std::clamp(0.2471896 * std::log10(std::max(linear, 0.0) * 5.555556 + 0.052272) + 0.385537, 0.0, 1.0);
}

// Deterministic grain in -1..1.
double grain(int x, int y, int c) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(c) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<double>((h ^ (h >> 16)) & 0xffff) / 32767.5 - 1.0;
}

// Full-value colour of a hue (0..1) at a saturation.
void hueColour(double hue, double saturation, double rgb[3]) {
  for (int c = 0; c < 3; ++c) {
    const double k = std::fmod(hue * 6.0 + (c == 0 ? 5.0 : c == 1 ? 3.0 : 1.0), 6.0);
    const double weight = std::clamp(std::min(k, 4.0 - k), 0.0, 1.0);
    rgb[c] = 1.0 - saturation * weight;
  }
}

}  // namespace

void FidelityFrames::photo(int x, int y, int width, int height, double rgb[3]) {
  const double u = (x + 0.5) / width, v = (y + 0.5) / height;
  double linear[3];
  if (v < 0.4) {
    // Sky: brighter and paler towards the horizon, a sun glint near the top.
    const double t = v / 0.4;
    const double sun = std::exp(-(std::pow((u - 0.8) / 0.05, 2) + std::pow((v - 0.08) / 0.05, 2))) * 12.0;
    linear[0] = 0.25 + 0.35 * t + sun;
    linear[1] = 0.40 + 0.35 * t + sun;
    linear[2] = 0.85 + 0.15 * t + sun;
  } else {
    // Foliage and earth with leaves, darkening into the foreground shadows.
    const double leaves = 0.5 + 0.5 * std::sin(u * 53.0 + std::sin(v * 31.0) * 3.0) * std::cos(v * 47.0);
    const double depth = std::pow(1.0 - (v - 0.4) / 0.6, 2.0);
    linear[0] = (0.05 + 0.10 * leaves) * (0.1 + depth);
    linear[1] = (0.08 + 0.22 * leaves) * (0.1 + depth);
    linear[2] = (0.03 + 0.05 * leaves) * (0.1 + depth);
  }
  // A face: skin tones with a shaded side.
  const double face = std::pow((u - 0.35) / 0.12, 2) + std::pow((v - 0.55) / 0.2, 2);
  if (face < 1.0) {
    const double shade = 0.35 + 0.65 * std::clamp(1.2 - (u - 0.23) / 0.24, 0.0, 1.0);
    linear[0] = 0.55 * shade;
    linear[1] = 0.36 * shade;
    linear[2] = 0.26 * shade;
  }
  // A deep red cloth in the shadows: red far above green and blue near black.
  if (u > 0.6 && u < 0.9 && v > 0.7) {
    const double fold = 0.5 + 0.5 * std::sin(u * 90.0);
    linear[0] = 0.02 + 0.06 * fold;
    linear[1] = 0.002 * fold;
    linear[2] = 0.004 * fold;
  }
  for (int c = 0; c < 3; ++c) rgb[c] = std::clamp(logSignal(linear[c]) + kGrain * grain(x, y, c), 0.0, 1.0);
}

void FidelityFrames::saturated(int x, int y, int width, int height, double rgb[3]) {
  const double u = (x + 0.5) / width, v = (y + 0.5) / height;
  if (v > 0.85) {
    // Bars: black, the primaries and secondaries, white, a step of the extremes.
    static const double bars[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                      {0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
    const int bar = std::min(static_cast<int>(u * 8), 7);
    for (int c = 0; c < 3; ++c) rgb[c] = bars[bar][c];
    return;
  }
  // Hue across; downwards the saturation falls, then the level.
  const double t = v / 0.85;
  hueColour(u, 1.0 - 0.8 * std::min(t / 0.5, 1.0), rgb);
  const double level = t < 0.5 ? 1.0 : 1.0 - (t - 0.5) * 1.9;
  for (int c = 0; c < 3; ++c) rgb[c] = std::clamp(rgb[c] * level, 0.0, 1.0);
}

void FidelityFrames::ramps(int x, int y, int width, int height, double rgb[3]) {
  // Bands of grey, the primaries and the secondaries, each rising from
  // black to full across the frame.
  static const double bands[7][3] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
  const int band = std::min(y * 7 / height, 6);
  const double level = static_cast<double>(x) / (width - 1);
  for (int c = 0; c < 3; ++c) rgb[c] = bands[band][c] * level;
}

void FidelityFrames::write(const std::string& kind, int width, int height, const std::string& path) {
  if (width < 2 || height < 2) throw ErrorValue("A frame of %dx%d is too small.", width, height);
  if (kind != "photo" && kind != "saturated" && kind != "ramps" && kind != "mixed")
    throw ErrorValue("Unknown frame '%s'.", kind.c_str());
  const bool sixteenBits = kind == "photo" || kind == "ramps";
  const double fullScale = sixteenBits ? 65535.0 : 1023.0;
  std::vector<uint16_t> planes[3];
  for (auto& plane : planes) plane.resize(static_cast<size_t>(width) * height);
  // The mixed frame: the photo in the top half, the saturated frame below.
  const int photoLines = kind == "photo" ? height : kind == "mixed" ? height / 2 : 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double rgb[3];
      if (kind == "ramps") {
        ramps(x, y, width, height, rgb);
      } else if (y < photoLines) {
        photo(x, y, width, photoLines, rgb);
      } else {
        saturated(x, y - photoLines, width, height - photoLines, rgb);
      }
      for (int c = 0; c < 3; ++c)
        planes[c][static_cast<size_t>(y) * width + x] = static_cast<uint16_t>(std::lround(rgb[c] * fullScale));
    }
  }
  std::vector<const uint16_t*> lines[3];
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < height; ++y) lines[c].push_back(planes[c].data() + static_cast<size_t>(y) * width);
  }
  CDPX writer;
  writer.setImageMetaData(DpxMetaData());
  throwOnError(writer.Open(nullptr, path, "w"));
  if (sixteenBits) {
    throwOnError(writer.WriteDPX16BitRGB(lines[0].data(), lines[1].data(), lines[2].data(), height, width,
                                         CDPX::kHostByteOrder, kRgbOrder));
  } else {
    throwOnError(writer.WriteDPX10BitRGB(lines[0].data(), lines[1].data(), lines[2].data(), height, width,
                                         CDPX::kHostByteOrder, kLowTenBits));
  }
  throwOnError(writer.Close());
}

}  // namespace LookFidelity
