/*
 * Designs the filter coefficients for resizing a picture from one size to another. Each public
 * design method checks the precision and hands a request to calculate, which validates it, clears
 * the old result, and designs either a filter of fixed or automatic length or a phase bank. The
 * result lands in one of two members, floating or fixed point, and callers receive a pointer to
 * that member. The next design therefore overwrites what an earlier pointer shows, and one
 * calculator cannot serve two designs at once.
 */
#include "colorcore/scaler/cicFilterCalculator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>

#include "colorcore/scaler/cicRatioTable.h"
#include "colorcore/errors/cicReport.h"
#include "colorcore/scaler/cicScalerKernelTables.h"
#include "colorcore/scaler/cicScalerPhases.h"
#include "colorcore/scaler/cicScalerQuantiser.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

// Below this ratio, about 0.293, frequency and sharpness are pinned to 0.5; designAutomaticLength
// and both range methods share the limit so that they agree.
constexpr double kRatioLimit = 12.0 / 41.0;
constexpr double kFixedLengthMinimumCutoff = 0.2;
constexpr double kAutomaticMinimumCutoff = 0.05;
constexpr const char* kDesignWhere = CIC_WHERE("cicFilterCalculator", 505);

[[noreturn]] void refuse(const char* where, const char* message) {
  throw CicSignal(3, where, message);
}

// The common long long type lets signed and unsigned request fields go through the same list.
bool isOneOf(long long v, std::initializer_list<long long> values) {
  return std::find(values.begin(), values.end(), v) != values.end();
}

// Enlarging counts as 1.0, so only a reduction lowers the cutoff: 4000 to 1000 gives 0.25, 1000 to
// 4000 gives 1.0.
double downscaleRatio(int in, int out) {
  return in > out ? static_cast<double>(out) / in : 1.0;
}

}  // namespace

// The last two fields have defaults because the public methods leave them out of their
// initialiser; calculate sets them where needed. The order of the others must match those
// initialisers.
struct FilterCalculator::Request {
  int in;
  int out;
  double sharpeningValue;
  double frequencyValue;
  double peaking;
  int sensorId;
  int numberOfTaps;
  unsigned maxPhaseNumber;
  unsigned precisionInBit;
  int scalerFormat;
  bool isFixCenterPhase;
  double taperWeight = 0.2;
  double givenSharpening = 0.0;
};

// An unquantised design on its way to store: sets[i] holds the coefficients for offsets[i].
struct FilterCalculator::Design {
  std::vector<double> offsets;
  std::vector<int> steps;
  std::vector<std::vector<double>> sets;
  int taps = 0;
};

FilterCalculator::FilterCalculator() = default;

// Empties both results, since store and designBank append to the fixed one and would otherwise add
// to the previous design.
void FilterCalculator::reset() {
  fixed_.clear();
  floating_.clear();
}

int FilterCalculator::reduceRatio(int in, int out, int& inReduced, int& outReduced) {
  int g = std::gcd(in, out);
  // The divisor is zero only when both sizes are zero; 1 then avoids dividing by zero. As an
  // example, 1920 to 1280 has the divisor 640 and reduces to 3 and 2.
  if (g == 0) g = 1;
  inReduced = in / g;
  outReduced = out / g;
  return outReduced;
}

// Runs before anything is changed, so a refused request leaves the previous filter as it was. The
// scaler format itself is not checked here; an unknown one is refused in designInto.
void FilterCalculator::validate(const Request& r) {
  const char* where = CIC_WHERE("cicFilterCalculator", 322);
  if (r.in < 1) refuse(where, "Illegal size of in value!");
  if (r.out < 1) refuse(where, "Illegal size of out value!");
  // Written as a negated range test so that a NaN, which fails every comparison, is refused too.
  if (!(r.frequencyValue >= 0.0 && r.frequencyValue <= 1.0)) {
    refuse(where, "Illegal size of frequencyValue value!");
  }
  if (!(r.sharpeningValue >= 0.0 && r.sharpeningValue <= 1.0)) {
    refuse(where, "Illegal size of sharpeningValue value!");
  }
  if (!(r.peaking >= 0.0 && r.peaking <= 1.0)) refuse(where, "Illegal size of peaking value!");
  // Peaking works only with six taps, where calculate puts it in place of the sharpening; values
  // up to 0.0001 count as none.
  if (std::fabs(r.peaking) > 0.0001 && r.numberOfTaps != 6) {
    refuse(where, "Illegal  parameter combination for peaking/taps !");
  }
  if (!isOneOf(r.maxPhaseNumber, {0, 8, 16, 32, 64, 128, 256})) {
    refuse(where, "Illegal size of maxPhaseNumber value!");
  }
  if (!isOneOf(r.precisionInBit, {0, 12, 16})) refuse(where, "Illegal size of precisionInBit value!");
  // Format 1 is the phase bank: it needs a fixed-point precision, exactly 32 phases, an explicit
  // tap count and no fixed centre phase.
  if (r.scalerFormat == 1 && r.precisionInBit == 0) {
    refuse(where, "Illegal precisionInBit value for chosen ScalerFormat !");
  }
  if (r.scalerFormat == 1 && r.maxPhaseNumber != 32) {
    refuse(where, "Illegal maxPhaseNumber value for chosen ScalerFormat !");
  }
  const bool commonTaps = isOneOf(r.numberOfTaps, {0, 6, 9, 11, 13});
  if (r.sensorId == 3) {
    if (!commonTaps) refuse(where, "Illegal size of numberOfTaps value for chosen SensorID!");
  } else if (r.sensorId == 0 || r.sensorId == 1 || r.sensorId == 4) {
    if (!commonTaps) refuse(where, "Illegal size of numberOfTaps value for chosen SensorID !");
  } else if (r.sensorId == 2) {
    if (!commonTaps && r.numberOfTaps != 15) {
      refuse(where, "Illegal size of numberOfTaps value for chosen SensorID !");
    }
  } else {
    refuse(where, "Illegal SensorID value!");
  }
  if (r.scalerFormat == 1 && r.numberOfTaps == 0) {
    refuse(where, "Illegal numberOfTaps value for chosen ScalerFormat !");
  }
  if (r.scalerFormat == 1 && r.isFixCenterPhase) {
    refuse(where, "Illegal isFixCenterPhase value for chosen ScalerFormat !");
  }
}

void FilterCalculator::calculate(const Request& given) {
  validate(given);
  Request r = given;
  // Saved before the six-tap case below replaces the sharpening, because designBank passes on both
  // values.
  r.givenSharpening = r.sharpeningValue;
  if (r.numberOfTaps == 6) {
    r.sharpeningValue = r.peaking;
    r.taperWeight = 0.0;
  }
  // Format 2 is designed exactly like format 0.
  if (r.scalerFormat == 2) r.scalerFormat = 0;
  try {
    reset();
    designInto(r);
  } catch (const CicSignal& signal) {
    // Part of the result may already be stored, so it is dropped before the signal goes on. The
    // code and message are kept, but the place becomes the common design one.
    reset();
    cicReportSignal(signal);
    throw CicSignal(signal.code(), kDesignWhere, signal.message());
  } catch (...) {
    // Exhausted memory or a broken internal invariant: one signal type leaves
    // the calculator, whatever failed inside.
    reset();
    throw CicSignal(999, kDesignWhere,
                    "UNKNOWN ERROR: The creation of the Filter is not working. Please try again  ");
  }
}

// The two filter lengths return a design for store to write out, while the bank writes into the
// fixed result itself.
void FilterCalculator::designInto(const Request& r) {
  if (r.scalerFormat == 0) {
    store(r, r.numberOfTaps == 0 ? designAutomaticLength(r) : designFixedLength(r));
  } else if (r.scalerFormat == 1) {
    designBank(r);
  } else {
    throw CicSignal(3, CIC_WHERE("cicFilterCalculator", 452), "Unknown ScalerFormat");
  }
}

void FilterCalculator::reduceAndPropose(const Request& r, double& minimumCutoff, int& inReduced,
                                        int& outReduced, bool& proposed) {
  reduceRatio(r.in, r.out, inReduced, outReduced);
  proposed = false;
  // Without a phase limit the plainly reduced ratio and the caller's minimum cutoff stand. With
  // one, the cutoff comes from the ratio table, and the proposal may replace the reduced pair.
  if (r.maxPhaseNumber == 0) return;
  double tableCutoff = 0.0;
  const std::vector<RatioRow>& table = loadRatioTable(r.maxPhaseNumber, tableCutoff);
  minimumCutoff = tableCutoff;
  proposed = proposeRatio(inReduced, outReduced, r.maxPhaseNumber, table, inReduced, outReduced);
}

FilterCalculator::Design FilterCalculator::designFixedLength(const Request& r) {
  Design d;
  d.taps = r.numberOfTaps;
  const KernelTableSet& set = loadKernelTables(r.sensorId, d.taps, 0.5);
  double minimumCutoff = kFixedLengthMinimumCutoff;
  int inReduced = 0;
  int outReduced = 0;
  bool proposed = false;
  reduceAndPropose(r, minimumCutoff, inReduced, outReduced, proposed);
  // The kernel and the phases both use the pair left by reduceAndPropose, so a proposed ratio
  // shapes the whole filter and that call has to come first.
  std::vector<double> kernel = blendKernel(downscaleRatio(inReduced, outReduced), minimumCutoff,
                                           r.frequencyValue, r.sharpeningValue, d.taps, set, false);
  centreOffset_ = computePhases(inReduced, outReduced, d.taps, r.isFixCenterPhase ? 1 : 0, 1,
                                d.offsets, d.steps);
  for (double offset : d.offsets) {
    d.sets.push_back(phaseFilter(kernel, offset, d.taps, r.scalerFormat, r.taperWeight));
  }
  if (proposed) proposedSize_ = std::ceil(static_cast<double>((r.out / inReduced) * outReduced));
  return d;
}

// Runs when the request names no tap count. Unlike the fixed-length design, it refuses settings
// that the reduction ratio cannot support.
FilterCalculator::Design FilterCalculator::designAutomaticLength(const Request& r) {
  Design d;
  d.taps = 0;
  const KernelTableSet& set = loadKernelTables(r.sensorId, d.taps, 0.5);
  double minimumCutoff = r.maxPhaseNumber != 0 ? kFixedLengthMinimumCutoff : kAutomaticMinimumCutoff;
  int inReduced = 0;
  int outReduced = 0;
  bool proposed = false;
  reduceAndPropose(r, minimumCutoff, inReduced, outReduced, proposed);
  double ratio = downscaleRatio(inReduced, outReduced);
  // For 4000 to 1000 the ratio 0.25 is below the limit, so frequency and sharpness must both be
  // 0.5, give or take 1e-10.
  if (ratio < kRatioLimit && (std::fabs(r.sharpeningValue - 0.5) > 1e-10 ||
                              std::fabs(r.frequencyValue - 0.5) > 1e-10)) {
    throw CicSignal(3, CIC_WHERE("cicFilterCalculator", 380),
                    "Illegal Frequency or Sharpness value for this Rescaling ratio, set frequency "
                    "and sharpness to 0.5!");
  }
  double lowest = 0.0;
  double highest = 0.0;
  // The range is taken for the reduced, possibly replaced, pair, so the check fits the ratio that
  // is really designed.
  frequencyRange(inReduced, outReduced, r.maxPhaseNumber, &lowest, &highest);
  if (r.frequencyValue < lowest || r.frequencyValue > highest) {
    throw CicSignal(3, CIC_WHERE("cicFilterCalculator", 392),
                    "Illegal Frequency(Detail) value for this Rescaling ratio!");
  }
  std::vector<double> kernel = blendKernel(ratio, minimumCutoff, r.frequencyValue,
                                           r.sharpeningValue, d.taps, set, true);
  centreOffset_ = computePhases(inReduced, outReduced, d.taps, r.isFixCenterPhase ? 1 : 0, 0,
                                d.offsets, d.steps);
  for (double offset : d.offsets) {
    d.sets.push_back(phaseFilter(kernel, offset, d.taps, r.scalerFormat, r.taperWeight));
  }
  if (proposed) proposedSize_ = std::ceil(static_cast<double>((r.out / inReduced) * outReduced));
  return d;
}

void FilterCalculator::designBank(const Request& r) {
  std::vector<std::vector<double>> bank =
      designPhaseBank(r.in, r.out, r.sharpeningValue, r.frequencyValue, r.sensorId,
                      r.numberOfTaps, r.taperWeight, r.givenSharpening);
  int inReduced = 0;
  int outReduced = 0;
  reduceRatio(r.in, r.out, inReduced, outReduced);
  std::vector<double> offsets;
  std::vector<int> steps;
  // Only the centre offset is kept from this call; the offsets and steps are dropped, and a bank
  // leaves those lists empty in the fixed result.
  centreOffset_ = computePhases(inReduced, outReduced, r.numberOfTaps, 0, 1, offsets, steps);
  // The bank is always a 12-bit one, whatever precision was asked for.
  constexpr int kBankPrecision = 12;
  for (const std::vector<double>& set : bank) fixed_.coefficients.push_back(quantiseSet(set, kBankPrecision));
  fixed_.precisionInBit = kBankPrecision;
}

// Precision 0 selects the floating result and any other the fixed one, so just one of the two is
// filled per design.
void FilterCalculator::store(const Request& r, const Design& d) {
  if (r.precisionInBit == 0) {
    floating_.phaseOffsets = d.offsets;
    floating_.steps = d.steps;
    floating_.coefficients = d.sets;
    return;
  }
  const int precision = static_cast<int>(r.precisionInBit);
  for (double offset : d.offsets) fixed_.phaseOffsets.push_back(quantiseOffset(offset, precision));
  fixed_.steps = d.steps;
  for (const std::vector<double>& set : d.sets) fixed_.coefficients.push_back(quantiseSet(set, precision));
  fixed_.precisionInBit = precision;
}

const FloatingScalerFilter* FilterCalculator::designFilter(
    const FloatingScalerFilter** result, int in, int out, double sharpeningValue,
    double frequencyValue, double peaking, int sensorId, int numberOfTaps,
    unsigned maxPhaseNumber, unsigned precisionInBit, int scalerFormat) {
  // A non-zero precision would put the design into the fixed result and leave the returned
  // floating one empty. The other three design methods guard their own result in the same way.
  if (precisionInBit != 0) {
    refuse(CIC_WHERE("cicFilterCalculator", 120), "Illegal size of precisionInBit value!");
  }
  calculate({in, out, sharpeningValue, frequencyValue, peaking, sensorId, numberOfTaps,
             maxPhaseNumber, precisionInBit, scalerFormat, false});
  if (result != nullptr) *result = &floating_;
  return &floating_;
}

const FixedScalerFilter* FilterCalculator::designFilterFixed(
    const FixedScalerFilter** result, int in, int out, double sharpeningValue,
    double frequencyValue, double peaking, int sensorId, int numberOfTaps,
    unsigned maxPhaseNumber, unsigned precisionInBit, int scalerFormat) {
  if (precisionInBit == 0) {
    refuse(CIC_WHERE("cicFilterCalculator", 150), "Illegal size of precisionInBit value!");
  }
  calculate({in, out, sharpeningValue, frequencyValue, peaking, sensorId, numberOfTaps,
             maxPhaseNumber, precisionInBit, scalerFormat, false});
  if (result != nullptr) *result = &fixed_;
  return &fixed_;
}

const FloatingScalerFilter* FilterCalculator::designFilterCentred(
    const FloatingScalerFilter** result, int* centre, int in, int out, double sharpeningValue,
    double frequencyValue, double peaking, int sensorId, int numberOfTaps,
    unsigned maxPhaseNumber, unsigned precisionInBit, bool isFixCenterPhase) {
  if (precisionInBit != 0) {
    refuse(CIC_WHERE("cicFilterCalculator", 180), "Illegal size of precisionInBit value!");
  }
  // The centred variants always ask for format 0, as validate refuses a fixed centre phase for a
  // bank.
  calculate({in, out, sharpeningValue, frequencyValue, peaking, sensorId, numberOfTaps,
             maxPhaseNumber, precisionInBit, 0, isFixCenterPhase});
  if (centre != nullptr) *centre = centreOffset_;
  if (result != nullptr) *result = &floating_;
  return &floating_;
}

const FixedScalerFilter* FilterCalculator::designFilterFixedCentred(
    const FixedScalerFilter** result, int* centre, int in, int out, double sharpeningValue,
    double frequencyValue, double peaking, int sensorId, int numberOfTaps,
    unsigned maxPhaseNumber, unsigned precisionInBit, bool isFixCenterPhase) {
  if (precisionInBit == 0) {
    refuse(CIC_WHERE("cicFilterCalculator", 210), "Illegal size of precisionInBit value!");
  }
  calculate({in, out, sharpeningValue, frequencyValue, peaking, sensorId, numberOfTaps,
             maxPhaseNumber, precisionInBit, 0, isFixCenterPhase});
  // Read after calculate, which sets the offset for this design; if it throws, neither output is
  // written.
  if (centre != nullptr) *centre = centreOffset_;
  if (result != nullptr) *result = &fixed_;
  return &fixed_;
}

int FilterCalculator::recommendedTaps(int in, int out, double frequencyValue) const {
  const char* where = CIC_WHERE("cicFilterCalculator", 240);
  if (in < 1) refuse(where, "Illegal size of in value!");
  if (out < 1) refuse(where, "Illegal size of out value!");
  if (!(frequencyValue >= 0.0 && frequencyValue <= 1.0)) {
    refuse(where, "Illegal size of frequencyValue value!");
  }
  int taps = 0;
  // The recommendation uses the tables of sensor 0 and the unreduced sizes, with no phase limit,
  // so it depends only on the ratio and the frequency.
  const KernelTableSet& set = loadKernelTables(0, taps, 0.5);
  double c = cutoffFor(downscaleRatio(in, out), kFixedLengthMinimumCutoff, frequencyValue,
                       CutoffRule::Linear);
  return tapCountFor(set.keys, set.tapCounts, c);
}

// Both pointers must be valid, as they are written without a check. A phase limit does not alter
// the numbers, but its table lookup can throw.
void FilterCalculator::frequencyRange(int in, int out, unsigned maxPhaseNumber, double* minimum,
                                      double* maximum) const {
  double ratio = downscaleRatio(in, out);
  if (ratio < kRatioLimit) {
    *minimum = 0.5;
    *maximum = 0.5;
    return;
  }
  const double h = 0.2;
  if (maxPhaseNumber != 0) {
    // Only the failures of the lookup matter here: a ratio the table cannot
    // serve has no range.
    int inReduced = 0;
    int outReduced = 0;
    reduceRatio(in, out, inReduced, outReduced);
    double tableCutoff = 0.0;
    const std::vector<RatioRow>& table = loadRatioTable(maxPhaseNumber, tableCutoff);
    proposeRatio(inReduced, outReduced, maxPhaseNumber, table, inReduced, outReduced);
  }
  double r = std::min(ratio, 0.8);
  // At ratio 0.5 this is (0.65 - 0.5) / 0.3 + 0.5 = 1.0. At 0.8 and above the 0.8 cap leaves no
  // room upwards, and the result is 0.5.
  double high = (std::min(1.3 * r, 0.8) - r) / (0.6 * r) + 0.5;
  double r2 = std::max(r, h);
  // At ratio 0.5 this is (0.35 - 0.5) / 0.3 + 0.5 = 0; the clamp below absorbs rounding just
  // outside 0..1.
  double low = (std::max(h, 0.7 * r2) - r2) / (0.6 * r2) + 0.5;
  *minimum = std::clamp(low, 0.0, 1.0);
  *maximum = std::clamp(high, 0.0, 1.0);
}

void FilterCalculator::sharpnessRange(int in, int out, double* minimum, double* maximum) const {
  // The size comparison comes first, so enlarging is never limited; 4000 to 1000 pins both ends to
  // 0.5, and 4000 to 2000 leaves 0..1 open.
  bool limited = in > out && static_cast<double>(out) / in < kRatioLimit;
  *minimum = limited ? 0.5 : 0.0;
  *maximum = limited ? 0.5 : 1.0;
}

}  // namespace CameraImageCore
