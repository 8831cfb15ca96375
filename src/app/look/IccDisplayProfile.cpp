/*
 * Turns a matrix/TRC profile into per-channel curve tables and the chromaticities of the display's
 * white and primaries. The read samples each tone curve and its reversal, gathers the colorants
 * into one matrix, undoes their adaptation and reduces the result to x and y. A missing tag or an
 * unusable number ends it with an error, and members filled before that point keep their new
 * contents. The accessors therefore mean something only after a read that returned no error.
 */
#include "app/look/IccDisplayProfile.h"

#include <lcms2.h>

#include <cmath>
#include <memory>

#include "base/ErrorValue.h"
#include "colorcore/maths/cicMatrix3.h"
#include "colorcore/maths/cicVector3.h"

namespace LMR {

namespace {

using CameraImageCore::DoublePair;
using CameraImageCore::Matrix3;

// Closes the profile on each return path of read, the early error returns included.
struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct CurveFreer {
  void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using Curve = std::unique_ptr<cmsToneCurve, CurveFreer>;

constexpr cmsTagSignature kCurveTags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
constexpr cmsTagSignature kColorantTags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                              cmsSigBlueColorantTag};

// Bradford, as most profile makers adapt the colorants with it.
const Matrix3 kBradford(0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296);

// A tag read as XYZ; only finite values count.
bool readXyz(cmsHPROFILE profile, cmsTagSignature tag, double xyz[3]) {
  // The profile owns the tag's data, so the values are copied out and nothing is freed here.
  const auto* value = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tag));
  if (value == nullptr) return false;
  xyz[0] = value->X;
  xyz[1] = value->Y;
  xyz[2] = value->Z;
  return std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
}

// Reduces XYZ to x and y by dividing by the sum: 0.9642, 1, 0.8249 add up to 2.7891 and give about
// 0.3457, 0.3585. Zero or negative x or y is refused; a negative z passes as long as the sum stays
// positive.
bool chromaticity(double x, double y, double z, DoublePair& out) {
  const double sum = x + y + z;
  if (!std::isfinite(sum) || sum <= 0.0 || y <= 0.0) return false;
  out.x = x / sum;
  out.y = y / sum;
  return out.x > 0.0 && std::isfinite(out.x) && std::isfinite(out.y);
}

bool isUsable(const Matrix3& m) {
  for (double v : m.m) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// The colorants (columns of m) as the display shows them. With a chromatic
// adaptation tag (always there in version 4 profiles, whose media white is
// the connection space's D50) its inverse undoes the adaptation; without
// it the colorants are adapted from their own white to the media white.
bool unadaptedColorants(cmsHPROFILE profile, const Matrix3& m, Matrix3& out) {
  bool ok = false;
  double white[3];
  if (!readXyz(profile, cmsSigMediaWhitePointTag, white)) return false;
  // The tag reads as nine doubles, row by row.
  if (const auto* chad =
          static_cast<const cmsFloat64Number*>(cmsReadTag(profile, cmsSigChromaticAdaptationTag))) {
    const Matrix3 adaptation(chad);
    Matrix3 inverse;
    Matrix3::inverse(adaptation, inverse, ok);
    if (!ok || !isUsable(inverse)) return false;
    inverse.multiply(m, out);
    return isUsable(out);
  }
  // Full red, green and blue together make white, so the row sums are the XYZ of the white the
  // colorants were adapted to.
  double sums[3];
  for (int row = 0; row < 3; ++row) sums[row] = m[row * 3] + m[row * 3 + 1] + m[row * 3 + 2];
  double coneSums[3], coneWhite[3];
  kBradford.apply(sums[0], sums[1], sums[2], coneSums[0], coneSums[1], coneSums[2]);
  kBradford.apply(white[0], white[1], white[2], coneWhite[0], coneWhite[1], coneWhite[2]);
  Matrix3 scale;
  // These cone ratios take the media white to the colorants' white. If both whites are equal the
  // ratios are 1 and the colorants stay as they are.
  Matrix3::diagonal({coneSums[0] / coneWhite[0], coneSums[1] / coneWhite[1], coneSums[2] / coneWhite[2]}, scale);
  Matrix3 bradfordInverse, scaled, adaptation, adaptationInverse;
  Matrix3::inverse(kBradford, bradfordInverse, ok);
  bradfordInverse.multiply(scale, scaled);
  scaled.multiply(kBradford, adaptation);
  // The inverse goes the other way, so that the corrected colorants add up to the media white.
  Matrix3::inverse(adaptation, adaptationInverse, ok);
  if (!ok || !isUsable(adaptationInverse)) return false;
  adaptationInverse.multiply(m, out);
  return isUsable(out);
}

}  // namespace

IccDisplayProfile::IccDisplayProfile() = default;
IccDisplayProfile::~IccDisplayProfile() = default;

ErrorValue IccDisplayProfile::read(const std::string& path) {
  Profile profile(cmsOpenProfileFromFile(path.c_str(), "r"));
  if (!profile) return ErrorValue("The ICC profile \"%s\" could not be read.", path.c_str());

  for (int c = 0; c < 3; ++c) {
    const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile.get(), kCurveTags[c]));
    if (curve == nullptr) return ErrorValue("The ICC profile \"%s\" has no tone curve for each colour.", path.c_str());
    // The reversed curve is a new allocation that this code must free, while the curve read from
    // the tag belongs to the profile.
    Curve reversed(cmsReverseToneCurve(curve));
    if (!reversed) return ErrorValue("A tone curve of the ICC profile \"%s\" cannot be inverted.", path.c_str());
    mForward[c].resize(kCurveSize);
    mInverse[c].resize(kCurveSize);
    for (int i = 0; i < kCurveSize; ++i) {
      // The index is itself the 16-bit input, so 65536 entries hold a result for every possible
      // code.
      mForward[c][i] = cmsEvalToneCurve16(curve, static_cast<cmsUInt16Number>(i));
      mInverse[c][i] = cmsEvalToneCurve16(reversed.get(), static_cast<cmsUInt16Number>(i));
    }
    mCurves[c].setTables(mForward[c].data(), mInverse[c].data(), kCurveSize, kCurveSize - 1);
  }

  Matrix3 colorants;
  for (int c = 0; c < 3; ++c) {
    double xyz[3];
    if (!readXyz(profile.get(), kColorantTags[c], xyz)) {
      return ErrorValue("The ICC profile \"%s\" has no colorants.", path.c_str());
    }
    // Each colorant becomes a column: the Y of green (c = 1, row = 1) lands in element 4.
    for (int row = 0; row < 3; ++row) colorants[row * 3 + c] = xyz[row];
  }
  Matrix3 display;
  if (!unadaptedColorants(profile.get(), colorants, display)) {
    return ErrorValue("The white point or the colorants of the ICC profile \"%s\" are not usable.", path.c_str());
  }
  Matrix3 check;
  bool invertible = false;
  // Only the test matters here, the inverse itself is dropped: primaries that do not span the
  // colour space have none.
  Matrix3::inverse(display, check, invertible);
  bool ok = invertible && isUsable(check);
  // The first failure stops the later conversions, which leaves the remaining primaries and the
  // white untouched.
  for (int c = 0; c < 3; ++c) ok = ok && chromaticity(display[c], display[3 + c], display[6 + c], mPrimaries[c]);
  // The display's white is where its three colorants add up.
  ok = ok && chromaticity(display[0] + display[1] + display[2], display[3] + display[4] + display[5],
                          display[6] + display[7] + display[8], mWhite);
  if (!ok) return ErrorValue("The colorants of the ICC profile \"%s\" are not usable.", path.c_str());
  return ErrorValue();
}

}  // namespace LMR
