// Colour management: the look model's calibration LUT from a display profile
// beside Little CMS's own transform of the same 33^3 grid (from a profile of
// the look's target space to the display's).
#include <benchmark/benchmark.h>

#include <lcms2.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/look/LookModel.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"

namespace ColourManagementBenchCases {

namespace {

std::string benchFile(const char* name) {
  return (std::filesystem::temp_directory_path() / ("lumora-bench-" + std::to_string(getpid()) + "-" + name))
      .string();
}

cmsCIExyY xyY(const CameraImageCore::DoublePair& p) { return {p.x, p.y, 1.0}; }

cmsHPROFILE makeProfile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, const double gammas[3]) {
  cmsToneCurve* curves[3];
  for (int c = 0; c < 3; ++c) curves[c] = cmsBuildGamma(nullptr, gammas[c]);
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  for (cmsToneCurve* curve : curves) cmsFreeToneCurve(curve);
  return profile;
}

// A wide-gamut display with a different gamma per channel, version 4.
std::string displayProfile() {
  const std::string path = benchFile("display.icc");
  const double gammas[3] = {2.2, 2.4, 1.8};
  cmsHPROFILE profile = makeProfile({0.3127, 0.3290, 1.0},
                                    {{0.68, 0.32, 1.0}, {0.265, 0.69, 1.0}, {0.15, 0.06, 1.0}}, gammas);
  cmsSaveProfileToFile(profile, path.c_str());
  cmsCloseProfile(profile);
  return path;
}

void BM_CmsCalculate(benchmark::State& state) {
  const std::string path = displayProfile();
  LMR::LookModel model;
  bool on = false;
  model.colorManagementChanged.connect([&](bool value) { on = value; });
  // The trace line of every run stays out of the report.
  std::ostringstream trace;
  std::streambuf* console = std::cout.rdbuf(trace.rdbuf());
  for (auto _ : state) {
    model.cmsCalculate(path);
    trace.str("");
  }
  std::cout.rdbuf(console);
  if (!on) state.SkipWithError("the profile was refused");
  std::filesystem::remove(path);
}
BENCHMARK(BM_CmsCalculate)->Unit(benchmark::kMillisecond);

// cmsCreateTransform and cmsDoTransform of the 33^3 grid in 16 bits, relative
// colorimetric, no precalculated device link (the exact path, as ours).
void BM_LittleCmsTransform(benchmark::State& state) {
  const std::string path = displayProfile();
  LMR::LookModel model;
  const CameraImageCore::DisplayColorSpace* target = model.getTargetColorSpaceEntry();
  const double gamma = target->gamma();
  const double gammas[3] = {gamma, gamma, gamma};
  cmsHPROFILE source =
      makeProfile(xyY(target->white()), {xyY(target->red()), xyY(target->green()), xyY(target->blue())}, gammas);
  cmsHPROFILE display = cmsOpenProfileFromFile(path.c_str(), "r");
  std::vector<uint16_t> grid;
  for (int r = 0; r < 33; ++r)
    for (int g = 0; g < 33; ++g)
      for (int b = 0; b < 33; ++b) {
        grid.insert(grid.end(), {static_cast<uint16_t>(r * 65535 / 32), static_cast<uint16_t>(g * 65535 / 32),
                                 static_cast<uint16_t>(b * 65535 / 32)});
      }
  std::vector<uint16_t> out(grid.size());
  for (auto _ : state) {
    cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_RGB_16, display, TYPE_RGB_16,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    cmsDoTransform(transform, grid.data(), out.data(), 33 * 33 * 33);
    cmsDeleteTransform(transform);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel("cmsCreateTransform + cmsDoTransform");
  cmsCloseProfile(display);
  cmsCloseProfile(source);
  std::filesystem::remove(path);
}
BENCHMARK(BM_LittleCmsTransform)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace ColourManagementBenchCases
