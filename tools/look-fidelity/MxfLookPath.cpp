#include "MxfLookPath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "ErrorBudget.h"
#include "FidelityPicture.h"
#include "FidelitySession.h"
#include "LookReference.h"
#include "ViewerGpuPath.h"
#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"

namespace LookFidelity {

namespace {

constexpr int kMeshSize = 33;
// The header keeps the CDL as 32-bit floats: a value's rounding (2^-24 of
// it) moves the CDL's result by at most 65535 x 2^-23 codes, slope and
// offset together.
constexpr double kFloatCdl = 65535.0 / (1 << 23);
// The reference's output is rounded to the code.
constexpr double kOutputRounding = 0.5;
constexpr int kFullScale = 65535;
// The camera header's CDL: saturation at 252, then slope, offset and power
// from 256, 32-bit floats.
constexpr int kSaturationAt = 252;
constexpr int kSlopeAt = 256;
// The colour space names of the look block by registry index, after
// "com.apple.proapps.colorspace.".
const char* const kColourSpaces[] = {"rec1886",        "rec2020.d65.gamma24", "p3.dci.gamma26", "p3.d65.gamma26",
                                     "p3.d60.gamma26", "rec2100.d65.pq",      "rec2100.d65.hlg"};

uint32_t floatBits(double value) {
  const float single = static_cast<float>(value);
  uint32_t bits = 0;
  std::memcpy(&bits, &single, sizeof bits);
  return bits;
}

}  // namespace

FidelityPicture MxfLookPath::render(FidelitySession& session) {
  CameraImageCore::NoCamImageCore& core = *session.model().getCameraImageCore();
  std::vector<uint16_t> lattice(3 * kMeshSize * kMeshSize * kMeshSize);
  const int code = core.get3DLut16(CameraImageCore::NodeId::kLookLut, kMeshSize, lattice.data(), 0, kFullScale);
  if (code != 0) throw ErrorValue("The core gave no look LUT (code %d).", code);
  std::ostringstream codes;
  for (uint16_t value : lattice) codes << value << '\n';
  const std::string codesFile = session.workFile("look-codes.txt");
  TestSupport::writeFile(codesFile, codes.str());
  const std::string description = session.workFile("clip.json");
  TestSupport::writeFile(description, clipDescription(session, codesFile));

  const std::string path = session.workFile("look.mxf");
  std::filesystem::remove(path);
  std::string output;
  const int status =
      TestSupport::runProgram({TestSupport::pythonInterpreter(), LUMORA_SOURCE_DIR "/tests/clips/mxfgen/mxfgen.py",
                               description, path, session.workFile("manifest.txt")},
                              &output);
  if (status != 0) throw ErrorValue("The MXF generator failed (%d): %s", status, output.c_str());
  LMR::LookModel readBack;
  readBack.loadLookFromMetadata(path);
  return LookReference::render(readBack, session.source(), session.normalises()).quantised();
}

// A reader derives the normalisation from the table the clip holds: from an
// exact table of the look, read as a user 3D LUT in the look's target, that
// gives how far the read-back normalisation may move from the look's own.
void MxfLookPath::expect(FidelitySession& session, const ErrorBudget& budget) {
  const std::string cube = session.workFile("exact-look.cube");
  TestSupport::writeFile(cube, exactTable(budget));
  LMR::LookModel reference;
  reference.setTargetColorSpace(session.model().getTargetColorSpaceName());
  const ErrorValue loaded = reference.loadLutFile(cube);
  if (loaded.isError) throw loaded;
  double gain[3], offset[3], readGain[3], readOffset[3];
  session.model().getNormalization(gain, offset);
  reference.getNormalization(readGain, readOffset);
  for (int c = 0; c < 3; ++c)
    mNormalisationShift[c] = (std::abs(readGain[c] - gain[c]) + std::abs(readOffset[c] - offset[c])) * kFullScale;
}

// The budget's exact table of the look as a .cube: red fastest.
std::string MxfLookPath::exactTable(const ErrorBudget& budget) {
  std::ostringstream text;
  text.precision(9);
  text << "LUT_3D_SIZE " << kMeshSize << '\n';
  for (int b = 0; b < kMeshSize; ++b) {
    for (int g = 0; g < kMeshSize; ++g) {
      for (int r = 0; r < kMeshSize; ++r) {
        const double in[3] = {r / (kMeshSize - 1.0), g / (kMeshSize - 1.0), b / (kMeshSize - 1.0)};
        double out[3];
        budget.tableValue(in, out);
        text << out[0] << ' ' << out[1] << ' ' << out[2] << '\n';
      }
    }
  }
  return text.str();
}

std::string MxfLookPath::clipDescription(FidelitySession& session, const std::string& codesFile) {
  LMR::LookModel& model = session.model();
  double slope[3], offset[3], power[3], saturation = 1;
  model.getSlope(slope);
  model.getOffset(offset);
  model.getPower(power);
  model.getSaturation(saturation);
  const int target = model.getTargetColorSpaceIndex();
  if (target < 0 || target >= static_cast<int>(std::size(kColourSpaces))) {
    throw ErrorValue("No look block names the target %d.", target);
  }
  std::ostringstream words;
  words << "\"" << kSaturationAt << "\": " << floatBits(saturation);
  int at = kSlopeAt;
  for (const double* triple : {slope, offset, power}) {
    for (int c = 0; c < 3; ++c, at += 4) words << ", \"" << at << "\": " << floatBits(triple[c]);
  }
  return std::string(R"({"frames": 1, "channels": 0, "video_parameters": false, "look_file": false, )") +
         R"("luts": [null, null, )" + std::to_string(kMeshSize) + R"(, null], "lut_codes": ")" + codesFile +
         R"(", "colour_space": ")" + kColourSpaces[target] + R"(", "header_words": {)" + words.str() + "}}";
}

// The read-back look is the viewer's table exactly: what differs is the
// normalisation, and the CDL rounded to floats, evaluated exactly.
Allowance MxfLookPath::allowance(const ErrorBudget& budget, size_t sample) const {
  const double own = mNormalisationShift[sample % 3] + budget.slope(sample) * kFloatCdl + kOutputRounding;
  return {budget.tableError(sample) + own, ViewerGpuPath::tableAllowance(budget, sample) + own};
}

}  // namespace LookFidelity
