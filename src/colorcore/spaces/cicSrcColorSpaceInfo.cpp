/*
 * Derives the matrices between colour spaces from their primaries and white points, and compares
 * spaces by name. primaryMatrix is the root of the arithmetic: rgbToXyz returns it, lumaMatrix and
 * ycbcrMatrix read its middle row, and rgbToRgb joins two of them through XYZ, adapting the white
 * where needed. The matrices are recomputed on each call, as nothing is cached. The name tests all
 * end in nameMatches or a plain string comparison.
 */
#include "colorcore/spaces/cicSrcColorSpaceInfo.h"

#include <cmath>
#include <cstring>

#include "colorcore/errors/cicSignal.h"
#include "colorcore/maths/cicMatrix3.h"
#include "colorcore/maths/cicVector3.h"
#include "colorcore/spaces/cicHdrColorSpaceNames.h"

namespace CameraImageCore {

namespace {

// The CAT02 matrix of CIECAM02.
const Matrix3 kCat02(0.7328, 0.4296, -0.1624, -0.7036, 1.6975, 0.0061, 0.003, 0.0136, 0.9834);

// Scales the white to Y = 1; the constructor's check keeps y from being zero. For (0.3127, 0.329)
// this gives X = 0.9505 and Z = 1.0891.
Vector3 whiteXyz(const DoublePair& w) { return {w.x / w.y, 1.0, (1.0 - w.x - w.y) / w.y}; }

Vector3 times(const Matrix3& m, const Vector3& v) {
  Vector3 out;
  m.apply(v.x, v.y, v.z, out.x, out.y, out.z);
  return out;
}

// The columns hold the x, y, z of each primary. Multiplying the inverse by the white gives the
// amount of each primary that adds up to it, and scaling the columns by these amounts makes RGB
// (1, 1, 1) land exactly on the white with Y = 1.
Matrix3 primaryMatrix(const SrcColorSpaceInfo& space) {
  const DoublePair* p[3] = {&space.red(), &space.green(), &space.blue()};
  Matrix3 columns;
  for (int c = 0; c < 3; ++c) {
    columns[c] = p[c]->x;
    columns[3 + c] = p[c]->y;
    columns[6 + c] = 1.0 - p[c]->x - p[c]->y;
  }
  Matrix3 inverse;
  bool ok = false;
  Matrix3::inverse(columns, inverse, ok);
  Matrix3 scale;
  Matrix3::diagonal(times(inverse, whiteXyz(space.white())), scale);
  Matrix3 result;
  columns.multiply(scale, result);
  return result;
}

}  // namespace

SrcColorSpaceInfo::SrcColorSpaceInfo(const DoublePair& white, const DoublePair& red,
                                     const DoublePair& green, const DoublePair& blue,
                                     const char* name)
    : white_(white), red_(red), green_(green), blue_(blue), name_(name) {
  // The negated comparisons also reject NaN, which a test for <= 0 would let through.
  if (!(white.x > 0.0) || !(white.y > 0.0)) {
    throw CicSignal(3, CIC_WHERE("cicSrcColorSpaceInfo", 17), "Illegal white chromaticity");
  }
}

SrcColorSpaceInfo::~SrcColorSpaceInfo() = default;

void SrcColorSpaceInfo::rgbToXyz(double m[9]) const { primaryMatrix(*this).copyTo(m); }

void SrcColorSpaceInfo::rgbToRgb(const SrcColorSpaceInfo& target, double m[9]) const {
  // Spaces with the same name skip the arithmetic and get an exact identity, free of rounding. A
  // missing name counts as the same, so it converts nothing either.
  if (isSame(target)) {
    identity(m);
    return;
  }
  Matrix3 toXyz = primaryMatrix(*this);
  Matrix3 fromXyz;
  bool ok = false;
  Matrix3::inverse(primaryMatrix(target), fromXyz, ok);
  Matrix3 result;
  // A white of (0.3127, 0.329) against (0.32168, 0.33767) differs by about 0.009 in x and is
  // adapted; smaller differences than the threshold are treated as the same white.
  if (std::fabs(white_.x - target.white_.x) > 0.001 ||
      std::fabs(white_.y - target.white_.y) > 0.001) {
    Vector3 s = times(kCat02, whiteXyz(white_));
    Vector3 d = times(kCat02, whiteXyz(target.white_));
    Matrix3 scale;
    // Each CAT02 response is scaled by target over source, which carries the source white exactly
    // onto the target white.
    Matrix3::diagonal({d.x / s.x, d.y / s.y, d.z / s.z}, scale);
    Matrix3 catInverse;
    Matrix3::inverse(kCat02, catInverse, ok);
    Matrix3 adapt;
    catInverse.multiply(scale, adapt);
    // The product is written back into adapt, so this relies on Matrix3::multiply accepting its
    // own object as the output.
    adapt.multiply(kCat02, adapt);
    Matrix3 adapted;
    adapt.multiply(toXyz, adapted);
    // Matrices apply from right to left: to XYZ, then the adaptation, then to the target's RGB.
    fromXyz.multiply(adapted, result);
  } else {
    fromXyz.multiply(toXyz, result);
  }
  result.copyTo(m);
}

void SrcColorSpaceInfo::lumaMatrix(double m[9]) const {
  Matrix3 toXyz = primaryMatrix(*this);
  // Every output channel receives the same luminance, so the result is a grey image.
  for (int i = 0; i < 9; ++i) m[i] = toXyz[3 + i % 3];
}

void SrcColorSpaceInfo::ycbcrMatrix(double m[9], int digits) const {
  Matrix3 toXyz = primaryMatrix(*this);
  double kr = toXyz[3];
  double kg = toXyz[4];
  double kb = toXyz[5];
  // The chroma rows are (B - Y) / (2 (1 - kb)) and (R - Y) / (2 (1 - kr)) written out. The
  // coefficient of the channel itself reduces to 0.5, which keeps chroma within -0.5 to 0.5 for
  // RGB from 0 to 1.
  const double rows[9] = {kr,
                          kg,
                          kb,
                          -kr / (2.0 * (1.0 - kb)),
                          -kg / (2.0 * (1.0 - kb)),
                          0.5,
                          0.5,
                          -kg / (2.0 * (1.0 - kr)),
                          -kb / (2.0 * (1.0 - kr))};
  std::memcpy(m, rows, sizeof rows);
  if (digits <= 0) return;
  double scale = std::pow(10.0, digits);
  for (int i = 0; i < 9; ++i) {
    m[i] = roundHalfAway(static_cast<float>(m[i] * scale)) / scale;
  }
  // Green takes up the rounding error so that white keeps a luma of 1. With Rec. 2020 and one
  // decimal, 0.3 + 0.7 + 0.1 = 1.1, so green becomes 0.6.
  m[1] += 1.0 - (m[0] + m[1] + m[2]);
}

bool SrcColorSpaceInfo::isSame(const SrcColorSpaceInfo& other) const {
  if (name_ == nullptr || other.name_ == nullptr) return true;
  return std::strcmp(name_, other.name_) == 0;
}

// The exact opposite of isSame: a missing name is never different.
bool SrcColorSpaceInfo::isDifferent(const SrcColorSpaceInfo& other) const {
  return name_ != nullptr && other.name_ != nullptr && std::strcmp(name_, other.name_) != 0;
}

bool SrcColorSpaceInfo::matchesPrefix(const char* text, int offset) const {
  return nameMatches(name_, text, offset, true);
}

bool SrcColorSpaceInfo::hasName(const char* text, int offset) const {
  return nameMatches(name_, text, offset, false);
}

// The offset skips characters of name, not of text. For "nacre_view" and offset 6 the text "view"
// equals the rest, while "view2" passes only as a prefix match. An offset equal to the length
// leaves an empty rest, which every text begins with; a larger one is refused before the pointer
// could leave the string.
bool SrcColorSpaceInfo::nameMatches(const char* name, const char* text, int offset,
                                    bool prefixOnly) {
  if (name == nullptr || text == nullptr || offset < 0) return false;
  size_t length = std::strlen(name);
  if (static_cast<size_t>(offset) > length) return false;
  const char* rest = name + offset;
  if (prefixOnly) return std::strncmp(text, rest, length - offset) == 0;
  return std::strcmp(text, rest) == 0;
}

void SrcColorSpaceInfo::whiteXZ(double& x, double& z) const {
  Vector3 w = whiteXyz(white_);
  x = w.x;
  z = w.z;
}

// Half the cross product of two edges; the absolute value makes the order of the primaries
// irrelevant, and primaries on one line give 0.
double SrcColorSpaceInfo::gamutArea() const {
  return std::fabs((red_.x - green_.x) * (red_.y - blue_.y) -
                   (red_.x - blue_.x) * (red_.y - green_.y)) /
         2.0;
}

int SrcColorSpaceInfo::nameLength() const {
  return name_ != nullptr ? static_cast<int>(std::strlen(name_)) : 0;
}

// hasName is virtual, so a derived class's second name counts here too.
bool SrcColorSpaceInfo::isHdr() const { return hasName(kRec2100PqName, 0) || hasName(kRec2100HlgName, 0); }

void SrcColorSpaceInfo::identity(double m[9]) { Matrix3().copyTo(m); }

void SrcColorSpaceInfo::fixedLumaMatrix(double m[9]) {
  const double row[3] = {0.212639, 0.715169, 0.072192};
  for (int i = 0; i < 9; ++i) m[i] = row[i % 3];
}

}  // namespace CameraImageCore
