/*
 * Keeps the switches and values of one branch and configures its member functions from them when a
 * stage is requested. Most setters only store a value or reshape a curve, so a stage fetched
 * before a switch changed has to be fetched again. setNacre supplies the tone map's input range
 * and the limits of the log false-colour bands, which are zero until it runs. fullFunction chains
 * printer lights, tone, matrix and video curves, and gets its settings through the same methods
 * that serve the single stages.
 */
#include "colorcore/cores/cicVestaProcessBranch.h"

#include <algorithm>

#include "colorcore/cicIds.h"
#include "colorcore/curves/cicLut.h"
#include "colorcore/curves/cicNacre.h"
#include "colorcore/curves/cicPfwl.h"
#include "colorcore/curves/cicVestaNormToneMapCurve.h"
#include "colorcore/curves/cicVestaToneMapCurve.h"
#include "colorcore/errors/cicReport.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/maths/cicMatrix3.h"
#include "colorcore/maths/cicVector3.h"

namespace CameraImageCore {

namespace {

#define BRANCH_WHERE(line) CIC_WHERE("cicVestaProcessBranch", line)

// The lowest output of the normalised tone map: code 5 of 4095.
constexpr double kToneFloor = 0.0012210012646391988;
// Each row of both matrices adds up to 1, as in 1.485007 - 0.401216 - 0.083791, which keeps equal
// red, green and blue equal when the rows weight the channels.
constexpr double kMatrixA[9] = {1.485007, -0.401216, -0.083791, -0.033732, 1.282887,
                                -0.249155, 0.010776, -0.122018, 1.111242};
constexpr double kMatrixB[9] = {1.296541, -0.194182, -0.102359, 0.019844, 1.224098,
                                -0.243942, 0.031999, -0.036114, 1.004115};
constexpr Vector3 kLumaWeights{0.212639, 0.715169, 0.072192};
// Light values of the log bands: 2.5 / 65535, 10 / 65535, 0.62996 and 0.7937
// in single precision.
constexpr double kPurpleTop = 3.8147554732859135e-05;
constexpr double kBlueTop = 0.00015259021893143654;
constexpr double kYellowLow = 0.6299600005149841;
constexpr double kYellowHigh = 0.7936999797821045;
constexpr double kBandHalfWidth = 0.0104;
// Slightly above 1, so a signal of exactly 1.0 lies inside the last band.
constexpr double kRedTop = 1.001;

void copyColours(FalseColorEntry table[]) {
  const FalseColorEntry* builtIn = builtInFalseColorTable();
  for (int i = 0; i < FalseColorLut::kBuiltInCount; ++i) {
    table[i] = FalseColorEntry{0.0, 0.0, builtIn[i].red, builtIn[i].green, builtIn[i].blue};
  }
}

}  // namespace

// Several members hold pointers to others, so the declaration order matters: toneMap_ must precede
// normToneMap_, video_ must precede videoCurves_, and printerCurves_ must precede printerLight_.
VestaProcessBranch::VestaProcessBranch()
    : toneMap_(std::make_unique<VestaToneMapCurve>(0.5, 0.5)),
      userLut_(std::make_unique<Lut>()),
      normToneMap_(std::make_unique<VestaNormToneMapCurve>(toneMap_.get())),
      encoderA_(pfwlGamma2725()),
      encoderB_(pfwlGamma3()),
      videoCurves_(&video_[0], &video_[1], &video_[2]),
      printerCurves_{LutFuncCdl(1.0, 0.0, 1.0), LutFuncCdl(1.0, 0.0, 1.0), LutFuncCdl(1.0, 0.0, 1.0)},
      printerLight_(&printerCurves_[0], &printerCurves_[1], &printerCurves_[2]) {
  normToneMap_->setOutputRange(kToneFloor, 1.0);
  copyColours(logTable_);
  copyColours(displayTable_);
}

VestaProcessBranch::~VestaProcessBranch() = default;

void VestaProcessBranch::setToneMap(double blackGamma, double knee) { toneMap_->set(blackGamma, knee); }

void VestaProcessBranch::setPrinterLight(int id, double value) {
  const int channel = id - ParameterId::kCdlOffsetRed;
  if (channel < 0 || channel > 2) throw CicSignal(4, BRANCH_WHERE(302), "Unknown parameter");
  printerCurves_[channel].setOffset(value);
}

void VestaProcessBranch::setVideoCurve(int id, double value) {
  // The groups are ten apart: slope, offset, power, pedestal.
  const int group = (id - ParameterId::kVideoCurveSlopeRed) / 10;
  // An id 21 above the red slope gives group 2 and channel 1, the gamma of green.
  const int channel = (id - ParameterId::kVideoCurveSlopeRed) % 10;
  // The id itself is compared too, because division truncates towards zero: an id one below the
  // red slope would give group 0 and channel -1, passing the other two tests.
  if (id < ParameterId::kVideoCurveSlopeRed || group > 3 || channel > 2)
    throw CicSignal(4, BRANCH_WHERE(347), "Unknown parameter");
  VideoCurve& curve = video_[channel];
  switch (group) {
    case 0: curve.setGain(value); break;
    case 1: curve.setOffset(value); break;
    case 2: curve.setGamma(value); break;
    default: curve.setBlackLevel(value); break;
  }
}

void VestaProcessBranch::setNacre(const Nacre& curve) {
  normToneMap_->setInputRange(curve.parameters().encodingBlack, std::min(1.0, curve.maxValue()));
  const double grey = curve.parameters().encodingOffset;
  const double twice = curve.encodedTwiceGray();
  // Rows follow the order of the built-in colours, since only the limits are replaced here. A grey
  // of 0.40 gives the third band 0.3896 to 0.4104.
  const double bounds[FalseColorLut::kBuiltInCount][2] = {
      {0.0, curve.encodeFromBlack(kPurpleTop)},
      {curve.encodeFromBlack(kPurpleTop), curve.encodeFromBlack(kBlueTop)},
      {grey - kBandHalfWidth, grey + kBandHalfWidth},
      {twice - kBandHalfWidth, twice + kBandHalfWidth},
      {curve.eval(kYellowLow), curve.eval(kYellowHigh)},
      {curve.eval(kYellowHigh), kRedTop}};
  for (int i = 0; i < FalseColorLut::kBuiltInCount; ++i) {
    logTable_[i].low = bounds[i][0];
    logTable_[i].high = bounds[i][1];
  }
}

// While the flag is set, toneFunction leaves this table wrapped; setToneMap still reshapes the
// computed curve, which returns with resetUserLut.
double VestaProcessBranch::setUserLut(const uint16_t* table, int count, int maxValue) {
  userLut_->setTable(table, count, maxValue);
  userLutSet_ = true;
  return normToneMap_->setToneMap(userLut_.get());
}

void VestaProcessBranch::resetUserLut() {
  normToneMap_->setToneMap(toneMap_.get());
  userLutSet_ = false;
}

const LutFunc* VestaProcessBranch::toneFunction() {
  // The computed tone map may have been re-shaped since it was wrapped.
  if (!userLutSet_) normToneMap_->setToneMap(toneMap_.get());
  // Look off takes precedence over the tone bypass, and both take precedence over a user table.
  if (!lookOn_) return identityLutFunc();
  if (toneBypass_) return pfwlGamma2725();
  return normToneMap_.get();
}

void VestaProcessBranch::saturationMatrix(double m[9]) const {
  // False colour forces the saturation to 0 without touching the stored value, which applies again
  // once the switch is off.
  const double s = falseColour_ ? 0.0 : saturation_;
  Matrix3 base;
  if (lookOn_) base = Matrix3(secondVariant_ ? kMatrixB : kMatrixA);
  Matrix3 out;
  base.saturate(kLumaWeights, s, out);
  out.copyTo(m);
}

const LutFuncRgb* VestaProcessBranch::rgbFunction() {
  if (!lookOn_) {
    if (!falseColour_) return identityLutFuncRgb();
    falseColor_.setPreCurve(identityLutFunc());
    falseColor_.setTable(logTable_, FalseColorLut::kBuiltInCount);
    return &falseColor_;
  }
  const InverseLutFunc& encoder = secondVariant_ ? encoderB_ : encoderA_;
  if (falseColour_) {
    const FalseColorEntry* builtIn = builtInFalseColorTable();
    // The limits go through the same encoder that becomes the pre-curve, and are recomputed on
    // each call because setSecondVariant may have changed the encoder.
    for (int i = 0; i < FalseColorLut::kBuiltInCount; ++i) {
      displayTable_[i].low = encoder.eval(builtIn[i].low);
      displayTable_[i].high = encoder.eval(builtIn[i].high);
    }
    falseColor_.setPreCurve(&encoder);
    falseColor_.setTable(displayTable_, FalseColorLut::kBuiltInCount);
    return &falseColor_;
  }
  videoCurves_.setPreCurve(&encoder);
  for (int c = 0; c < 3; ++c) videoCurves_.set(c, toneBypass_ ? identityLutFunc() : &video_[c]);
  return &videoCurves_;
}

const LutFunc3D* VestaProcessBranch::fullFunction() {
  chain_.clear();
  printerStep_.setFromTriple(printerLight_);
  chain_.add(&printerStep_);
  const LutFunc* tone = toneFunction();
  toneStep_.setFunctions(tone, tone, tone);
  chain_.add(&toneStep_);
  double m[9];
  saturationMatrix(m);
  saturationStep_.setMatrix(m);
  chain_.add(&saturationStep_);
  // This call is needed for its side effect: it gives videoCurves_ the current encoder and channel
  // curves. With the look off or false colour on it returns another function, and the chain falls
  // back to videoCurves_ as last configured.
  if (rgbFunction() != &videoCurves_) {
    cicReport(BRANCH_WHERE(278), "unexpected result, using default");
  }
  videoStep_.setFromTriple(videoCurves_);
  chain_.add(&videoStep_);
  return &chain_;
}

}  // namespace CameraImageCore
