// Writes the viewer's reference still: a 1920x1080 10-bit RGB DPX in the
// camera's log encoding. From top to bottom: a continuous grey ramp over
// fourteen stops, a chart of 6 x 4 colour patches, an eleven-step grey scale
// one stop apart, and a thin strip of pure primaries at full scale.
//
// Scene values are linear light relative to a mid grey of 0.18; they are
// encoded with the colour core's log curve at the nominal exposure index.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/ErrorValue.h"
#include "colorcore/curves/cicNacre.h"
#include "colorcore/curves/cicNacreParameters.h"
#include "fileio/CDPX.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kMidGrey = 0.18;

struct Rgb {
  double r, g, b;
};

class Picture {
 public:
  Picture() : planes_(3, std::vector<uint16_t>(static_cast<size_t>(kWidth) * kHeight)) {}

  void fill(int x0, int y0, int x1, int y1, uint16_t r, uint16_t g, uint16_t b) {
    for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x) {
        const size_t at = static_cast<size_t>(y) * kWidth + x;
        planes_[0][at] = r;
        planes_[1][at] = g;
        planes_[2][at] = b;
      }
    }
  }

  std::vector<const uint16_t*> lines(int plane) const {
    std::vector<const uint16_t*> rows(kHeight);
    for (int y = 0; y < kHeight; ++y) rows[y] = planes_[plane].data() + static_cast<size_t>(y) * kWidth;
    return rows;
  }

 private:
  std::vector<std::vector<uint16_t>> planes_;
};

class LogEncoder {
 public:
  LogEncoder() : curve_(CameraImageCore::nacreParametersA(), 0.0) {}

  // Linear scene light (mid grey 0.18) to a 16-bit code of the log signal.
  uint16_t operator()(double scene) const {
    const double light = curve_.graySignal() * std::max(scene, 0.0) / kMidGrey;
    const double signal = std::clamp(curve_.encodeFromBlack(light), 0.0, 1.0);
    return static_cast<uint16_t>(std::lround(signal * 65535.0));
  }

 private:
  CameraImageCore::Nacre curve_;
};

Rgb fromHue(double hueDegrees, double saturation, double value) {
  const double h = std::fmod(hueDegrees, 360.0) / 60.0;
  const double c = value * saturation;
  const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
  const double m = value - c;
  Rgb rgb{0, 0, 0};
  switch (static_cast<int>(h)) {
    case 0: rgb = {c, x, 0}; break;
    case 1: rgb = {x, c, 0}; break;
    case 2: rgb = {0, c, x}; break;
    case 3: rgb = {0, x, c}; break;
    case 4: rgb = {x, 0, c}; break;
    default: rgb = {c, 0, x}; break;
  }
  return {rgb.r + m, rgb.g + m, rgb.b + m};
}

void paint(Picture& picture, const LogEncoder& encode, int x0, int y0, int x1, int y1, const Rgb& scene) {
  picture.fill(x0, y0, x1, y1, encode(scene.r), encode(scene.g), encode(scene.b));
}

void drawRamp(Picture& picture, const LogEncoder& encode) {
  for (int x = 80; x < kWidth - 80; ++x) {
    const double stops = -7.0 + 14.0 * (x - 80) / (kWidth - 161);
    const double scene = kMidGrey * std::exp2(stops);
    paint(picture, encode, x, 80, x + 1, 240, {scene, scene, scene});
  }
}

// Rows: saturated hues, soft hues, hues between them at medium saturation
// and a neutral row of reflectances from 3 % to 90 %.
void drawChart(Picture& picture, const LogEncoder& encode) {
  const double neutrals[6] = {0.03, 0.06, 0.12, 0.18, 0.36, 0.90};
  const int patch = 120;
  const int gap = 16;
  const int left = (kWidth - (6 * patch + 5 * gap)) / 2;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 6; ++column) {
      Rgb scene{neutrals[column], neutrals[column], neutrals[column]};
      if (row == 0) scene = fromHue(column * 60.0, 0.85, 0.45);
      if (row == 1) scene = fromHue(column * 60.0, 0.35, 0.30);
      if (row == 2) scene = fromHue(column * 60.0 + 30.0, 0.6, 0.35);
      const int x = left + column * (patch + gap);
      const int y = 290 + row * (patch + gap);
      paint(picture, encode, x, y, x + patch, y + patch, scene);
    }
  }
}

void drawGreyScale(Picture& picture, const LogEncoder& encode) {
  const int step = (kWidth - 160) / 11;
  for (int i = 0; i < 11; ++i) {
    const double scene = kMidGrey * std::exp2(i - 5.0);
    paint(picture, encode, 80 + i * step, 860, 80 + (i + 1) * step, 960, {scene, scene, scene});
  }
}

void drawPrimaries(Picture& picture) {
  const int third = (kWidth - 160) / 3;
  picture.fill(80, 990, 80 + third, 1010, 65535, 0, 0);
  picture.fill(80 + third, 990, 80 + 2 * third, 1010, 0, 65535, 0);
  picture.fill(80 + 2 * third, 990, 80 + 3 * third, 1010, 0, 0, 65535);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.dpx>\n", argv[0]);
    return 2;
  }
  const LogEncoder encode;
  Picture picture;
  const uint16_t background = encode(kMidGrey * 0.5);
  picture.fill(0, 0, kWidth, kHeight, background, background, background);
  drawRamp(picture, encode);
  drawChart(picture, encode);
  drawGreyScale(picture, encode);
  drawPrimaries(picture);

  CDPX writer;
  DpxMetaData meta;
  meta.frameRate = 24.0f;
  meta.creatorName = "Lumora";
  writer.setImageMetaData(meta);
  ErrorValue result = writer.Open(nullptr, argv[1], "w");
  if (!result.isError) {
    const std::vector<const uint16_t*> r = picture.lines(0);
    const std::vector<const uint16_t*> g = picture.lines(1);
    const std::vector<const uint16_t*> b = picture.lines(2);
    result = writer.WriteDPX10BitRGB(r.data(), g.data(), b.data(), kHeight, kWidth, 1, 102);
  }
  const ErrorValue closed = writer.Close();
  if (!result.isError) result = closed;
  if (result.isError) {
    std::fprintf(stderr, "%s: %s\n", argv[1], result.message.c_str());
    return 1;
  }
  return 0;
}
