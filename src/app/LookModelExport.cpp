// The look written out for other programs: the CDL as ASC CDL XML and the
// whole look as a sampled 3D LUT lattice.
#include <cstdio>
#include <vector>

#include "app/LookModel.h"
#include "base/ErrorValue.h"
#include "base/SafeFileWriter.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicGainOffset.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/curves/cicLutFuncCdl.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/functions3d/cicLut3D.h"
#include "colorcore/functions3d/cicLutAdapter.h"
#include "colorcore/functions3d/cicLutComposite3DSmall.h"
#include "colorcore/functions3d/cicMatrixLut.h"
#include "colorcore/parallel/cicParallelRows.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"

namespace LMR {

namespace {

namespace Node = CameraImageCore::NodeId;

// Grading systems read the file as a Windows text file.
constexpr const char* kLineEnd = "\r\n";

// As a standard stream writes a double by default: six significant digits.
std::string formatNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string formatTriple(const double values[3]) {
  return formatNumber(values[0]) + " " + formatNumber(values[1]) + " " + formatNumber(values[2]);
}

std::string escapeXml(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

struct CdlValues {
  double slope[3];
  double offset[3];
  double power[3];
  double saturation;
};

std::string cdlDocument(const CdlValues& cdl, const std::string& lookFileText) {
  const std::pair<int, std::string> lines[] = {
      {0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "},
      {0, "<!-- ASC CDL Parameter written by Lumora --> "},
      {0, "<ColorDecisionList xmlns=\"urn:ASC:CDL:v1.01\">"},
      {1, "<InputDescription>Corresponding to Look File " + escapeXml(lookFileText) +
              " </InputDescription>"},
      {1, "<ColorDecision>"},
      {2, "<ColorCorrection>"},
      {3, "<SOPNode>"},
      {4, "<Description>ASC CDL Parameters to be applied to Nacre data</Description>"},
      {4, "<Slope> " + formatTriple(cdl.slope) + " </Slope>"},
      {4, "<Offset> " + formatTriple(cdl.offset) + " </Offset>"},
      {4, "<Power> " + formatTriple(cdl.power) + " </Power>"},
      {3, "</SOPNode>"},
      {3, "<SatNode>"},
      {4, "<Saturation> " + formatNumber(cdl.saturation) + " </Saturation>"},
      {3, "</SatNode>"},
      {2, "</ColorCorrection>"},
      {1, "</ColorDecision>"},
      {0, "</ColorDecisionList>"},
  };
  std::string document;
  for (const auto& [tabs, text] : lines) document += std::string(tabs, '\t') + text + kLineEnd;
  return document;
}

// The whole text or nothing: a file that could not be written completely
// leaves no part of itself behind, and an earlier file of that name as it was.
void writeWholeFile(const std::string& path, const std::string& content) {
  if (SafeFileWriter::writeFile(path, content).isError)
    throw ErrorValue("Writing the data to the following file failed: %s", path.c_str());
}

[[noreturn]] void throwExportError(int code) {
  throw ErrorValue("Error exporting 3d LUT. The Camera Image Core error code is %d", code);
}

// Three per-channel CDL curves (slope, offset, power; clamped to [0, 1]) as
// one 3D step.
class CurveStep {
 public:
  CurveStep(const double slope[3], const double offset[3], const double power[3])
      : mRed(slope[0], offset[0], power[0]), mGreen(slope[1], offset[1], power[1]),
        mBlue(slope[2], offset[2], power[2]) {}
  CurveStep(const CurveStep&) = delete;
  CurveStep& operator=(const CurveStep&) = delete;

  const CameraImageCore::LutFunc3D* step() const { return &mAdapter; }

 private:
  CameraImageCore::LutFuncCdl mRed, mGreen, mBlue;
  CameraImageCore::LutAdapter mAdapter{&mRed, &mGreen, &mBlue};
};

// One transfer curve on all three channels.
class TransferStep {
 public:
  explicit TransferStep(const CameraImageCore::LutFunc* curve) : mAdapter(curve, curve, curve) {}
  const CameraImageCore::LutFunc3D* step() const { return &mAdapter; }

 private:
  CameraImageCore::LutAdapter mAdapter;
};

// The video normalisation, a gain and an offset per channel. Left
// unclamped, as in the viewer, where the clamp comes after the look table's
// interpolation: a lattice clamped at its points would darken the cells
// that reach past white.
class GainOffsetStep : public CameraImageCore::LutFunc3D {
 public:
  explicit GainOffsetStep(const CameraImageCore::GainOffset& values) : mValues(values) {}
  void eval(double r, double g, double b, double& outR, double& outG, double& outB) const override {
    outR = r * mValues.gain[0] + mValues.offset[0];
    outG = g * mValues.gain[1] + mValues.offset[1];
    outB = b * mValues.gain[2] + mValues.offset[2];
  }

 private:
  CameraImageCore::GainOffset mValues;
};

constexpr double kUnitSlope[3] = {1, 1, 1};
constexpr double kZero[3] = {0, 0, 0};

// The look as the viewer, the snapshots and the previews render it: the CDL
// curves, the saturation matrix, the look's own 33-point table of the video
// look and the video normalisation. Sampling the core's look function in one
// piece instead would put the CDL inside the lattice, where the grey axis of
// the video look (a fold of its hue-dependent saturation) no longer runs
// along the lattice diagonal, and would leave the normalisation out.
class RenderedLook {
 public:
  RenderedLook(CameraImageCore::NoCamImageCore& core, const double slope[3], const double offset[3],
               const double power[3], const CameraImageCore::GainOffset& normalisation)
      : mCdl(slope, offset, power), mTable(3 * static_cast<size_t>(LookModel::kLutSize) * LookModel::kLutSize *
                                           LookModel::kLutSize),
        mNormalisation(normalisation) {
    double matrix[9];
    int code = core.getMatrix(Node::kCdlSaturation, matrix);
    if (code != 0) throwExportError(code);
    mSaturation.setMatrix(matrix);
    code = core.get3DLut16(Node::kLookLut, LookModel::kLutSize, mTable.data(), 0,
                           static_cast<int>(LookModel::kLutMaxValue));
    if (code != 0) throwExportError(code);
    mLook.setTable(LookModel::kLutSize, mTable.data(), 0, static_cast<int>(LookModel::kLutMaxValue));
  }
  RenderedLook(const RenderedLook&) = delete;
  RenderedLook& operator=(const RenderedLook&) = delete;

  void addTo(CameraImageCore::LutComposite3DSmall& chain, bool includeCdl) const {
    if (includeCdl) {
      chain.add(mCdl.step());
      chain.add(&mSaturation);
    }
    chain.add(&mLook);
    chain.add(&mNormalisation);
  }

 private:
  CurveStep mCdl;
  CameraImageCore::MatrixLut mSaturation;
  std::vector<uint16_t> mTable;
  CameraImageCore::Lut3D mLook;
  GainOffsetStep mNormalisation;
};

}  // namespace

void LookModel::exportCdlXml(const std::string& path, const std::string& lookFileText) {
  CdlValues cdl{};
  getSlope(cdl.slope);
  getOffset(cdl.offset);
  getPower(cdl.power);
  getSaturation(cdl.saturation);
  writeWholeFile(path, cdlDocument(cdl, lookFileText));
}

void LookModel::exportLut3d(double* lattice, int n, bool includeCdl, int colorSpaceIndex) {
  const CameraImageCore::DisplayColorSpace* target = getTargetColorSpaceEntry();
  const CameraImageCore::DisplayColorSpace* chosen = mImageCore->colorSpace(colorSpaceIndex);
  if (chosen == nullptr || target == nullptr) {
    throw ErrorValue("Error exporting 3d LUT. Unknown colour space index %d", colorSpaceIndex);
  }
  CdlValues cdl{};
  getSlope(cdl.slope);
  getOffset(cdl.offset);
  getPower(cdl.power);
  CameraImageCore::GainOffset normalisation;
  const int code = mImageCore->getGainOffset(Node::kNormalisation, &normalisation);
  if (code != 0) throwExportError(code);
  try {
    CameraImageCore::LutFunc3D::checkGridSize(n);
    const RenderedLook look(*mImageCore, cdl.slope, cdl.offset, cdl.power, normalisation);
    CameraImageCore::LutComposite3DSmall chain;
    look.addTo(chain, includeCdl);
    // Another entry re-targets the primaries: the signal within its range,
    // decoded with the target's curve, moved to the chosen primaries and
    // white, encoded again.
    const CurveStep toRange(kUnitSlope, kZero, kUnitSlope);
    const TransferStep toLinear(target->eotf(true));
    double matrix[9];
    target->rgbToRgb(*chosen, matrix);
    const CameraImageCore::MatrixLut toChosen(matrix);
    const TransferStep toSignal(target->inverseEotf(true));
    if (chosen != target) {
      chain.add(toRange.step());
      chain.add(toLinear.step());
      chain.add(&toChosen);
      chain.add(toSignal.step());
    }
    chain.sample(n, lattice, 0, mImageCore->parallelRows());
  } catch (const CameraImageCore::CicSignal& signal) {
    throwExportError(signal.code());
  }
}

}  // namespace LMR
