/*
 * Gives a display colour space its decoding and encoding curves. The constructors prepare the
 * inverse curves for the transfer type; eotf and inverseEotf then only choose among these and the
 * built-in curves, so that the same exact flag yields a matching pair. For name tests the second
 * name is tried before the base class's own.
 */
#include "colorcore/spaces/cicDisplayColorSpace.h"

#include "colorcore/curves/cicInverseLutFunc.h"
#include "colorcore/curves/cicPfwl.h"
#include "colorcore/curves/cicPowerFunc.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

// Display gammas as the single-precision values they are stored as.

}  // namespace

DisplayColorSpace::DisplayColorSpace(const DoublePair& white, const DoublePair& red,
                                     const DoublePair& green, const DoublePair& blue,
                                     int eotfType, double gamma, const char* name,
                                     const char* altName)
    : ColorSpaceInfo(white, red, green, blue, name),
      eotfType_(eotfType),
      gamma_(gamma),
      altName_(altName) {
  switch (eotfType) {
    case kPowerLaw:
      // The comparison is exact, so gamma has to be the constant itself: a plain double 2.4
      // differs from 2.4f widened to double. Any other gamma leaves inverseApprox_ null, and both
      // modes then use the true power function.
      if (gamma == kGamma24) inverseApprox_ = std::make_unique<InverseLutFunc>(pfwlGamma2725());
      if (gamma == kGamma26) inverseApprox_ = std::make_unique<InverseLutFunc>(pfwlGamma3());
      power_ = std::make_unique<PowerFunc>(gamma);
      // The exact inverse is built from the power_ pointer, so power_ must be created first.
      inverseExact_ = std::make_unique<InverseLutFunc>(power_.get());
      break;
    case kLinear:
      inverseApprox_ = std::make_unique<InverseLutFunc>(identityLutFuncInv());
      break;
    case kGammaTable:
      throw CicSignal(18, CIC_WHERE("cicDisplayColorSpace", 56),
                      "Use other constructor for this EOTF type");
    // No exact inverse is made here, so PQ and HLG return the same curves whether or not exact is
    // asked for.
    case kPq:
    case kHlg:
      inverseApprox_ = std::make_unique<InverseLutFunc>(pfwlGamma36());
      break;
    default:
      throw CicSignal(3, CIC_WHERE("cicDisplayColorSpace", 76), "Unknown EOTF type");
  }
}

// The table is borrowed and later handed out by eotf, so it must outlive this object.
DisplayColorSpace::DisplayColorSpace(const DoublePair& white, const DoublePair& red,
                                     const DoublePair& green, const DoublePair& blue,
                                     const LutFuncInv* gammaTable, const char* name,
                                     const char* altName)
    : ColorSpaceInfo(white, red, green, blue, name),
      eotfType_(kGammaTable),
      gamma_(0.0),
      gammaTable_(gammaTable),
      altName_(altName) {
  if (gammaTable == nullptr) {
    throw CicSignal(3, CIC_WHERE("cicDisplayColorSpace", 85), "Unhandled gamma lut");
  }
  inverseApprox_ = std::make_unique<InverseLutFunc>(gammaTable);
}

DisplayColorSpace::~DisplayColorSpace() = default;

const LutFunc* DisplayColorSpace::eotf(bool exact) const {
  switch (eotfType_) {
    case kPowerLaw:
      if (!exact && gamma_ == kGamma24) return pfwlGamma2725();
      if (!exact && gamma_ == kGamma26) return pfwlGamma3();
      return power_.get();
    case kLinear:
      return identityLutFuncInv();
    case kGammaTable:
      return gammaTable_;
    case kPq:
    case kHlg:
      return pfwlGamma36();
    default:
      throw CicSignal(3, CIC_WHERE("cicDisplayColorSpace", 134), "Unknown EOTF type");
  }
}

const LutFunc* DisplayColorSpace::inverseEotf(bool exact) const {
  // The null test covers power laws without an approximation. Every other type always has
  // inverseApprox_, so the exact flag matters only for power laws.
  if ((exact && eotfType_ == kPowerLaw) || inverseApprox_ == nullptr) return inverseExact_.get();
  return inverseApprox_.get();
}

// A null second name fails in nameMatches and leaves the decision to the base class. The offset is
// applied to each of the two names separately.
bool DisplayColorSpace::matchesPrefix(const char* text, int offset) const {
  return nameMatches(altName_, text, offset, true) || ColorSpaceInfo::matchesPrefix(text, offset);
}

bool DisplayColorSpace::hasName(const char* text, int offset) const {
  return nameMatches(altName_, text, offset, false) || ColorSpaceInfo::hasName(text, offset);
}

}  // namespace CameraImageCore
