/*
 * Builds the eight target colour spaces from one constant table and finds them by index or by
 * name. The constructor fills entries_ through createEntry, which also serves callers that need a
 * space of their own. The pointers from colorSpace and find stay owned by the registry and end
 * with it.
 */
#include "colorcore/spaces/cicColorSpaces.h"

#include "colorcore/spaces/cicDisplayColorSpace.h"
#include "colorcore/spaces/cicHdrColorSpaceNames.h"

namespace CameraImageCore {

namespace {

// The names must be static text, since the colour space built from a row keeps only the pointers.
// gamma is read for power-law rows; the others carry 0.0.
struct Entry {
  const char* name;
  const char* altName;
  DoublePair white, red, green, blue;
  int eotfType;
  double gamma;
};

constexpr DoublePair kD65{0.3127, 0.329};
constexpr DoublePair kAcesWhite{0.32168, 0.33767};
constexpr DoublePair kRec2020[3] = {{0.708, 0.292}, {0.17, 0.797}, {0.131, 0.046}};
constexpr DoublePair kP3[3] = {{0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06}};

// A row's position is its index for colorSpace and createEntry, so reordering rows changes what
// callers get. The three P3 rows share their primaries and differ in the white point.
const Entry kEntries[ColorSpaces::kCount] = {
    {ColorSpaces::kRec1886Name,
     nullptr,
     kD65,
     {0.64, 0.33},
     {0.3, 0.6},
     {0.15, 0.06},
     DisplayColorSpace::kPowerLaw,
     DisplayColorSpace::kGamma24},
    {"com.apple.proapps.colorspace.rec2020.d65.gamma24", nullptr, kD65, kRec2020[0], kRec2020[1], kRec2020[2],
     DisplayColorSpace::kPowerLaw, DisplayColorSpace::kGamma24},
    {"com.apple.proapps.colorspace.p3.dci.gamma26",
     "com.apple.proapps.colorspace.dci.p3.gamma26",
     {0.314, 0.351},
     kP3[0],
     kP3[1],
     kP3[2],
     DisplayColorSpace::kPowerLaw,
     DisplayColorSpace::kGamma26},
    {"com.apple.proapps.colorspace.p3.d65.gamma26", "com.apple.proapps.colorspace.dci.d65.gamma26", kD65, kP3[0],
     kP3[1], kP3[2], DisplayColorSpace::kPowerLaw, DisplayColorSpace::kGamma26},
    {"com.apple.proapps.colorspace.p3.d60.gamma26", "com.apple.proapps.colorspace.dci.d60.gamma26", kAcesWhite, kP3[0],
     kP3[1], kP3[2], DisplayColorSpace::kPowerLaw, DisplayColorSpace::kGamma26},
    {kRec2100PqName, nullptr, kD65, kRec2020[0], kRec2020[1], kRec2020[2], DisplayColorSpace::kPq, 0.0},
    {kRec2100HlgName, nullptr, kD65, kRec2020[0], kRec2020[1], kRec2020[2], DisplayColorSpace::kHlg, 0.0},
    {"com.apple.proapps.colorspace.aces.acesproxy",
     nullptr,
     kAcesWhite,
     {0.713, 0.293},
     {0.165, 0.83},
     {0.128, 0.044},
     DisplayColorSpace::kLinear,
     0.0},
};

}  // namespace

ColorSpaces::ColorSpaces() {
  for (int i = 0; i < kCount; ++i) entries_[i] = createEntry(i);
}

ColorSpaces::~ColorSpaces() = default;

// Static and independent of any registry object: the caller owns the result, which may outlive
// every ColorSpaces.
std::unique_ptr<DisplayColorSpace> ColorSpaces::createEntry(int index) {
  if (index < 0 || index >= kCount) return nullptr;
  const Entry& e = kEntries[index];
  return std::make_unique<DisplayColorSpace>(e.white, e.red, e.green, e.blue, e.eotfType,
                                             e.gamma, e.name, e.altName);
}

DisplayColorSpace* ColorSpaces::colorSpace(int index) const {
  if (index < 0 || index >= kCount) return nullptr;
  return entries_[index].get();
}

// Offset 0 compares whole names, case-sensitively. The search runs in table order, so a name
// shared by two rows would give the earlier one; a null name matches nothing and yields null.
DisplayColorSpace* ColorSpaces::find(const char* name) const {
  for (const auto& entry : entries_) {
    if (entry->hasName(name, 0)) return entry.get();
  }
  return nullptr;
}

}  // namespace CameraImageCore
