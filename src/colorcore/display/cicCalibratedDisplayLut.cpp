/*
 * Prepares the signal for a display in one of two ways: towards a target colour space while one is
 * set, or through a stored calibration while none is. Loading a record inverts its matrix into
 * calibrationInverse_ and puts its curves behind the three gains; conversionMatrix() and
 * channelFunction() then hand these out. The gain objects live as long as the LUT, and only their
 * curve and factor are exchanged. Choosing a luminance level needs a level record first.
 */
#include "colorcore/display/cicCalibratedDisplayLut.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "colorcore/spaces/cicColorSpaceInfo.h"
#include "colorcore/display/cicDisplayCalibrationV2.h"
#include "colorcore/display/cicDisplayCalibrationV3.h"
#include "colorcore/curves/cicInverseLutFunc.h"
#include "colorcore/interpolation/cicLinearInterpolator.h"
#include "colorcore/curves/cicLutFuncGain.h"
#include "colorcore/maths/cicMatrix3.h"
#include "colorcore/curves/cicPfwl.h"
#include "colorcore/curves/cicPowerFunc.h"
#include "colorcore/errors/cicSignal.h"

namespace CameraImageCore {

namespace {

// The types are codes and not exponents: 22 selects pfwlGamma238(), for example. Null tells
// applyMatrixCalibration() that the type is none of these.
const LutFuncInv* builtInGamma(int gammaType) {
  switch (gammaType) {
    case 22: return pfwlGamma238();
    case 24: return pfwlGamma2725();
    case 26: return pfwlGamma3();
    default: return nullptr;
  }
}

}  // namespace

CalibratedDisplayLut::CalibratedDisplayLut(const SrcColorSpaceInfo* source)
    : ColorConversionLut(source) {
  // Identity curves with gain 1 give channelFunction() something valid to return before a
  // calibration is loaded.
  for (auto& gain : gains_) gain = std::make_unique<LutFuncGain>(identityLutFunc(), 1.0);
}

CalibratedDisplayLut::~CalibratedDisplayLut() = default;

bool CalibratedDisplayLut::isIdentity() const {
  // Without a target the answer is false, so a calibration is applied and not bypassed.
  return target_ != nullptr && target_->isSame(*source());
}

const LutFunc* CalibratedDisplayLut::channelFunction(int channel) const {
  if (target_ != nullptr) return target_->inverseEotf(false);
  return gains_[std::clamp(channel, 0, 2)].get();
}

void CalibratedDisplayLut::conversionMatrix(double saturation, double out[9]) const {
  if (target_ != nullptr) {
    sourceMatrix(*target_, out);
  } else {
    calibratedMatrix(saturation, calibrationInverse_, out);
  }
}

void CalibratedDisplayLut::invertCalibration(const double matrix[9]) {
  Matrix3 inverse;
  bool ok = false;
  Matrix3::inverse(Matrix3(matrix), inverse, ok);
  // A matrix with a non-finite entry, or one so nearly singular that its
  // inverse overflows, would turn every displayed value into NaN or infinity.
  ok = ok && std::all_of(std::begin(inverse.m), std::end(inverse.m),
                         [](double v) { return std::isfinite(v); });
  if (!ok) {
    // Identity replaces the old inverse before the throw, so a caller that catches the signal does
    // not go on with an earlier record's matrix.
    Matrix3().copyTo(calibrationInverse_);
    throw CicSignal(3, CIC_WHERE("cicCalibratedDisplayLut", 118), "Non invertible matrix!");
  }
  inverse.copyTo(calibrationInverse_);
}

void CalibratedDisplayLut::applyMatrixCalibration(const DisplayCalibrationV2& record) {
  const int type = record.gammaType;
  // Type 101 reads the record's gammas only from version 2 on; with version 1 it ends in CicSignal
  // 7 below. The check comes before the gains are touched, so a refused type leaves their curves
  // in place.
  const bool perChannel = type == 101 && record.version >= 2;
  if (type != 14 && builtInGamma(type) == nullptr && !perChannel) {
    throw CicSignal(7, CIC_WHERE("cicCalibratedDisplayLut", 164), "Illegal value for gamma!");
  }
  // New curves first, so that no gain ever points at a deleted one.
  std::unique_ptr<PowerFunc> powers[3];
  std::unique_ptr<InverseLutFunc> inverses[3];
  if (type == 14) {
    powers[0] = std::make_unique<PowerFunc>(1.4);
    inverses[0] = std::make_unique<InverseLutFunc>(powers[0].get());
  } else if (perChannel) {
    for (int c = 0; c < 3; ++c) {
      powers[c] = std::make_unique<PowerFunc>(record.gammas[c]);
      inverses[c] = std::make_unique<InverseLutFunc>(powers[c].get());
    }
  } else {
    inverses[0] = std::make_unique<InverseLutFunc>(builtInGamma(type));
  }
  for (int c = 0; c < 3; ++c) {
    // Types other than 101 share the curve in inverses[0] and differ per channel only in gain. The
    // raw pointers survive the moves below, because moving a unique_ptr does not move the object
    // it owns; inverses_[1] and inverses_[2] are then null.
    gains_[c]->setFunction(perChannel ? inverses[c].get() : inverses[0].get());
    gains_[c]->setGain(record.gains[c]);
  }
  for (int c = 0; c < 3; ++c) {
    powers_[c] = std::move(powers[c]);
    inverses_[c] = std::move(inverses[c]);
  }
}

void CalibratedDisplayLut::applyLevel(const DisplayCalibrationV3& record, int level) {
  const DisplayLevelCalibration& entry = record.levels[level];
  invertCalibration(entry.matrix);
  // knotCount is a public field, so it is held to the size of the curve arrays: 30 becomes 21 and
  // -1 becomes 0.
  const int knots = std::clamp(record.knotCount, 0, DisplayLevelCalibration::kKnots);
  for (int c = 0; c < 3; ++c) {
    auto curve = std::make_unique<LinearInterpolator>(entry.curves[c].x, entry.curves[c].y,
                                                      record.positionScale, record.valueScale,
                                                      knots);
    gains_[c]->setFunction(curve.get());
    // A level record has no gains of its own, so the factor left by an earlier matrix record is
    // reset.
    gains_[c]->setGain(1.0);
    curves_[c] = std::move(curve);
  }
}

// The casts rely on dataType matching the class, as the constructors of both record classes set
// it. A null record is treated like an unknown kind: the type falls back to kNoCalibration and
// CicSignal 3 follows.
int CalibratedDisplayLut::setCalibration(const DisplayCalibration* record) {
  if (record != nullptr && record->dataType == DisplayCalibration::kMatrixRecord) {
    const auto& matrixRecord = static_cast<const DisplayCalibrationV2&>(*record);
    matrixCalibration_ = &matrixRecord;
    invertCalibration(matrixRecord.matrix);
    applyMatrixCalibration(matrixRecord);
  } else if (record != nullptr && record->dataType == DisplayCalibration::kLevelRecord) {
    levelCalibration_ = static_cast<const DisplayCalibrationV3*>(record);
    applyLevel(*levelCalibration_, luminanceLevel_);
  } else {
    calibrationType_ = kNoCalibration;
    throw CicSignal(3, CIC_WHERE("cicCalibratedDisplayLut", 201), "Unknown calibration data type");
  }
  calibrationType_ = static_cast<int>(record->dataType);
  return calibrationType_;
}

const DisplayCalibration* CalibratedDisplayLut::calibration() const {
  switch (calibrationType_) {
    case 1: return matrixCalibration_;
    case 2: return levelCalibration_;
    case kNoCalibration: return nullptr;
    default:
      throw CicSignal(3, CIC_WHERE("cicCalibratedDisplayLut", 226), "Unknown calibration data type");
  }
}

// Null is ignored. The record is applied at the current level, and calibrationType_ is left to
// setCalibration().
void CalibratedDisplayLut::setLevelCalibration(const DisplayCalibrationV3* record) {
  if (record == nullptr) return;
  levelCalibration_ = record;
  applyLevel(*record, luminanceLevel_);
}

void CalibratedDisplayLut::setLuminanceLevel(int level) {
  if (levelCalibration_ == nullptr) {
    throw CicSignal(6, CIC_WHERE("cicCalibratedDisplayLut", 240), "No calibration data available!");
  }
  // Since only 0 to 3 pass and the start value is 0, luminanceLevel_ is a valid index wherever
  // applyLevel() uses it without a check.
  if (level < 0 || level >= DisplayCalibrationV3::kLevels) {
    throw CicSignal(3, CIC_WHERE("cicCalibratedDisplayLut", 243), "Illegal luminance value!");
  }
  luminanceLevel_ = level;
  applyLevel(*levelCalibration_, level);
}

}  // namespace CameraImageCore
