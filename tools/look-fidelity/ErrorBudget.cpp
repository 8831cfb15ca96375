#include "ErrorBudget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "LookReference.h"
#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "colorcore/cicIds.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/functions3d/cicLut3D.h"

namespace LookFidelity {

namespace {

constexpr int kTableSize = 33;
constexpr double kFullScale = 65535.0;

// The viewer's look table (the core's 16-bit nodes) at every sample of the
// graded picture, then the normalisation, clamped as the viewer clamps.
class ViewerTable {
 public:
  ViewerTable(LMR::LookModel& model, bool normalise) : mNodes(3 * kTableSize * kTableSize * kTableSize) {
    const int code = model.getCameraImageCore()->get3DLut16(CameraImageCore::NodeId::kLookLut, kTableSize,
                                                            mNodes.data(), 0, static_cast<int>(kFullScale));
    if (code != 0) throw ErrorValue("The core gave no look table (code %d).", code);
    mTable.setTable(kTableSize, mNodes.data(), 0, static_cast<int>(kFullScale));
    if (normalise) model.getNormalization(mGain, mOffset);
  }

  FidelityPicture render(const FidelityPicture& graded) const {
    const int width = graded.width();
    FidelityPicture result(width, graded.height());
    std::vector<double> r(width), g(width), b(width);
    for (int y = 0; y < graded.height(); ++y) {
      for (int x = 0; x < width; ++x) {
        const double* in = graded.pixel(x, y);
        r[x] = in[0] / kFullScale;
        g[x] = in[1] / kFullScale;
        b[x] = in[2] / kFullScale;
      }
      mTable.evalMany(width, r.data(), g.data(), b.data());
      for (int x = 0; x < width; ++x) {
        const double values[3] = {r[x], g[x], b[x]};
        double* out = result.pixel(x, y);
        for (int c = 0; c < 3; ++c) out[c] = std::clamp(values[c] * mGain[c] + mOffset[c], 0.0, 1.0) * kFullScale;
      }
    }
    return result;
  }

 private:
  std::vector<uint16_t> mNodes;
  CameraImageCore::Lut3D mTable;
  double mGain[3] = {1, 1, 1};
  double mOffset[3] = {0, 0, 0};
};

}  // namespace

ErrorBudget::ErrorBudget(LMR::LookModel& model, const FidelityPicture& source, bool normalise)
    : mGraded(LookReference::applyCdl(model, source)),
      mLook(LookReference::renderAfterCdl(model, mGraded, normalise)),
      mSlope(source.samples(), 0.0) {
  const ViewerTable table(model, normalise);
  mTable = table.render(mGraded);
  for (int channel = 0; channel < 3; ++channel) {
    std::vector<double> steepest(source.samples(), 0.0);
    for (const double step : {-kSlopeReach, kSlopeReach}) {
      FidelityPicture moved = mGraded;
      for (size_t i = channel; i < moved.samples(); i += 3) moved[i] = std::clamp(moved[i] + step, 0.0, kFullScale);
      const FidelityPicture shifted = table.render(moved);
      for (size_t i = 0; i < shifted.samples(); ++i)
        steepest[i] = std::max(steepest[i], std::abs(shifted[i] - mTable[i]) / kSlopeReach);
    }
    for (size_t i = 0; i < mSlope.size(); ++i) mSlope[i] += steepest[i];
  }
}

double ErrorBudget::tableError(size_t sample) const { return std::abs(mTable[sample] - mLook[sample]); }

}  // namespace LookFidelity
