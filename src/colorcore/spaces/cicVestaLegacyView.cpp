/*
 * Provides a source space that decodes through a normalised tone map and reaches any target by way
 * of Rec. 709 primaries. The input range can be set after construction, while the output range is
 * fixed by the constructor.
 */
#include "colorcore/spaces/cicVestaLegacyView.h"

#include "colorcore/cicIds.h"
#include "colorcore/spaces/cicColorSpaces.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/maths/cicMatrix3.h"

namespace CameraImageCore {

namespace {

// Legacy RGB to Rec. 709 RGB.
const Matrix3 kLegacyTo709(1.485007, -0.401216, -0.083791, -0.033732, 1.282887, -0.249155,
                           0.010776, -0.122018, 1.111242);

// 5/4095 in single precision: the lowest video code the view produces.
constexpr double kOutputLow = 0.0012210012646391988;

}  // namespace

VestaLegacyView::VestaLegacyView()
    : SrcColorSpaceInfo({0.3127, 0.329}, {0.6479, 0.3146}, {0.2414, 0.7327}, {0.078, -0.1174},
                        kName),
      toneMap_(0.5, 0.5),
      normToneMap_(&toneMap_) {
  normToneMap_.setOutputRange(kOutputLow, 1.0);
}

VestaLegacyView::~VestaLegacyView() = default;

const LutFunc* VestaLegacyView::eotf(bool) const { return &normToneMap_; }

void VestaLegacyView::rgbToRgb(const SrcColorSpaceInfo& target, double m[9]) const {
  double toTarget[9];
  // The matrix runs from legacy RGB to Rec. 709 and on to the target. If the target bears the
  // created entry's name, toTarget is the identity and the result equals kLegacyTo709.
  ColorSpaces::createEntry(ColorSpaceIndex::kRec1886)->rgbToRgb(target, toTarget);
  Matrix3 result;
  Matrix3(toTarget).multiply(kLegacyTo709, result);
  result.copyTo(m);
}

void VestaLegacyView::lumaMatrix(double m[9]) const { fixedLumaMatrix(m); }

// eotf returns a pointer to this same member, so a new range also affects curves already handed
// out.
void VestaLegacyView::setInputRange(double low, double high) {
  normToneMap_.setInputRange(low, high);
}

}  // namespace CameraImageCore
