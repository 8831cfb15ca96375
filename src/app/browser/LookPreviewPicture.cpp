/*
 * Paints a small test chart into a three-plane 16-bit image. Colours are given as linear scene
 * light with mid grey at 0.18; Painter has LogEncoder turn them into log codes and fills a
 * rectangle of the image with the result. The image gets its size first and the surround is drawn
 * before the rest, since later rectangles cover it.
 */
#include "app/browser/LookPreviewPicture.h"

#include <algorithm>
#include <cmath>

#include "colorcore/curves/cicNacre.h"
#include "colorcore/curves/cicNacreParameters.h"
#include "tobel/Alignment.h"
#include "tobel/StandardMemAllocator.h"
#include "tobel/img.h"

namespace LMR {

namespace {

constexpr double kMidGrey = 0.18;

struct Scene {
  double r, g, b;
};

class LogEncoder {
 public:
  LogEncoder() : curve(CameraImageCore::nacreParametersA(), 0.0) {}

  // Linear scene light (mid grey 0.18) to a 16-bit code of the log signal.
  unsigned short operator()(double scene) const {
    // Scaled so that scene light 0.18 lands on the curve's own grey signal; negative light counts
    // as black.
    const double light = curve.graySignal() * std::max(scene, 0.0) / kMidGrey;
    const double code = std::lround(std::clamp(curve.encodeFromBlack(light), 0.0, 1.0) * 65535.0);
    return static_cast<unsigned short>(
        std::clamp(code, double{LookPreviewPicture::kLowestCode}, double{LookPreviewPicture::kHighestCode}));
  }

 private:
  CameraImageCore::Nacre curve;
};

class Painter {
 public:
  explicit Painter(Tobel::img<unsigned short>& image) : image(image) {}

  // x1 and y1 are exclusive and nothing is clipped, so callers keep the rectangle inside the
  // image.
  void fill(int x0, int y0, int x1, int y1, const Scene& scene) {
    const unsigned short codes[3] = {encode(scene.r), encode(scene.g), encode(scene.b)};
    for (int c = 0; c < 3; ++c) {
      for (int y = y0; y < y1; ++y) std::fill(image[c].line(y) + x0, image[c].line(y) + x1, codes[c]);
    }
  }

 private:
  Tobel::img<unsigned short>& image;
  LogEncoder encode;
};

Scene fromHue(double hueDegrees, double saturation, double value) {
  const double h = std::fmod(hueDegrees, 360.0) / 60.0;
  const double c = value * saturation;
  const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
  const double m = value - c;
  // For each sixth of the hue circle, which of the parts red, green and blue take. Hue 60,
  // saturation 0.85, value 0.45: h = 1, c = x = 0.3825, m = 0.0675, so red and green become 0.45
  // and blue 0.0675.
  static constexpr int kOrder[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};
  const double parts[3] = {c, x, 0.0};
  const int* order = kOrder[static_cast<int>(h) % 6];
  return {parts[order[0]] + m, parts[order[1]] + m, parts[order[2]] + m};
}

Scene grey(double scene) { return {scene, scene, scene}; }

}  // namespace

void LookPreviewPicture::paint(Tobel::img<unsigned short>& image) {
  Kova::Memory::StandardMemAllocator allocator;
  image.adjust(3, kHeight, kWidth, Tobel::Alignment(64, 16, 0, 8, 1), allocator);
  Painter painter(image);
  // A surround between two steps of the grey scale, so that every step shows.
  painter.fill(0, 0, kWidth, kHeight, grey(kMidGrey / 3.0));
  for (int x = 16; x < kWidth - 16; ++x) {
    // The divisor is the last column's offset, 367 - 16 = 351, so the ramp runs exactly from -7 to
    // +7 stops, light 0.0014 to 23.04.
    const double stops = -7.0 + 14.0 * (x - 16) / (kWidth - 33);
    painter.fill(x, 8, x + 1, 40, grey(kMidGrey * std::exp2(stops)));
  }
  // Saturated hues, soft hues and the hues between them.
  constexpr int kPatch = 40;
  constexpr int kGap = 8;
  constexpr int kLeft = (kWidth - (6 * kPatch + 5 * kGap)) / 2;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 6; ++column) {
      Scene scene = fromHue(column * 60.0, 0.85, 0.45);
      if (row == 1) scene = fromHue(column * 60.0, 0.35, 0.30);
      if (row == 2) scene = fromHue(column * 60.0 + 30.0, 0.6, 0.35);
      const int x = kLeft + column * (kPatch + kGap);
      const int y = 48 + row * (kPatch + 4);
      painter.fill(x, y, x + kPatch, y + kPatch, scene);
    }
  }
  constexpr int kStep = (kWidth - 32) / 11;
  for (int i = 0; i < 11; ++i) {
    // One stop apart, from -5 to +5. Each step is 352 / 11 = 32 pixels wide with no remainder, so
    // the scale spans the same columns as the ramp, 16 to 367.
    painter.fill(16 + i * kStep, 184, 16 + (i + 1) * kStep, 208, grey(kMidGrey * std::exp2(i - 5.0)));
  }
}

}  // namespace LMR
