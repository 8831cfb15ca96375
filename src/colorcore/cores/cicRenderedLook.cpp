#include "colorcore/cores/cicRenderedLook.h"

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicKova2ImageCore.h"
#include "colorcore/curves/cicLutFuncCdl.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/functions3d/cicLut3D.h"
#include "colorcore/functions3d/cicLutAdapter.h"
#include "colorcore/functions3d/cicLutComposite3DSmall.h"
#include "colorcore/functions3d/cicMatrixLut.h"
#include "colorcore/parallel/cicParallelRows.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"

namespace CameraImageCore {

namespace {

#define LOOK_WHERE(line) CIC_WHERE("cicRenderedLook", line)

constexpr int kSlopeIds[3] = {ParameterId::kCdlSlopeRed, ParameterId::kCdlSlopeGreen, ParameterId::kCdlSlopeBlue};
constexpr int kOffsetIds[3] = {ParameterId::kCdlOffsetRed, ParameterId::kCdlOffsetGreen,
                               ParameterId::kCdlOffsetBlue};
constexpr int kPowerIds[3] = {ParameterId::kCdlPowerRed, ParameterId::kCdlPowerGreen, ParameterId::kCdlPowerBlue};

void require(int code, const char* what) {
  if (code != 0) throw CicSignal(code, LOOK_WHERE(26), what);
}

void readTriple(Kova2ImageCore& core, const int ids[3], double values[3]) {
  for (int c = 0; c < 3; ++c) require(core.getParameter(ids[c], values[c]), "Error by reading the CDL values!");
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

  const LutFunc3D* step() const { return &mAdapter; }

 private:
  LutFuncCdl mRed, mGreen, mBlue;
  LutAdapter mAdapter{&mRed, &mGreen, &mBlue};
};

// One transfer curve on all three channels.
class TransferStep {
 public:
  explicit TransferStep(const LutFunc* curve) : mAdapter(curve, curve, curve) {}
  const LutFunc3D* step() const { return &mAdapter; }

 private:
  LutAdapter mAdapter;
};

// The video normalisation, a gain and an offset per channel. Left
// unclamped, as in the viewer, where the clamp comes after the look table's
// interpolation: a lattice clamped at its points would darken the cells
// that reach past white.
class GainOffsetStep : public LutFunc3D {
 public:
  explicit GainOffsetStep(const GainOffset& values) : mValues(values) {}
  void eval(double r, double g, double b, double& outR, double& outG, double& outB) const override {
    outR = r * mValues.gain[0] + mValues.offset[0];
    outG = g * mValues.gain[1] + mValues.offset[1];
    outB = b * mValues.gain[2] + mValues.offset[2];
  }

 private:
  GainOffset mValues;
};

constexpr double kUnitSlope[3] = {1, 1, 1};
constexpr double kZero[3] = {0, 0, 0};

}  // namespace

RenderedLook::RenderedLook(Kova2ImageCore& core)
    : mCore(core), mTable(3 * static_cast<size_t>(kTableSize) * kTableSize * kTableSize) {
  readTriple(core, kSlopeIds, mSlope);
  readTriple(core, kOffsetIds, mOffset);
  readTriple(core, kPowerIds, mPower);
  require(core.getMatrix(NodeId::kCdlSaturation, mSaturation), "Error by reading the CDL matrix!");
  require(core.get3DLut16(NodeId::kLookLut, kTableSize, mTable.data(), 0, kTableFullScale),
          "Error by sampling the look!");
  require(core.getGainOffset(NodeId::kNormalisation, &mNormalisation), "Error by reading the normalisation!");
}

void RenderedLook::sample(int n, double* lattice, bool includeCdl, const DisplayColorSpace& chosen) const {
  LutFunc3D::checkGridSize(n);
  const DisplayColorSpace* target = mCore.targetColorSpace();
  if (target == nullptr) throw CicSignal(4, LOOK_WHERE(96), "The look has no target colour space!");
  const CurveStep cdl(mSlope, mOffset, mPower);
  const MatrixLut saturation(mSaturation);
  Lut3D look;
  look.setTable(kTableSize, mTable.data(), 0, kTableFullScale);
  const GainOffsetStep normalisation(mNormalisation);
  LutComposite3DSmall chain;
  if (includeCdl) {
    chain.add(cdl.step());
    chain.add(&saturation);
  }
  chain.add(&look);
  chain.add(&normalisation);
  // Another colour space re-targets the primaries: the signal within its
  // range, decoded with the target's curve, moved to the chosen primaries
  // and white, encoded again.
  const CurveStep toRange(kUnitSlope, kZero, kUnitSlope);
  const TransferStep toLinear(target->eotf(true));
  double matrix[9];
  target->rgbToRgb(chosen, matrix);
  const MatrixLut toChosen(matrix);
  const TransferStep toSignal(target->inverseEotf(true));
  if (&chosen != target) {
    chain.add(toRange.step());
    chain.add(toLinear.step());
    chain.add(&toChosen);
    chain.add(toSignal.step());
  }
  chain.sample(n, lattice, 0, mCore.parallelRows());
}

}  // namespace CameraImageCore
