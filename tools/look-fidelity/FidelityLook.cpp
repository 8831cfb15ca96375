/*
 * Builds the list of looks to be measured, each a name, a target colour space and an edit that
 * changes a look model. The edits stack: the saturation edit starts from the CDL and the video
 * edit from both, so a change to the CDL numbers moves every look except the default one. The
 * catalogue only stores the edits; no model is touched and no LUT file written until a caller runs
 * one.
 */
#include "FidelityLook.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "support/FileContents.h"

namespace LookFidelity {

namespace {

void setCdl(LMR::LookModel& model) {
  model.setSlope({1.12, 0.96, 0.88});
  model.setOffset({0.012, -0.006, 0.018});
  model.setPower({1.06, 0.97, 1.12});
}

void setCdlAndSaturation(LMR::LookModel& model) {
  setCdl(model);
  model.setSaturation(1.3);
}

// A contrasty tone map that crushes the darks and colours pushed apart.
void setVideoLook(LMR::LookModel& model) {
  setCdlAndSaturation(model);
  model.setKnee(0.625);
  model.setBlackGamma(0.375);
  model.setGamma(1.125);
  model.setVideoSaturation(1.25);
  model.setRedSaturation(1.5);
  model.setYellowSaturation(0.875);
  model.setGreenSaturation(1.125);
  model.setCyanSaturation(0.75);
  model.setBlueSaturation(1.375);
  model.setMagentaSaturation(0.625);
  model.updateDerivedData();
}

// A 33-point warm S-curve look with a little cross-talk, as a .cube.
std::string writeUserLut(const std::string& scratch) {
  constexpr int n = 33;
  std::ostringstream cube;
  cube.precision(9);
  cube << "LUT_3D_SIZE 33\n";
  // Smoothstep mixed 60 to 40 with a straight line: 0, 0.5 and 1 stay put while the darks sink, so
  // 0.25 gives 0.15625 * 0.6 + 0.1 = 0.19375.
  const auto curve = [](double v) { return v * v * (3.0 - 2.0 * v) * 0.6 + v * 0.4; };
  // A .cube file lists red fastest, so red is the innermost loop. Dividing by 32, one less than
  // the points, puts the last node at exactly 1.
  for (int b = 0; b < n; ++b) {
    for (int g = 0; g < n; ++g) {
      for (int r = 0; r < n; ++r) {
        const double rgb[3] = {r / 32.0, g / 32.0, b / 32.0};
        const double out[3] = {curve(0.92 * rgb[0] + 0.08 * rgb[1]) * 1.04, curve(rgb[1]),
                               curve(0.1 * rgb[0] + 0.9 * rgb[2]) * 0.9};
        // The red gain takes white to 1.04, which is cut to 1 here; blue ends at 0.9 instead.
        cube << std::clamp(out[0], 0.0, 1.0) << ' ' << std::clamp(out[1], 0.0, 1.0) << ' '
             << std::clamp(out[2], 0.0, 1.0) << '\n';
      }
    }
  }
  const std::string path = scratch + "/user-look.cube";
  TestSupport::writeFile(path, cube.str());
  return path;
}

void setUserLut(LMR::LookModel& model, const std::string& scratch) {
  setCdl(model);
  const ErrorValue loaded = model.loadLutFile(writeUserLut(scratch));
  // The load reports failure by its return value; thrown here, it keeps a look without its LUT
  // from passing as the user look.
  if (loaded.isError) throw loaded;
}

}  // namespace

std::vector<FidelityLook> FidelityLook::catalogue() {
  const auto none = [](LMR::LookModel&, const std::string&) {};
  const auto cdl = [](LMR::LookModel& model, const std::string&) { setCdl(model); };
  const auto saturation = [](LMR::LookModel& model, const std::string&) { setCdlAndSaturation(model); };
  const auto video = [](LMR::LookModel& model, const std::string&) { setVideoLook(model); };
  std::vector<FidelityLook> looks = {{"default", "Rec. 709", none},
                                     {"CDL", "Rec. 709", cdl},
                                     {"CDL+sat", "Rec. 709", saturation},
                                     {"video look", "Rec. 709", video},
                                     {"user LUT", "Rec. 709", setUserLut}};
  for (const char* target : {"Rec. 2020", "P3-DCI", "P3-D65", "P3-D60"}) {
    looks.push_back({std::string("video ") + target, target, video});
  }
  // The built-in HDR looks, a CDL on top.
  looks.push_back({"HDR PQ", "Rec. 2100/PQ", cdl});
  looks.push_back({"HDR HLG", "Rec. 2100/HLG", cdl});
  return looks;
}

}  // namespace LookFidelity
