#pragma once

#include <memory>

#include "colorcore/spaces/cicColorSpaceInfo.h"

namespace CameraImageCore {

class InverseLutFunc;
class LutFuncInv;
class PowerFunc;

// A display colour space with its transfer function. A second name, when
// given, is answered to as well.
class DisplayColorSpace : public ColorSpaceInfo {
 public:
  enum EotfType { kPowerLaw = 1, kLinear = 2, kGammaTable = 3, kPq = 4, kHlg = 5 };
  // The power-law gammas of the built-in spaces, as the cores store them (in
  // single precision).
  static constexpr double kGamma24 = static_cast<double>(2.4f);
  static constexpr double kGamma26 = static_cast<double>(2.6f);

  // Every type but the gamma table: CicSignal 18 for kGammaTable, CicSignal 3
  // "Unknown EOTF type" for a type outside 1..5. gamma serves kPowerLaw.
  DisplayColorSpace(const DoublePair& white, const DoublePair& red, const DoublePair& green,
                    const DoublePair& blue, int eotfType, double gamma, const char* name,
                    const char* altName);
  // A gamma-table space decoding with the given borrowed curve (CicSignal 3
  // "Unhandled gamma lut" when it is null).
  DisplayColorSpace(const DoublePair& white, const DoublePair& red, const DoublePair& green,
                    const DoublePair& blue, const LutFuncInv* gammaTable, const char* name,
                    const char* altName);
  ~DisplayColorSpace() override;

  // Not exact, a power law of 2.4 or 2.6 (single precision) decodes with the
  // matching power function with linear segment; PQ and HLG decode with the
  // 3.6 one.
  const LutFunc* eotf(bool exact) const override;
  const LutFunc* inverseEotf(bool exact) const override;
  bool matchesPrefix(const char* text, int offset) const override;
  bool hasName(const char* text, int offset) const override;

  int eotfType() const { return eotfType_; }
  double gamma() const { return gamma_; }
  const char* altName() const { return altName_; }

 private:
  int eotfType_;
  double gamma_;
  std::unique_ptr<InverseLutFunc> inverseApprox_;
  std::unique_ptr<InverseLutFunc> inverseExact_;
  const LutFuncInv* gammaTable_ = nullptr;
  std::unique_ptr<PowerFunc> power_;
  const char* altName_;
};

}  // namespace CameraImageCore
