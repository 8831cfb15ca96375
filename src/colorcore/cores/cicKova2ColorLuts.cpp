/*
 * Holds the current look values and builds the 3D function for a look node from them. Setters pass
 * each video value to whichever function is active, the built-in video LUT or the transform behind
 * a user 3D LUT, and also remember it, so the other function can be brought up to date when the
 * active one changes. lut3DFunc assembles the steps in one shared chain, which the next call
 * clears, and the grey table is sampled through that same chain. The normalisation is measured at
 * the ends of the active function.
 */
#include "colorcore/cores/cicKova2ColorLuts.h"

#include <algorithm>

#include "colorcore/cicIds.h"
#include "colorcore/cores/cicLookParameterTable.h"
#include "colorcore/errors/cicSignal.h"
#include "colorcore/functions3d/cicLut3D.h"
#include "colorcore/maths/cicMath.h"
#include "colorcore/maths/cicMatrix3.h"
#include "colorcore/maths/cicVector3.h"
#include "colorcore/spaces/cicColorSpaceInfo.h"
#include "colorcore/spaces/cicColorSpaces.h"
#include "colorcore/spaces/cicDisplayColorSpace.h"

namespace CameraImageCore {

namespace {

namespace Table = LookParameterTable;

// The order of these rows is also the order of video_: element i there belongs to row i here.
constexpr auto kVideoRows = Table::videoValueRows();

// The place of a parameter among the video function's values; -1 when the
// function holds no value of that id.
int videoIndex(int id) {
  for (size_t i = 0; i < kVideoRows.size(); ++i) {
    if (kVideoRows[i]->id == id) return static_cast<int>(i);
  }
  return -1;
}

// The tone map's neutral values.
constexpr double kNeutralBlackGamma = Table::find(ParameterId::kBlackGamma)->defaultValue;
// Evaluated at compile time, so a look table without this row stops the build instead of
// dereferencing null at run time.
constexpr double kNeutralKnee = Table::find(ParameterId::kKnee)->defaultValue;

// Compares by name and not by address, so a separate object with the same name counts as the same
// space. A missing object or name is no match.
bool hasNameOf(const ColorSpaceInfo* target, const DisplayColorSpace* entry) {
  return target != nullptr && entry != nullptr && entry->name() != nullptr &&
         target->hasName(entry->name(), 0);
}

}  // namespace

// Each CDL curve starts at slope 1, offset 0, power 1, which changes nothing. The triples and the
// grey function are given the addresses of members, so the members have to stay in place. One
// normalisation curve stands for all three channels, so setting it once changes them all.
Kova2ColorLuts::Kova2ColorLuts(const NacreParameters& parameters, const ColorSpaces& registry)
    : nacre_(parameters, 0.0),
      cdl_{{1.0, 0.0, 1.0}, {1.0, 0.0, 1.0}, {1.0, 0.0, 1.0}},
      cdlTriple_(&cdl_[0], &cdl_[1], &cdl_[2]),
      normalisation_(1.0, 0.0, 1.0),
      normalisationStep_(&normalisation_, &normalisation_, &normalisation_),
      registry_(registry),
      referenceBlack_(parameters.encodingBlack),
      conversion_(registry.colorSpace(ColorSpaceIndex::kRec1886), registry.colorSpace(ColorSpaceIndex::kRec1886)),
      videoLut_(registry),
      greyLut_(greyTable_, kGreyTableSize, 65535),
      greyFunction_(&normalisation_, &greyLut_),
      blackGamma_(kNeutralBlackGamma),
      knee_(kNeutralKnee) {
  for (size_t i = 0; i < kVideoRows.size(); ++i) video_[i] = kVideoRows[i]->defaultValue;
}

Kova2ColorLuts::~Kova2ColorLuts() = default;

bool Kova2ColorLuts::setExposureIndex(double value) { return nacre_.setExposureIndex(value); }

double Kova2ColorLuts::setGraySignal(double value) { return nacre_.setGraySignal(value); }

// The video LUT and the conversion must agree on the space, so both are told here. target_ may
// become null, which addConversionStep treats as no conversion.
void Kova2ColorLuts::setTargetColorSpace(const ColorSpaceInfo* entry) {
  videoLut_.setColorSpace(entry);
  target_ = entry;
  conversion_.setSource(entry);
}

void Kova2ColorLuts::setCdlParameter(int id, double value) {
  const LookParameterRow* row = Table::find(id);
  const LookEffect effect = row != nullptr ? row->effect : LookEffect::kNone;
  switch (effect) {
    case LookEffect::kCdlOffset:
      cdl_[row->channel].setOffset(value);
      return;
    case LookEffect::kCdlSlope:
      cdl_[row->channel].setSlope(value);
      return;
    case LookEffect::kCdlPower:
      cdl_[row->channel].setPower(value);
      return;
    case LookEffect::kNone:
    case LookEffect::kCdlSaturation:
    case LookEffect::kVideo:
      break;
  }
  // Reached by unknown ids and also by saturation and video ids, which have setters of their own.
  throw CicSignal(4, CIC_WHERE("cicKova2ColorLuts", 175), "Unknown parameter");
}

// Starts from a fresh matrix on each call, so values replace each other and do not build up. The
// weights add up to 1, the condition for a weighted saturation matrix to leave greys unchanged.
void Kova2ColorLuts::setCdlSaturation(double value) {
  const Vector3 weights{0.212639, 0.715169, 0.072192};
  Matrix3 saturated;
  Matrix3().saturate(weights, value, saturated);
  saturated.copyTo(saturationMatrix_);
}

// With a user 3D LUT the adjustments go to the transform that follows it; otherwise the video LUT
// takes them itself.
Kova2VideoAdjustments& Kova2ColorLuts::activeVideo() {
  if (hasUser3DLut()) return lookTransform_;
  return videoLut_;
}

void Kova2ColorLuts::setToneMap(double blackGamma, double knee) {
  activeVideo().setToneMap(blackGamma, knee);
  blackGamma_ = blackGamma;
  knee_ = knee;
  // Comes last: the test needs the remembered values, and an earlier reset would be undone by the
  // setter above.
  releaseNeutralLookTransform();
}

// The row's effect, channel and knot say what the video function does.
void Kova2ColorLuts::applyVideoParameter(Kova2VideoAdjustments& target, const LookParameterRow& row, double value) {
  target.apply(*row.videoEffect, value, row.channel, row.hueKnot);
}

void Kova2ColorLuts::setVideoParameter(int id, double value) {
  int index = videoIndex(id);
  // Thrown before anything is changed, so an unknown id leaves both the function and the
  // remembered values as they were.
  if (index < 0) throw CicSignal(4, CIC_WHERE("cicKova2ColorLuts", 267), "Unknown parameter");
  applyVideoParameter(activeVideo(), *kVideoRows[static_cast<size_t>(index)], value);
  video_[static_cast<size_t>(index)] = value;
  releaseNeutralLookTransform();
}

// Hands every current value to a function that becomes active.
void Kova2ColorLuts::applyVideoSettings(Kova2VideoAdjustments& target) {
  target.setToneMap(blackGamma_, knee_);
  for (size_t i = 0; i < kVideoRows.size(); ++i) applyVideoParameter(target, *kVideoRows[i], video_[i]);
  // Replaying defaults goes through the same setters as real changes, so a neutral look has to be
  // released again afterwards. Only the look transform has this state.
  if (&target == &lookTransform_) releaseNeutralLookTransform();
}

// Exact comparison works because the defaults come from the same table rows that filled the values
// at construction; a value that is merely close counts as a change.
bool Kova2ColorLuts::holdsNeutralVideoLook() const {
  bool defaults = blackGamma_ == kNeutralBlackGamma && knee_ == kNeutralKnee;
  for (size_t i = 0; i < kVideoRows.size(); ++i) defaults = defaults && video_[i] == kVideoRows[i]->defaultValue;
  return defaults;
}

// The look transform counts as unmodified again once the look holds only
// defaults, also when they come back one by one: a user 3D LUT alone stays,
// or becomes again, the LUT alone.
void Kova2ColorLuts::releaseNeutralLookTransform() {
  if (hasUser3DLut() && holdsNeutralVideoLook()) lookTransform_.reset();
}

void Kova2ColorLuts::computeNormalisation(double& gain, double& offset) {
  const LutFunc3D* f = hasUser3DLut() ? user3DFunc() : &videoLut_;
  const double black = nacre_.parameters().encodingBlack;
  const double clip = std::min(1.0, nacre_.maxValue());
  // A side effect other code depends on: the legacy look gets its input range here and nowhere
  // else in this class's methods.
  legacyLook_.setInputRange(black, clip);
  // Takes the smallest channel at the dark end, as its counterpart takes the largest at the bright
  // end, so a tinted look is measured by its full spread.
  auto lowest = [&](double v) {
    double r, g, b;
    f->eval(v, v, v, r, g, b);
    return std::min({r, g, b});
  };
  auto highest = [&](double v) {
    double r, g, b;
    f->eval(v, v, v, r, g, b);
    return std::max({r, g, b});
  };
  const double lo = lowest(black);
  const double hi = highest(clip);
  const double refLo = lowest(referenceBlack_);
  const double refHi = highest(referenceWhite_);
  // A flat function would divide by zero, so it gets the identity instead.
  if (hi == lo) {
    gain = 1.0;
    offset = 0.0;
  } else {
    gain = (refHi - refLo) / (hi - lo);
    offset = refLo - gain * lo;
  }
  // Kept in the member as well as returned, so the grey function and the normalisation step see
  // the new line. The power stays at 1 from construction.
  normalisation_.setSlope(gain);
  normalisation_.setOffset(offset);
}

const LutFunc3D* Kova2ColorLuts::user3DFunc() {
  if (!userLut_) userLut_ = std::make_unique<Lut3D>(false);
  // Given again on every request, so a replaced table takes effect at once.
  userLut_->setTable(userSize_, userTable_, userPlanar_, userFullScale_);
  return userLut_.get();
}

const LutFunc3D* Kova2ColorLuts::videoFunction() {
  return hasUser3DLut() ? user3DFunc() : &videoLut_;
}

// The step objects are members that are reloaded on every build, and the chain receives their
// addresses. The curves go in before the saturation.
void Kova2ColorLuts::addCdlSteps() {
  cdlStep_.setFromTriple(cdlTriple_);
  saturationStep_.setMatrix(saturationMatrix_);
  chain_.add(&cdlStep_);
  chain_.add(&saturationStep_);
}

void Kova2ColorLuts::addLookSteps() {
  chain_.add(videoFunction());
  // An unmodified transform is left out, so a user LUT with a neutral look is evaluated alone.
  if (hasUser3DLut() && lookTransform_.isModified()) chain_.add(&lookTransform_);
}

// False means that the caller must return the legacy look instead of the chain, which happens for
// the PQ and HLG targets. True covers both a step that was added and a target that needs none.
bool Kova2ColorLuts::addConversionStep() {
  if (target_ == nullptr || hasNameOf(target_, registry_.colorSpace(ColorSpaceIndex::kRec1886))) {
    return true;
  }
  if (hasNameOf(target_, registry_.colorSpace(ColorSpaceIndex::kRec2100Pq)) ||
      hasNameOf(target_, registry_.colorSpace(ColorSpaceIndex::kRec2100Hlg))) {
    return false;
  }
  conversion_.prepare(false);
  chain_.add(&conversion_);
  return true;
}

// The result points to a member and holds only until the next call, which clears the chain.
// updateGreyTable makes such a call too, so fetch the function again after it.
const LutFunc3D* Kova2ColorLuts::lut3DFunc(int node) {
  chain_.clear();
  switch (node) {
    case NodeId::kLookLut:
      addLookSteps();
      break;
    case NodeId::kUserLut:
      chain_.add(videoFunction());
      break;
    case NodeId::kFullLookLut:
      addCdlSteps();
      addLookSteps();
      break;
    case NodeId::kLookLutRec709:
      addLookSteps();
      if (!addConversionStep()) return &legacyLook_;
      break;
    case NodeId::kFullLookLutRec709:
      addCdlSteps();
      addLookSteps();
      if (!addConversionStep()) return &legacyLook_;
      break;
    default:
      throw CicSignal(4, CIC_WHERE("cicKova2ColorLuts", 335), "Unknown 3dlut node");
  }
  return &chain_;
}

// Samples the look along the grey axis from 0 to 1 inclusive and keeps only green. The table is
// refilled in place, so greyFunction_, already built over it, needs no rebuilding.
const LutFunc* Kova2ColorLuts::updateGreyTable() {
  const LutFunc3D* look = lut3DFunc(NodeId::kLookLut);
  for (int i = 0; i < kGreyTableSize; ++i) {
    double x = i / static_cast<double>(kGreyTableSize - 1), r, g, b;
    look->eval(x, x, x, r, g, b);
    greyTable_[i] = toUnsigned16(g, 65535);
  }
  return &greyFunction_;
}

// Keeps the pointer and does not copy the table, so the caller's memory must outlive its use here.
// All checks come before the first assignment, so a rejected LUT leaves the previous one active.
void Kova2ColorLuts::setUser3DLut(int n, const uint16_t* table, int planar, int fullScale) {
  if (table == nullptr) {
    throw CicSignal(3, CIC_WHERE("cicKova2ColorLuts", __LINE__), "illegal size for 3DLUT");
  }
  LutFunc3D::checkGridSize(n);
  LutFunc3D::checkFullScale(fullScale);
  bool wasActive = hasUser3DLut();
  userTable_ = table;
  userSize_ = n;
  userPlanar_ = planar;
  userFullScale_ = fullScale;
  // While a user LUT is active the transform receives every change directly, so only the switch
  // from none to one needs a replay.
  if (!wasActive) applyVideoSettings(lookTransform_);
}

void Kova2ColorLuts::clearUser3DLut() {
  bool wasActive = hasUser3DLut();
  userTable_ = nullptr;
  userSize_ = 0;
  userFullScale_ = 1;
  // The video LUT missed the changes made while the user LUT was active and catches up here. The
  // pointer has to be cleared first.
  if (wasActive) applyVideoSettings(videoLut_);
}

// A size of 0 tells that no user LUT is set; the planar value then is still the last one given.
void Kova2ColorLuts::getUser3DLut(int& fullScale, int& n, int& planar) const {
  fullScale = userFullScale_;
  n = userSize_;
  planar = userPlanar_;
}

double Kova2ColorLuts::inverseGreen(double value) const { return cdl_[1].inverse(value); }

double Kova2ColorLuts::inverseNormalisation(double value) const {
  return normalisation_.inverse(value);
}

void Kova2ColorLuts::setLogEncodingFunctions(std::unique_ptr<LutFunc> quantiser,
                                             std::unique_ptr<LutFunc> inverseQuantiser,
                                             std::unique_ptr<LutFunc> nodeFunction) {
  quantiser_ = std::move(quantiser);
  inverseQuantiser_ = std::move(inverseQuantiser);
  nodeFunction_ = std::move(nodeFunction);
}

// Falls back to the log curve itself when setLogEncodingFunctions was not called or was given a
// null node function.
const LutFunc* Kova2ColorLuts::nodeFunction() const {
  if (nodeFunction_) return nodeFunction_.get();
  return &nacre_;
}

}  // namespace CameraImageCore
