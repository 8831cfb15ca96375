/*
 * Implements a colour space that changes nothing on the way out: both curves and the matrix to any
 * target are the identity, and isNacreView recognises it by name, not by type.
 */
#include "colorcore/spaces/cicNacreView.h"

#include "colorcore/curves/cicLutFuncInv.h"

namespace CameraImageCore {

// With the primaries at the corners of the xy diagram and white at one third, the RGB to XYZ
// matrix also comes out as the identity, up to rounding.
NacreView::NacreView()
    : ColorSpaceInfo({0.3333333432674408, 0.3333333432674408}, {1.0, 0.0}, {0.0, 1.0},
                     {0.0, 0.0}, kName) {}

NacreView::~NacreView() = default;

const LutFunc* NacreView::eotf(bool) const { return identityLutFuncInv(); }

const LutFunc* NacreView::inverseEotf(bool) const { return identityLutFuncInv(); }

void NacreView::rgbToRgb(const SrcColorSpaceInfo&, double m[9]) const { identity(m); }

void NacreView::lumaMatrix(double m[9]) const { fixedLumaMatrix(m); }

bool NacreView::isNacreView(const SrcColorSpaceInfo& space) { return space.hasName(kName, 0); }

}  // namespace CameraImageCore
